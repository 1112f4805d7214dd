// Whole careers with random results, every difficulty, many seeds: the pairing and standings
// rules hold at every step and every career ends.
#include <gtest/gtest.h>

#include <set>

#include <spdlog/spdlog.h>

#include "tournament_fixture.h"

namespace {

struct Checker {
  explicit Checker(TournamentCareerModel& v) : view(v) {}
  TournamentCareerModel& view;
  std::set<int> met;
  TournamentSize level = TournamentSize::Local;

  void NewLevel() {
    met.clear();
    level = view.tournament->Location;
  }

  ::testing::AssertionResult AfterGame(int opponent) {
    const BaseTournament& t = *view.tournament;
    if (t.Location == TournamentSize::International) return ::testing::AssertionSuccess();
    if (t.Location != TournamentSize::WorldChampionship) {
      if (!met.insert(opponent).second)
        return ::testing::AssertionFailure() << "met member " << opponent << " twice";
      // Every member played this round, or one had a bye; everyone has one mark per game.
      for (const OpponentData& p : t.Players) {
        if (p.TournamentPoints.size() != static_cast<std::size_t>(t.CurrentRound))
          return ::testing::AssertionFailure() << p.Name << " has " << p.TournamentPoints.size()
                                               << " marks after " << t.CurrentRound << " rounds";
      }
    }
    // The points handed out this round are one per game (a bye counts as one).
    float total = Total(t.Point);
    std::size_t fieldGames = 0;
    for (const OpponentData& p : t.Players) {
      total += Total(p.TournamentPoints);
      fieldGames += p.TournamentPoints.size();
    }
    const std::size_t marks = fieldGames + t.Point.size();
    if (total * 2 != static_cast<float>(marks))
      return ::testing::AssertionFailure() << "standings " << total << " for " << marks << " marks";
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult KnockOut() const {
    const BaseTournament& t = *view.tournament;
    int alive = 1;  // the player
    for (const OpponentData& p : t.Players)
      if (!p.IsPlayerEnemy && Total(p.InternationalPoint) >= static_cast<float>(t.CurrentRound))
        ++alive;
    if (alive != 16 >> t.CurrentRound)
      return ::testing::AssertionFailure() << alive << " in play in round " << t.CurrentRound
                                           << ", expected " << (16 >> t.CurrentRound);
    return ::testing::AssertionSuccess();
  }
};

}  // namespace

class CareerProperty : public ::testing::TestWithParam<int> {};

TEST_P(CareerProperty, EveryCareerKeepsTheRulesAndEnds) {
  // The story of ten thousand careers is not needed in the test log; errors still show.
  spdlog::set_level(spdlog::level::warn);
  const int skill = GetParam();
  std::mt19937 results(1000u + static_cast<unsigned>(skill));
  std::map<std::string, int> endings;
  constexpr int kCareers = 10000 / 6 + 1;
  for (int career = 0; career < kCareers; ++career) {
    CareerFixture f;
    // Catalogues from larger than any field down to a handful of characters.
    const int catalogue = std::array{20, 24, 19, 7, 3}[career % 5];
    TournamentCareerModel& view = f.Make(catalogue, static_cast<unsigned>(career * 6 + skill), false);
    view.LoseTournament();
    view.SetLevel(static_cast<TournamentSkill>(skill));
    view.BeginCareer();
    Checker check(view);
    check.NewLevel();
    int games = 0;
    while (view.tournament) {
      ASSERT_LT(++games, 2000) << "career " << career << " does not end";
      if (view.tournament->Location != check.level) check.NewLevel();
      if (view.tournament->Location == TournamentSize::International) {
        ASSERT_TRUE(check.KnockOut());
      }
      f.colour = results() % 2 ? PieceColor::White : PieceColor::Black;
      view.StartTournament();
      if (!view.tournament) break;
      const int opponent = view.OpponentIndex();
      ASSERT_GE(opponent, 0);
      // A strong player (six wins, two draws, two losses in ten) reaches every level.
      const int r = static_cast<int>(results() % 10);
      view.UpdateTournament(r < 6 ? 1.0f : r < 8 ? 0.5f : 0.0f);
      ASSERT_TRUE(check.AfterGame(opponent)) << "career " << career;
      view.LeaveBoard();
      view.Fire([] {});
    }
    endings[view.championShown ? "champion" : "out"]++;
  }
  EXPECT_GT(endings["champion"], 0);
  EXPECT_GT(endings["out"], 0);
  spdlog::set_level(spdlog::level::info);
}

INSTANTIATE_TEST_SUITE_P(EveryDifficulty, CareerProperty, ::testing::Range(0, 6));

// A whole career's computer games: making every field, pairing every round and drawing every
// simulated result, from the local level to the world title (the player winning every game).
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/prefs.h"
#include "platform/scene.h"
#include "tournament/tournament_pairing.h"
#include "tournament/tournament_career_model.h"

namespace {

std::vector<OpponentData> Catalogue() {
  std::vector<OpponentData> c;
  for (int i = 0; i < 24; ++i)
    c.emplace_back(fmt::format("Player{}", i), AiPersonality::Default, AiBook::Classical, 5, "icon",
                   "flag", "Male");
  return c;
}

// The pairing and simulation rules alone.
void BM_CareerComputerGames(benchmark::State& state) {
  namespace pairing = Tournament::Pairing;
  const auto catalogue = Catalogue();
  Tournament::Skill::SkillRandom random(1);
  for (auto _ : state) {
    for (int level = 0; level < 5; ++level) {
      const auto size = static_cast<TournamentSize>(level);
      BaseTournament t = MakeTournament(size, TournamentSkill::Master);
      pairing::SetPlayers(t, catalogue,
                          SkillMatrix::GetLevel(size, TournamentSkill::Master, random),
                          TournamentFieldSize(size), random);
      if (size == TournamentSize::International) {
        for (; t.CurrentRound < t.Rounds; ++t.CurrentRound) {
          const int o = pairing::PickOppenent(t);
          pairing::SetInternationalOpponentPoints(t, o, random);
        }
      } else {
        for (; t.CurrentRound < t.Rounds; ++t.CurrentRound) {
          const int o = pairing::PickOppenent(t);
          t.Point.push_back(1);
          t.Players[static_cast<std::size_t>(o)].TournamentPoints.push_back(0);
          pairing::SetOpponentPoints(t, o, random);
        }
      }
      benchmark::DoNotOptimize(t);
    }
  }
}
BENCHMARK(BM_CareerComputerGames)->Unit(benchmark::kMicrosecond);

// The same career through the controller: every start, result, judging and level change, with
// the stored career written after each (to an in-memory store) or not at all.
void BM_CareerThroughController(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  const bool persist = state.range(0) != 0;
  auto store = PrefsStore::InMemory();
  const auto catalogue = Catalogue();
  for (auto _ : state) {
    TournamentServices s;
    s.persist = persist;
    TournamentCareerModel view(*store, catalogue, s, 7);
    view.LoseTournament();
    view.BeginCareer();
    while (view.tournament) {
      view.StartTournament();
      view.WinPart();
      view.LeaveBoard();
      view.Fire([] {});
    }
    benchmark::DoNotOptimize(view.championShown);
  }
  spdlog::set_level(spdlog::level::info);
}
BENCHMARK(BM_CareerThroughController)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

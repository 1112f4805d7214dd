/*
 * Tests the pairing rules directly on hand-made tournaments, without a view or a store. SetPlayers
 * fills the field and PickOppenent chooses whom the player meets. The two functions that set
 * points then give results to the rest of the field, leaving that opponent out. Random numbers
 * come from seeded generators, so a failure can be repeated.
 */
#include "tournament/tournament_pairing.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "tournament_fixture.h"

namespace pairing = Tournament::Pairing;
using Tournament::Skill::SkillRandom;

TEST(SkillMatrix, DrawsInsideEachRangeAndTheChampionshipIsFixed) {
  SkillRandom random(7);
  const int world[] = {3, 6, 9, 12, 15, 18};
  for (int s = 0; s < 6; ++s) {
    const auto skill = static_cast<TournamentSkill>(s);
    EXPECT_EQ(SkillMatrix::GetLevel(TournamentSize::WorldChampionship, skill, random), world[s]);
    // The loop also covers the championship, where each skill has one fixed level, so its range
    // must hold a single value.
    for (int l = 0; l < 5; ++l) {
      const auto size = static_cast<TournamentSize>(l);
      const auto range = SkillMatrix::Range(size, skill);
      std::set<int> seen;
      for (int i = 0; i < 400; ++i) {
        const int v = SkillMatrix::GetLevel(size, skill, random);
        ASSERT_GE(v, range.low);
        ASSERT_LE(v, range.high);
        seen.insert(v);
      }
      // Both ends of a range are included. With 400 draws each level in it should turn up, so a
      // draw that missed an end would show here.
      EXPECT_EQ(static_cast<int>(seen.size()), range.high - range.low + 1) << l << " " << s;
    }
  }
  // A size or skill outside the enum gives -1 rather than an exception.
  EXPECT_EQ(SkillMatrix::GetLevel(static_cast<TournamentSize>(5), TournamentSkill::Easy, random),
            -1);
  EXPECT_EQ(SkillMatrix::GetLevel(TournamentSize::Local, static_cast<TournamentSkill>(6), random),
            -1);
  EXPECT_EQ(Tournament::Skill::Master::GetLevel(static_cast<TournamentSize>(-1), random), -1);
}

TEST(SetPlayers, FillsTheFieldEvenFromAShortCatalogue) {
  SkillRandom random(3);
  // Most of these catalogues have fewer entries than the 19 places, so entries must be used again.
  // The level comes from the argument 9, not from the catalogue's 5.
  for (int size : {1, 2, 5, 19, 30}) {
    BaseTournament t = NationalTournament(TournamentSkill::Easy);
    pairing::SetPlayers(t, Catalogue(size), 9, 19, random);
    ASSERT_EQ(t.Players.size(), 19u) << size;
    for (const OpponentData& p : t.Players) {
      EXPECT_EQ(p.Level, 9);
      EXPECT_TRUE(p.TournamentPoints.empty());
      EXPECT_FALSE(p.Icon.empty());
    }
  }
  BaseTournament t = LocalTournament();
  // With an empty catalogue there is nothing to repeat: the field stays empty and the pick is -1.
  pairing::SetPlayers(t, {}, 1, 3, random);
  EXPECT_TRUE(t.Players.empty());
  EXPECT_EQ(pairing::PickOppenent(t), -1);
}

struct SwissCase {
  const char* name;
  float player;
  std::vector<std::pair<float, bool>> field;  // total, met
  int expected;
};

class FindPotentialOpponentTest : public ::testing::TestWithParam<SwissCase> {};

// An unmet member on the same points comes first, then the nearest one behind, then the nearest
// one ahead. With the player on 1 and unmet members on 0, 0.5 and 1.5, the choice is 0.5, although
// 1.5 is just as near.
TEST_P(FindPotentialOpponentTest, PrefersLevelThenBehindThenAhead) {
  const SwissCase& c = GetParam();
  BaseTournament t = RegionalTorunament(TournamentSkill::Easy);
  t.CurrentRound = 2;
  t.Point = {c.player};
  for (std::size_t i = 0; i < c.field.size(); ++i)
    t.Players.push_back(Member(fmt::format("M{}", i), {c.field[i].first}, c.field[i].second));
  EXPECT_EQ(pairing::FindPotentialOpponent(t), c.expected);
  // When everyone has been met the search gives -1, but the pick falls back to the first member so
  // that the round can still be played.
  EXPECT_EQ(pairing::PickOppenent(t), c.expected < 0 ? 0 : c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindPotentialOpponentTest,
    ::testing::Values(
        SwissCase{"FirstLevelOnPoints", 1, {{1, true}, {1, false}, {1, false}, {0.5f, false}}, 1},
        SwissCase{"SmallestGapBehind", 1, {{1, true}, {0, false}, {0.5f, false}, {1.5f, false}}, 2},
        SwissCase{"AheadWhenNoneAtOrBelow", 1, {{0, true}, {2, false}, {1.5f, false}}, 2},
        SwissCase{"EveryoneMetEnds", 1, {{1, true}, {0, true}}, -1},
        SwissCase{"FarAhead", 0, {{0, true}, {1, true}, {1, false}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetOpponentPoints, PairsTheFieldInOrderAroundThePlayersOpponent) {
  // A regional field of eleven, the player having met index 3: (0,1) (2,4) (5,6) (7,8) (9,10).
  const std::vector<std::pair<int, int>> pairs = {{0, 1}, {2, 4}, {5, 6}, {7, 8}, {9, 10}};
  bool anyOtherSumDiffers = false;
  for (unsigned seed = 0; seed < 30; ++seed) {
    SkillRandom random(seed);
    BaseTournament t = RegionalTorunament(TournamentSkill::Easy);
    for (int i = 0; i < 11; ++i) t.Players.push_back(Member(fmt::format("M{}", i), {}));
    pairing::SetOpponentPoints(t, 3, random);
    // The player's opponent is marked as met but gets no points here.
    EXPECT_TRUE(t.Players[3].IsPlayerEnemy);
    EXPECT_TRUE(t.Players[3].TournamentPoints.empty());
    for (auto [a, b] : pairs) {
      ASSERT_EQ(t.Players[a].TournamentPoints.size(), 1u);
      EXPECT_EQ(t.Players[a].TournamentPoints[0] + t.Players[b].TournamentPoints[0], 1.0f);
    }
    // Members 1 and 2 are not paired, so their sum must differ from one in some run. If it did
    // not, the sums of the real pairs would prove nothing about who played whom.
    if (t.Players[1].TournamentPoints[0] + t.Players[2].TournamentPoints[0] != 1.0f)
      anyOtherSumDiffers = true;
  }
  EXPECT_TRUE(anyOtherSumDiffers);
}

// With member 0 taken by the player, 1 meets 2 and 3 is left without a partner.
TEST(SetOpponentPoints, AnUnpairedLastMemberGetsAByeOfOnePoint) {
  SkillRandom random(1);
  BaseTournament t = RegionalTorunament(TournamentSkill::Easy);
  for (int i = 0; i < 4; ++i) t.Players.push_back(Member(fmt::format("M{}", i), {}));
  pairing::SetOpponentPoints(t, 0, random);
  EXPECT_EQ(t.Players[1].TournamentPoints[0] + t.Players[2].TournamentPoints[0], 1.0f);
  EXPECT_EQ(t.Players[3].TournamentPoints, std::vector<float>{1.0f});
}

TEST(SetInternationalOpponentPoints, SecondRoundPlaysOnlyTheUnbeaten) {
  SkillRandom random(5);
  BaseTournament t = InternationalTournament(TournamentSkill::Easy);
  for (int i = 0; i < 15; ++i) t.Players.push_back(Member(fmt::format("M{}", i), {}));
  t.Players[0].IsPlayerEnemy = true;
  // One winner from each first-round pair: (1,2), (3,4), (5,6), (7,8), (9,10), (11,12) and
  // (13,14). Member 0 was the player's first opponent.
  for (int i : {1, 4, 5, 8, 10, 11, 13}) t.Players[i].InternationalPoint = {1};
  t.CurrentRound = 1;
  const int opponent = pairing::PickOppenent(t);
  EXPECT_EQ(opponent, 1);
  t.Players[1].TournamentPoints = {1, 0};
  pairing::SetInternationalOpponentPoints(t, opponent, random);
  int winners = 0;
  for (int i = 0; i < 15; ++i) winners += Total(t.Players[i].InternationalPoint) == 2.0f;
  // Member 1 now plays the player, which leaves six unbeaten members in three pairs. Each pair
  // enters with 1 + 1 and shares one more point, so it totals 3 and exactly one of the two reaches
  // 2.
  EXPECT_EQ(winners, 3);
  EXPECT_TRUE(t.Players[1].TournamentPoints.empty());
  EXPECT_TRUE(t.Players[1].IsPlayerEnemy);
  for (auto [a, b] : std::vector<std::pair<int, int>>{{4, 5}, {8, 10}, {11, 13}})
    EXPECT_EQ(Total(t.Players[a].InternationalPoint) + Total(t.Players[b].InternationalPoint),
              3.0f);
}

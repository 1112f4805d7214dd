#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "opponents/player_rating.h"

namespace {

// The worked example of the system's own description.
TEST(PlayerRating, MatchesTheWorkedExample) {
  const PlayerRating before{1500, 200, 0.06, 0};
  const PlayerRating after =
      UpdateRating(before, {{1400, 30, 1.0}, {1550, 100, 0.0}, {1700, 300, 0.0}}, 0.5);
  EXPECT_NEAR(after.rating, 1464.06, 0.01);
  EXPECT_NEAR(after.deviation, 151.52, 0.01);
  EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
  EXPECT_EQ(after.games, 3);
}

TEST(PlayerRating, OneGameMovesTheRatingTheWayOfTheResult) {
  const PlayerRating fresh;
  EXPECT_EQ(fresh.Label(), "RATING 1200 +- 350");
  const struct {
    double score;
    int direction;
  } cases[] = {{1.0, +1}, {0.5, +1}, {0.0, -1}};  // a draw against a stronger opponent gains
  for (const auto& c : cases) {
    const PlayerRating after = UpdateRating(fresh, {{1400, kOpponentRatingDeviation, c.score}});
    EXPECT_EQ((after.rating > fresh.rating) ? 1 : -1, c.direction) << c.score;
    EXPECT_LT(after.deviation, fresh.deviation);
  }
  // No games: only the deviation grows.
  const PlayerRating idle = UpdateRating({1500, 80, 0.06, 10}, {});
  EXPECT_EQ(idle.rating, 1500);
  EXPECT_GT(idle.deviation, 80);
  EXPECT_EQ(idle.games, 10);
}

// A player of known strength meets opponents near his shown rating, as the gallery suggests;
// after 40 games the rating has found him, on average over many careers. (A player far above
// the start, 2400, needs more: each game can move the rating only so far.)
TEST(PlayerRating, ConvergesOnAPlayersStrengthIn40Games) {
  const int ladder[] = {1184, 1249, 1368, 1500, 1620, 1700, 1790, 1880, 1960, 2030, 2110,
                        2190, 2270, 2350, 2430, 2520, 2610, 2700};
  std::mt19937 random(7);
  for (double strength : {1000.0, 1300.0, 1600.0, 1900.0}) {
    double sum = 0.0;
    const int careers = 200;
    for (int career = 0; career < careers; ++career) {
      PlayerRating player;
      for (int game = 0; game < 40; ++game) {
        int opponent = ladder[0];
        for (int r : ladder)
          if (std::fabs(r - player.rating) < std::fabs(opponent - player.rating)) opponent = r;
        const double p = 1.0 / (1.0 + std::pow(10.0, (opponent - strength) / 400.0));
        const double score = std::uniform_real_distribution<double>(0, 1)(random) < p ? 1.0 : 0.0;
        player = UpdateRating(player, {{double(opponent), kOpponentRatingDeviation, score}});
      }
      sum += player.rating;
    }
    EXPECT_NEAR(sum / careers, strength, 50.0) << strength;
  }
}

TEST(PlayerRating, AboutYourStrengthIsWithin100Points) {
  const PlayerRating player{1430, 85, 0.06, 12};
  EXPECT_TRUE(AboutYourStrength(player, 1530));
  EXPECT_TRUE(AboutYourStrength(player, 1330));
  EXPECT_FALSE(AboutYourStrength(player, 1531));
  EXPECT_NEAR(ExpectedScore(player, 1430), 0.5, 1e-9);
}

}  // namespace

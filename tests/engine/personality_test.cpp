#include <gtest/gtest.h>

#include "engine/personality.h"

namespace kt {
namespace {

ChessPosition FromFen(const std::string& fen) {
  std::string error;
  auto p = ChessPosition::FromFen(fen, error);
  EXPECT_TRUE(p) << error;
  return p ? *p : ChessPosition::Start();
}

TEST(PersonalityTest, NamesRoundTripInTheCatalogueOrder) {
  std::vector<std::string> names = PersonalityNames();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[0], "Beginner");
  EXPECT_EQ(names[7], "Human");
  for (const std::string& n : names) EXPECT_EQ(PersonalityName(*ParsePersonality(n)), n);
  EXPECT_EQ(ParsePersonality("aggressive"), Personality::Aggressive);
  EXPECT_FALSE(ParsePersonality("Reckless"));
}

// White can take a knight (Rxe5), check (Qh5+... here Bb5+), or play a quiet move, all
// scored alike by the engine.
TEST(PersonalityTest, EachStyleLeansItsOwnWayAmongNearEqualMoves) {
  ChessPosition p = FromFen("4k3/8/8/4n3/8/8/3P1PPP/1B2K2R w K - 0 1");
  std::vector<Candidate> candidates = {{"h2h3", 10}, {"b1g6", 5}, {"e1g1", 5}};
  std::mt19937 random(1);
  // g6 gives check along the diagonal toward e8; castling is the safe choice.
  EXPECT_EQ(ChooseByPersonality(Personality::Default, p, candidates, "h2h3", -1, random), "h2h3");
  EXPECT_EQ(ChooseByPersonality(Personality::Aggressive, p, candidates, "h2h3", -1, random),
            "b1g6");
  EXPECT_EQ(ChooseByPersonality(Personality::Defensive, p, candidates, "h2h3", -1, random), "e1g1");
}

TEST(PersonalityTest, NeverTradesMoreThanTheMarginOrAMate) {
  ChessPosition p = FromFen("4k3/8/8/4n3/8/8/3P1PPP/1B2K2R w K - 0 1");
  std::mt19937 random(3);
  for (Personality style : {Personality::Aggressive, Personality::Beginner, Personality::Human}) {
    std::vector<Candidate> far = {{"h2h3", 300}, {"b1g6", 100}};
    EXPECT_EQ(ChooseByPersonality(style, p, far, "h2h3", -1, random), "h2h3");
    std::vector<Candidate> mate = {{"h2h3", 29995}, {"b1g6", 29990}};
    EXPECT_EQ(ChooseByPersonality(style, p, mate, "h2h3", -1, random), "h2h3");
    // A move the engine reported that is not legal here is never chosen.
    std::vector<Candidate> bogus = {{"h2h3", 0}, {"e1e3", 0}};
    EXPECT_EQ(ChooseByPersonality(style, p, bogus, "h2h3", -1, random), "h2h3");
  }
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

// The level chose a weak move; a personality may pick its own move among those scored like it,
// never the far better one the level passed over, so it does not undo the level's weakening.
TEST(PersonalityTest, StaysNearTheLevelsChoiceOnBothSides) {
  ChessPosition p = FromFen("4k3/8/8/4n3/8/8/3P1PPP/1B2K2R w K - 0 1");
  std::vector<Candidate> candidates = {{"h1h2", 300}, {"h2h3", 0}, {"b1g6", -10}, {"e1g1", 20}};
  for (Personality style : {Personality::Aggressive, Personality::Beginner, Personality::Human,
                            Personality::Defensive, Personality::Endgame}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::mt19937 random(seed);
      std::string chosen = ChooseByPersonality(style, p, candidates, "h2h3", -1, random);
      EXPECT_NE(chosen, "h1h2") << PersonalityName(style);
    }
  }
}

}  // namespace
}  // namespace kt

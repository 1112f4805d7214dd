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

// The window is as wide on the worse side of the level's choice as on the better: where the
// choice gives away little, a personality picks only among moves that give away about as little,
// so a strong level's personality does not play weaker than its Default.
TEST(PersonalityTest, TheWindowNeverLeansToTheWorseSide) {
  ChessPosition p = FromFen("4k3/8/8/4n3/8/8/3P1PPP/1B2K2R w K - 0 1");
  struct Case {
    int best, choice, check;  // scores of the engine's move, the level's choice, the check Bg6+
    bool checks;
  } cases[] = {
      {50, 50, 25, false},  // the level played the best move: a check 25 worse is refused
      {50, 50, 42, true},   // within 10 counts as equal
      {50, 30, 10, true},   // the choice gave away 20, so 20 below it is as near as 20 above
      {50, 30, 5, false},
      {300, 0, -30, true},  // a choice that gave away much keeps the whole margin
  };
  for (const Case& c : cases) {
    std::vector<Candidate> candidates = {{"h2h3", c.best}, {"b1g6", c.check}};
    std::string choice = "h2h3";
    if (c.choice != c.best) candidates.insert(candidates.begin() + 1, {choice = "d2d3", c.choice});
    std::mt19937 random(2);
    EXPECT_EQ(
        ChooseByPersonality(Personality::Aggressive, p, candidates, choice, -1, random) == "b1g6",
        c.checks)
        << c.best << " " << c.choice << " " << c.check;
  }
}

}  // namespace
}  // namespace kt

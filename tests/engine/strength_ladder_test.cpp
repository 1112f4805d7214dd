#include "engine/strength_ladder.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

std::vector<Candidate> Spread() {
  // The engine's move first, then moves that give away more and more.
  return {{"e2e4", 50}, {"d2d4", 40}, {"g1f3", 0}, {"b1c3", -100}, {"a2a3", -300}, {"h2h4", -900}};
}

// Average centipawns a level gives away over many moves of the same choice.
double MeanLoss(int level, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Candidate> c = Spread();
  double sum = 0;
  for (int i = 0; i < 4000; ++i)
    sum += c[0].score - c[ChooseForLevel(SettingsForLevel(level), c, random)].score;
  return sum / 4000;
}

TEST(StrengthLadderTest, TheTopLevelAndTheEngineAloneTakeTheEnginesMove) {
  std::mt19937 random(5);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(ChooseForLevel(SettingsForLevel(25), Spread(), random), 0u);
  // A single candidate, or none to choose from, is the engine's move at any level.
  EXPECT_EQ(ChooseForLevel(SettingsForLevel(0), {{"e2e4", 10}}, random), 0u);
  // Level 25 searches on time alone, with one line.
  EXPECT_EQ(GoCommandForLevel(SettingsForLevel(25)), "go movetime 1000");
  EXPECT_EQ(SettingsForLevel(99).nodes, SettingsForLevel(25).nodes);
  EXPECT_EQ(SettingsForLevel(-3).nodes, SettingsForLevel(0).nodes);
}

// The levels that choose as a person does see more as they rise; the levels above them search
// more and give away less. (A level that sees more than the one below it also stands above a
// level that plays by budgets only if it too is such a level: the check on `below` fails else.)
TEST(StrengthLadderTest, EveryLevelSearchesMoreAndGivesAwayLessThanTheOneBelow) {
  EXPECT_GT(SettingsForLevel(0).vision.miss, 0.0);
  EXPECT_EQ(SettingsForLevel(kMaxSkill).vision.miss, 0.0);
  for (int level = 1; level < kMaxSkill; ++level) {
    const LevelSettings& below = SettingsForLevel(level - 1);
    const LevelSettings& here = SettingsForLevel(level);
    if (here.vision.miss > 0) {
      EXPECT_GT(below.vision.miss, here.vision.miss) << level;
      EXPECT_GE(below.vision.mateMiss, here.vision.mateMiss) << level;
      EXPECT_LE(below.vision.check, here.vision.check) << level;
      EXPECT_GE(here.nodes, below.nodes) << level;
      continue;
    }
    if (below.vision.miss > 0) continue;
    EXPECT_GT(here.nodes, below.nodes) << level;
    EXPECT_LE(here.meanLossCp, below.meanLossCp) << level;
    EXPECT_LE(MeanLoss(level, 7), MeanLoss(level - 1, 7) + 1.0) << level;
  }
}

// A personality moves the level's choice to a neighbouring candidate, better or worse; what it
// gives away less or more is carried over to the next moves, so over a game it gives away what
// the level gives away (times its share).
TEST(StrengthLadderTest, APersonalityGivesAwayWhatItsLevelGivesAwayOverAGame) {
  std::vector<Candidate> c = Spread();
  const std::function<size_t(size_t)> better = [](size_t i) { return i > 0 ? i - 1 : i; };
  const std::function<size_t(size_t)> worse = [&](size_t i) {
    return std::min(i + 1, c.size() - 1);
  };
  // (At level 4 the level's own losses average more than the better neighbour of any choice
  // under its cap can give away in this spread.)
  // A style's share and offset change what it gives away: the defender's share of 1.06, the
  // beginner's 0.75 centipawns less a move (a pick that always moves to a worse neighbour cannot
  // give away less than that neighbour does).
  struct Case {
    std::function<size_t(size_t)> pick;
    double share, offset;
  };
  const std::vector<Case> cases = {{better, 1.0, 0},  {worse, 1.0, 0},      {better, 1.06, 0},
                                   {worse, 1.06, 0},  {better, 0.85, 0},    {better, 1.0, -0.75},
                                   {worse, 1.0, 1.5}, {better, 1.06, -0.75}};
  // (Two of the levels that play by budgets.)
  for (int level : {12, 18}) {
    const double own = MeanLoss(level, 11);
    for (const auto& [pick, share, offset] : cases) {
      std::mt19937 random(11);
      double credit = 0, sum = 0;
      for (int i = 0; i < 4000; ++i)
        sum += c[0].score -
               c[ChooseWithStyle(SettingsForLevel(level), c, random, credit, pick, share, offset)]
                   .score;
      EXPECT_NEAR(sum / 4000, own * share + offset, 2.0)
          << level << " share " << share << " offset " << offset;
    }
    // Without the carried credit the same personalities would not.
    std::mt19937 random(11);
    double sum = 0;
    for (int i = 0; i < 4000; ++i)
      sum += c[0].score - c[better(ChooseForLevel(SettingsForLevel(level), c, random))].score;
    EXPECT_LT(sum / 4000, own - 5) << level;
  }
}

// A weak level makes mistakes but never gives away more than its cap, so it never hands over a
// queen the search saw hanging; and it still plays the sound move most of the time.
TEST(StrengthLadderTest, AWeakLevelsMistakesAreCapped) {
  std::mt19937 random(3);
  std::vector<Candidate> c = Spread();
  int sound = 0;
  for (int i = 0; i < 4000; ++i) {
    size_t pick = ChooseForLevel(SettingsForLevel(0), c, random);
    EXPECT_LE(c[0].score - c[pick].score, SettingsForLevel(0).maxLossCp);
    EXPECT_NE(c[pick].move, "h2h4");
    if (c[0].score - c[pick].score <= 50) ++sound;
  }
  EXPECT_GT(sound, 4000 / 10);
  // Mates are capped before they are compared, so a mate in one beats a won position only by
  // the cap, and a level that gives nothing away still finds the mate.
  std::vector<Candidate> mate = {{"d1h5", 29999}, {"e2e4", 1500}};
  EXPECT_EQ(ChooseForLevel(SettingsForLevel(25), mate, random), 0u);
}

}  // namespace
}  // namespace kt

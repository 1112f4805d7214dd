/*
 * Checks the names that the opening table in the source tree gives to played games. Each
 * parameterised case plays coordinate moves from the start, classifies the board and compares the
 * label, with the table loaded once and shared. The other tests feed a small text to AddTable for
 * its problem reports and classify a game set up from a FEN.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/opening_names.h"
#include "test_util.h"

namespace {

const OpeningNames& Table() {
  static const OpeningNames table = [] {
    OpeningNames t;
    std::vector<std::string> problems;
    t.LoadFolder(std::string(VELMORA_SOURCE_DIR) + "/assets/openings", &problems);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    return t;
  }();
  return table;
}

struct NamingCase {
  const char* title;
  std::vector<std::string> moves;  // coordinates, from the standard start
  const char* label;               // "" when nothing is named
};

class OpeningNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(OpeningNaming, NamesTheLatestNamedPosition) {
  cgBoard game;
  Play(game, GetParam().moves);
  const std::string before = game.GetFullFen();
  const OpeningName* name = Table().Classify(game);
  EXPECT_EQ(name ? name->Label() : "", GetParam().label);
  EXPECT_EQ(game.GetFullFen(), before) << "classifying changed the game";
}

INSTANTIATE_TEST_SUITE_P(
    Games, OpeningNaming,
    testing::Values(
        NamingCase{"StartPosition", {}, ""},
        NamingCase{"FirstMove", {"e2e4"}, "B00 King's Pawn Game"},
        NamingCase{"GiuocoPiano",
                   {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"},
                   "C50 Italian Game: Giuoco Piano"},
        // The same position by another move order.
        NamingCase{"Transposition",
                   {"g1f3", "b8c6", "e2e4", "e7e5", "f1c4", "f8c5"},
                   "C50 Italian Game: Giuoco Piano"},
        // Moves past the table keep the last name the game had.
        NamingCase{"OutOfTheTable",
                   {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "a2a3", "h7h6", "h2h3"},
                   "C50 Italian Game: Giuoco Piano"},
        NamingCase{"QueensGambitDeclined",
                   {"d2d4", "d7d5", "c2c4", "e7e6"},
                   "D30 Queen's Gambit Declined"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(OpeningNames, TheWholeTableReadsAndBadLinesAreNamed) {
  EXPECT_GT(Table().Size(), 3000u);

  OpeningNames t;
  std::vector<std::string> problems;
  t.AddTable("eco\tname\tpgn\nA00\tGood\t1. a3\nA00\tBad move\t1. e5\nA00 no tabs\n", "x.tsv",
             &problems);
  EXPECT_EQ(t.Size(), 1u);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("x.tsv line 3: 'e5'", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1], "x.tsv line 4: not three tab-separated fields");
}

TEST(OpeningNames, AGameFromAnotherPositionIsNamedOnlyWhereItMeetsTheTable) {
  // Plain auto moves the board's owning pointer out before the temporary result ends; a reference
  // here would dangle.
  auto game = std::move(
      cgBoard::FromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1").value());
  Play(*game, {"e2e4"});
  EXPECT_EQ(Table().Classify(*game), nullptr);
}

}  // namespace

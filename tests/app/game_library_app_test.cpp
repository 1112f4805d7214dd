// The game library on the composition root: a finished game is stored once, as played.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script_runner.h"
#include "game_root_fixture.h"
#include "rules/cg_notation.h"

#include <cmath>

#include <fmt/format.h>

namespace {

TEST(AppGameLibrary, AFinishedGameIsStoredOnceWithItsResultAndReason) {
  PlatformContext platform;
  GameRootOptions options;
  options.startEngine = false;
  GameRoot root(platform, options);
  std::ostringstream out;
  ScriptRunner runner(root, nullptr, out);
  // Fool's mate, with White as the losing player. The run ends after the last line, so the wait
  // keeps the loop going past the mate and the game is in the library before the checks read it.
  auto parsed = ScriptRunner::Parse(
      "new-game white pvp\nmove f2f3\nmove e7e5\nmove g2g4\nmove d8h4\nwait 3\n");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(runner.Run(*parsed), 0) << out.str();
  // Fatal on purpose: front() below needs a stored game, and a count of 2 would mean the same game
  // was stored twice.
  ASSERT_EQ(root.Library().Count(), 1);
  const LibraryGame game = root.Library().List().front();
  EXPECT_EQ(game.result, "0-1");
  EXPECT_EQ(game.reason, "checkmate");
  EXPECT_EQ(game.playerColor, "white");
  // Full moves, not single turns: f3 e5 and g4 Qh4 are four turns but two moves.
  EXPECT_EQ(game.moves, 2);
  auto read = cgNotation::ReadPgn(game.pgn);
  ASSERT_TRUE(read.ok()) << read.error();
  // Replaying the stored PGN must reach the board's own position, so a wrong, missing or extra
  // move in the text fails here.
  EXPECT_EQ(read->board->GetFen(), root.Board().AbstractBoard().GetFen());
  EXPECT_NE(game.pgn.find("[Termination \"checkmate\"]"), std::string::npos) << game.pgn;
}

// Played as black, the game is kept as it was played: the engine is White and moved first.
TEST(AppGameLibrary, AGameAsBlackIsKeptAsPlayed) {
  PlatformContext platform;
  GameRootOptions options;
  options.startEngine = false;
  GameRoot root(platform, options);
  std::ostringstream out;
  ScriptRunner runner(root, nullptr, out);
  // Fool's mate for the player on black: white (the other side here) plays f3 and g4.
  auto parsed = ScriptRunner::Parse(
      "new-game black pvp\nmove f2f3\nmove e7e5\nmove g2g4\nmove d8h4\nwait 3\n");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(runner.Run(*parsed), 0) << out.str();
  ASSERT_EQ(root.Library().Count(), 1);
  const LibraryGame game = root.Library().List().front();
  EXPECT_NE(game.pgn.find("1. f3 e5 2. g4 Qh4# 0-1"), std::string::npos) << game.pgn;
  // The result is written from White's side, so this win for the player on black reads the same as
  // the loss on white in the test above.
  EXPECT_EQ(game.result, "0-1");
}

}  // namespace

namespace {

// A game against a catalogue opponent moves the player's rating, in the library's write of the
// game; a game between two players does not.
TEST(AppGameLibrary, ARatedGameMovesTheRatingAndTwoPlayersDoNot) {
  PlatformContext platform;
  GameRootOptions options;
  options.startEngine = false;
  GameRoot root(platform, options);
  std::string out = RunScriptOn(root, "print rating\nnew-game white pvp\nmove f2f3\nmove e7e5\n"
                              "move g2g4\nmove d8h4\nwait 3\nprint rating\n");
  EXPECT_NE(out.find("line 1: rating 1200\t350\t0.06\t0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 8: rating 1200\t350\t0.06\t0\n"), std::string::npos) << out;
  ASSERT_EQ(root.Library().Count(), 1);

  out = RunScriptOn(root, "new-game white opponent 0\nresign\nwait 3\nprint rating\n");
  ASSERT_EQ(root.Library().Count(), 2) << out;
  const auto rating = root.Library().LatestRating();
  ASSERT_TRUE(rating) << out;
  // The library holds two games but the rating counts one, since the two-player game is left out.
  EXPECT_EQ(rating->games, 1);
  EXPECT_LT(rating->rating, 1200);
  EXPECT_LT(rating->change, 0);
  // The rated game was added second yet stands at the front of the list.
  EXPECT_EQ(rating->gameId, root.Library().List().front().id);
  // The script prints the rating as a whole number; the tab after it keeps a longer number with
  // the same first digits from matching.
  EXPECT_NE(out.find(fmt::format("rating {}\t", std::lround(rating->rating))), std::string::npos)
      << out;
  ASSERT_TRUE(root.Progress().LastChange());
  EXPECT_EQ(RatingChangeText(*root.Progress().LastChange()),
            fmt::format("-{}", std::lround(-rating->change)));
}

TEST(AppGameLibrary, TheGameOnTheBoardIsNamedAndStoredWithItsOpening) {
  PlatformContext platform;
  GameRootOptions options;
  options.startEngine = false;
  GameRoot root(platform, options);
  const std::string out =
      RunScriptOn(root, "new-game white pvp\nprint opening\nmove e2e4\nmove e7e5\nmove g1f3\n"
                "move b8c6\nmove f1c4\nmove f8c5\nprint opening\nresign\nwait 3\n");
  EXPECT_NE(out.find("line 2: opening -\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 9: opening C50\tItalian Game: Giuoco Piano\n"), std::string::npos)
      << out;
  ASSERT_EQ(root.Library().Count(), 1) << out;
  EXPECT_EQ(root.Library().List().front().opening, "C50 Italian Game: Giuoco Piano");
  LibraryFilter italian;
  // Lower case and only part of the stored name, so the filter must match inside the text and
  // ignore case.
  italian.opening = "italian game";
  EXPECT_EQ(root.Library().List(italian).size(), 1u);
  italian.opening = "Sicilian";
  EXPECT_TRUE(root.Library().List(italian).empty());
}

}  // namespace

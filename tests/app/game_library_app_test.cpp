// The game library on the composition root: a finished game is stored once, as played.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script_runner.h"
#include "game_root_fixture.h"
#include "rules/cg_notation.h"

namespace {

TEST(AppGameLibrary, AFinishedGameIsStoredOnceWithItsResultAndReason) {
  InstallPrefs(PrefsStore::InMemory());
  GameRootOptions options;
  options.startEngine = false;
  GameRoot root(options);
  std::ostringstream out;
  ScriptRunner runner(root, nullptr, out);
  auto parsed = ScriptRunner::Parse(
      "new-game white pvp\nmove f2f3\nmove e7e5\nmove g2g4\nmove d8h4\nwait 3\n");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(runner.Run(*parsed), 0) << out.str();
  ASSERT_EQ(root.Library().Count(), 1);
  const LibraryGame game = root.Library().List().front();
  EXPECT_EQ(game.result, "0-1");
  EXPECT_EQ(game.reason, "checkmate");
  EXPECT_EQ(game.playerColor, "white");
  EXPECT_EQ(game.moves, 2);
  auto read = cgNotation::ReadPgn(game.pgn);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->board->GetFen(), root.Board().AbstractBoard().GetFen());
  EXPECT_NE(game.pgn.find("[Termination \"checkmate\"]"), std::string::npos) << game.pgn;
}

// Played as black, the game is kept as it was played: the engine is White and moved first.
TEST(AppGameLibrary, AGameAsBlackIsKeptAsPlayed) {
  InstallPrefs(PrefsStore::InMemory());
  GameRootOptions options;
  options.startEngine = false;
  GameRoot root(options);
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
  EXPECT_EQ(game.result, "0-1");
}

}  // namespace

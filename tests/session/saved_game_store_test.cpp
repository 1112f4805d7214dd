// Saved games through the SQLite preference store: a game written, the store closed and opened
// again, and the game read back replays to the same position.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "saved_game_test_games.h"
#include "session/saved_game.h"
#include "session/saved_game_store.h"
#include "session/saver_board.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace g = saved_game_test;

// Each test gets an empty store of its own in a temporary directory and calls Reopen between
// writing and reading.
class SavedGameStore : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() /
           ("velmora-saves-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that broke off may have left under the same name, so that the
    // test starts with no saved game.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    Reopen();
  }
  void TearDown() override {
    prefs.reset();
    fs::remove_all(_dir);
  }
  // Closes the store and opens its file again, so that reads come from the disk.
  void Reopen() {
    // The old store is released before the file is opened again; a plain assignment would open the
    // second one while the first still held the file.
    prefs.reset();
    prefs = PrefsStore::Open(_dir / "prefs.sqlite3");
    // A store without a file behind it would lose the game on reopening, so the tests cannot go on
    // with one.
    ASSERT_TRUE(prefs->IsPersistent());
  }

  std::unique_ptr<PrefsStore> prefs;

 private:
  fs::path _dir;
};

// A game and the number of special moves it must still hold after loading, counted for both sides
// together.
struct RoundTrip {
  const char* name;
  std::vector<std::string> moves;
  bool blackFirst;
  int castlings;
  int enPassants;
  int promotions;
};

TEST_F(SavedGameStore, GamesReplayToTheSamePosition) {
  const RoundTrip cases[] = {
      {"en passant", g::kEnPassant, false, 0, 1, 0},
      {"promotion to a knight", g::kKnightPromotion, false, 0, 0, 1},
      {"white short, black long castling", g::kShortAndLong, false, 2, 0, 0},
      {"white long, black short castling", g::kLongAndShort, false, 2, 0, 0},
      {"black moved first", g::kBlackFirst, true, 0, 0, 1},
  };
  // All games go to the same key, so each one also has to replace the one before it completely.
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    auto played = g::Play(c.moves, c.blackFirst);
    auto data =
        MakeSaveData(played->moves, 2, played->whiteTurnToMove(), {}, c.blackFirst, 1h + 2min + 3s);
    ASSERT_TRUE(StoreSavedGame(*prefs, SaverBoard::Board, data));
    Reopen();

    SavedGameLoad load = LoadStoredGame(*prefs, SaverBoard::Board);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_EQ(load.data.BlackFirstMove, c.blackFirst);
    EXPECT_EQ(load.data.DurationGame(), SaverBoard::TimeSpan(1h + 2min + 3s));
    ASSERT_EQ(load.replay.size(), c.moves.size());
    int castlings = 0, enPassants = 0, promotions = 0;
    for (const cgMovePtr& m : load.replay) {
      // Each flag adds 0 or 1. Counting them shows that the special moves came back marked as
      // such, which the final position alone would not tell.
      castlings += m->IsCastling();
      enPassants += m->IsEnPassant();
      promotions += m->queened;
    }
    EXPECT_EQ(castlings, c.castlings);
    EXPECT_EQ(enPassants, c.enPassants);
    EXPECT_EQ(promotions, c.promotions);

    auto restored = g::Replay(load.replay, c.blackFirst);
    // Compares the contents of the two boards, not the pointers.
    EXPECT_EQ(*restored->squares, *played->squares);
    // The turn and the castling rights cannot be seen from the squares, so they are compared on
    // their own.
    EXPECT_EQ(restored->whiteTurnToMove(), played->whiteTurnToMove());
    EXPECT_EQ(restored->CastlingField(), played->CastlingField());
    // A backup is made only of a damaged game, so its absence shows that the text was read without
    // complaint.
    EXPECT_FALSE(prefs->HasKey(std::string(SaverBoard::Board) + ".bad"));
  }
}

TEST_F(SavedGameStore, RestoredPiecesStandWhereThePlayLeftThem) {
  // A key that was never written gives a result without a header, the same sign as for an
  // unreadable one.
  auto enPassant = LoadStoredGame(*prefs, SaverBoard::Board);  // nothing stored yet
  EXPECT_FALSE(enPassant.headerRead);

  // The board made by Play is a temporary that lives to the end of this statement, long enough for
  // its moves to be copied into the text.
  StoreSavedGame(*prefs, SaverBoard::Board,
                 MakeSaveData(g::Play(g::kEnPassant)->moves, 2, false, {}, false, 0s));
  Reopen();
  auto board = g::Replay(LoadStoredGame(*prefs, SaverBoard::Board).replay, false);
  // Positive codes are white pieces and negative ones black: 1 is a pawn, 2 a rook, 3 a knight and
  // 6 a king.
  EXPECT_EQ(board->At(g::SquareOf("d6")), 1);
  EXPECT_EQ(board->At(g::SquareOf("d5")), 0) << "the pawn taken en passant is gone again";

  StoreSavedGame(*prefs, SaverBoard::Board,
                 MakeSaveData(g::Play(g::kKnightPromotion)->moves, 2, false, {}, false, 0s));
  Reopen();
  board = g::Replay(LoadStoredGame(*prefs, SaverBoard::Board).replay, false);
  EXPECT_EQ(board->At(g::SquareOf("a8")), 3) << "a white knight, not a queen";

  StoreSavedGame(*prefs, SaverBoard::Board,
                 MakeSaveData(g::Play(g::kShortAndLong)->moves, 2, true, {}, false, 0s));
  Reopen();
  board = g::Replay(LoadStoredGame(*prefs, SaverBoard::Board).replay, false);
  // White castled short, which puts the king on g1 and the rook on f1; Black castled long, to c8
  // and d8. The rooks stand there only if the replay moved them along with the kings.
  EXPECT_EQ(board->At(g::SquareOf("g1")), 6);
  EXPECT_EQ(board->At(g::SquareOf("f1")), 2);
  EXPECT_EQ(board->At(g::SquareOf("c8")), -6);
  EXPECT_EQ(board->At(g::SquareOf("d8")), -2);
  EXPECT_EQ(board->At(g::SquareOf("a8")), 0) << "black's queen-side rook left a8";
}

TEST_F(SavedGameStore, TournamentGameKeepsItsOwnKey) {
  // The two games differ in first mover, length and playing time, so a mix-up of the keys would
  // show in each check below.
  auto regular = MakeSaveData(g::Play(g::kEnPassant)->moves, 2, false, {}, false, 5s);
  auto tournament = MakeSaveData(g::Play(g::kBlackFirst, true)->moves, 2, false, {}, true, 7s);
  StoreSavedGame(*prefs, SaverBoard::Board, regular);
  StoreSavedGame(*prefs, SaverBoard::TournamentBoard, tournament);
  Reopen();

  // The key is spelled out because games already stored lie under it: a changed constant would no
  // longer find them.
  EXPECT_TRUE(prefs->HasKey("Tourn1212ament Board"));
  SavedGameLoad t = LoadStoredGame(*prefs, SaverBoard::TournamentBoard);
  ASSERT_TRUE(t.ok()) << t.error;
  EXPECT_TRUE(t.data.BlackFirstMove);
  EXPECT_EQ(t.replay.size(), g::kBlackFirst.size());
  EXPECT_EQ(t.data.DurationGame(), SaverBoard::TimeSpan(7s));

  SavedGameLoad r = LoadStoredGame(*prefs, SaverBoard::Board);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_FALSE(r.data.BlackFirstMove);
  EXPECT_EQ(r.replay.size(), g::kEnPassant.size());

  // Removing the tournament game must leave the regular one in place.
  prefs->DeleteKey(SaverBoard::TournamentBoard);
  EXPECT_TRUE(prefs->HasKey("Boar 12d"));
}

}  // namespace

// Damaged saved games: whatever the stored text holds, loading restores the longest sound
// beginning of the game (or nothing when even the header is unreadable), says what was wrong
// and where in an error line, and keeps the original text under the backup key.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "saved_game_test_games.h"
#include "session/saved_game.h"
#include "session/saved_game_store.h"
#include "session/saver_board.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;
namespace g = saved_game_test;

// The 12 moves of two opposite castlings, with captures on neither side.
std::string ValidText(const std::vector<std::string>& moves = g::kShortAndLong) {
  // After the 12 half-moves it is white's turn again, so whiteTurnToMove() is passed on as true. A
  // list of odd length, such as the nine moves of kKnightPromotion, gives false.
  auto board = g::Play(moves);
  return WriteSavedGame(
      MakeSaveData(board->moves, 2, board->whiteTurnToMove(), {}, false, 1h + 2min + 3s));
}

// Builds damage that is still well-formed JSON: a sound text is parsed, one edit is made on the
// tree and the tree is written back. ordered_json keeps the members in the order the writer gave
// them, where plain json would sort them by name. Damage to the JSON syntax itself is made on the
// string instead, with MoveStart.
std::string Edited(const std::function<void(ordered_json&)>& edit,
                   const std::vector<std::string>& moves = g::kShortAndLong) {
  ordered_json json = ordered_json::parse(ValidText(moves));
  edit(json);
  return json.dump();
}

// The offset of the n-th move object (1-based) in a stored text.
size_t MoveStart(const std::string& text, int n) {
  // The search starts at pos + 1, so each round finds the next record and not the same one again.
  // Starting from 0 skips only the brace that opens the header. The text must hold at least n
  // moves: a failed find gives npos, and npos + 1 wraps to 0, which would begin again at the first
  // move.
  size_t pos = 0;
  for (int i = 0; i < n; ++i) pos = text.find("{\"KilledPiece\"", pos + 1);
  return pos;
}

// One damaged text and what loading it must give. The text is a function, so it is built inside
// the loop, where SCOPED_TRACE already names the case if building it fails.
struct BadCase {
  const char* name;
  std::function<std::string()> text;
  size_t restored;   // moves restored
  bool headerRead;   // false: nothing restored
  const char* says;  // words the error line holds
};

// Gives each test a real preferences file in a folder of its own and collects the error lines
// logged meanwhile, so a test can check both what was stored and what was reported.
class SavedGameBadData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    _dir = std::filesystem::temp_directory_path() /
           ("velmora-bad-saves-" + std::to_string(::getpid()));
    std::filesystem::create_directories(_dir);
    prefs = PrefsStore::Open(_dir / "prefs.sqlite3");
    LogOptions options;
    options.toStderr = false;
    InitLog(options);
    // Only error lines are kept, so lines of other levels do not disturb the check for exactly one
    // error. The lock orders the pushes should lines come from more than one thread.
    _listener = AddLogListener([this](const LogLine& line) {
      std::lock_guard<std::mutex> lock(_mutex);
      if (line.level == LogLevel::Error) errors.push_back(line.message);
    });
  }
  void TearDown() override {
    // The listener holds a pointer to this fixture, so it goes first. The store is closed before
    // its folder is deleted.
    _listener.Dispose();
    prefs.reset();
    std::filesystem::remove_all(_dir);
  }

  std::unique_ptr<PrefsStore> prefs;
  std::vector<std::string> errors;

 private:
  std::filesystem::path _dir;
  platform::Disposable _listener;
  std::mutex _mutex;
};

TEST_F(SavedGameBadData, RestoresTheSoundBeginningAndKeepsTheOriginal) {
  // Indices into Moves count from 0 while the messages count from 1, so Moves[4] is "move 5".
  // Squares count from a8 = 0 along the ranks: 20 = 4 + 8 * 2 is file e, rank 8 - 2 = 6, hence
  // "f1e6". A case may restore 0 moves with the header read; that leaves a stored game without
  // moves, whereas an unreadable header leaves no key at all.
  const BadCase cases[] = {
      {"malformed JSON inside move 4",
       [] {
         std::string t = ValidText();
         size_t at = MoveStart(t, 4);
         return t.substr(0, at) + "#" + t.substr(at);
       },
       3, true, "not well-formed JSON"},
      {"illegal move 5", [] { return Edited([](ordered_json& j) { j["Moves"][4]["to"] = 20; }); },
       4, true, "move 5 (f1e6) is not a legal move"},
      {"text cut inside move 7",
       [] {
         std::string t = ValidText();
         // The cut falls 40 characters into the record of move 7, so that move is lost whole and
         // the six before it remain.
         return t.substr(0, MoveStart(t, 7) + 40);
       },
       6, true, "cut short"},
      {"text cut in the header behind the moves",
       [] {
         std::string t = ValidText();
         // Keeps only the first four characters of the member name, quote included. The moves
         // stand before it in the text, so all 12 survive.
         return t.substr(0, t.find("\"MoveWhite\"") + 4);
       },
       12, true, "cut short"},
      {"square given as a name in move 2",
       [] { return Edited([](ordered_json& j) { j["Moves"][1]["from"] = "e7"; }); }, 1, true,
       "move 2: member from"},
      {"square out of range in move 3",
       [] { return Edited([](ordered_json& j) { j["Moves"][2]["to"] = 300; }); }, 2, true,
       "move 3: member to"},
      {"move 4 is no record", [] { return Edited([](ordered_json& j) { j["Moves"][3] = 5; }); }, 3,
       true, "move 4: it is not a move record"},
      {"castling without its rook squares",
       [] {
         // White's short castling takes the rook from h1 (63) to f1 (61). Both are cleared here,
         // because 0 alone is a real square: it is a8, where the rook of black's long castling
         // starts.
         return Edited([](ordered_json& j) {
           j["Moves"][6]["CastlingFrom"] = 0;
           j["Moves"][6]["CastlingTo"] = 0;
         });
       },
       6, true, "move 7 (e1g1) is a castling but holds no rook squares"},
      {"black's long castling with the wrong rook",
       [] { return Edited([](ordered_json& j) { j["Moves"][11]["CastlingFrom"] = 7; }); }, 11, true,
       "move 12 (e8c8) moves the rook from h8"},
      {"rook squares on a plain move",
       [] { return Edited([](ordered_json& j) { j["Moves"][0]["CastlingTo"] = 5; }); }, 0, true,
       "move 1 (e2e4) holds rook squares"},
      {"en-passant mark on a plain capture-less move",
       [] { return Edited([](ordered_json& j) { j["Moves"][2]["enPassant"] = true; }); }, 2, true,
       "move 3 (g1f3) is marked en passant"},
      {"promotion to a black knight by white",
       [] {
         // Codes are positive for white and negative for black, with 3 for the knight. The size is
         // right here and only the sign is wrong for a white pawn.
         return Edited([](ordered_json& j) { j["Moves"][8]["PromotedType"] = -3; },
                       g::kKnightPromotion);
       },
       8, true, "move 9 (b7a8) promotes to the code -3"},
      {"promotion to a king",
       [] {
         return Edited([](ordered_json& j) { j["Moves"][8]["PromotedType"] = 6; },
                       g::kKnightPromotion);
       },
       8, true, "promotes to the code 6"},
      {"promotion waiting for its piece",
       [] {
         return Edited(
             [](ordered_json& j) {
               // Both members have to change: no piece code, and the mark that the promotion was
               // carried out taken back.
               j["Moves"][8]["PromotedType"] = 0;
               j["Moves"][8]["queened"] = false;
             },
             g::kKnightPromotion);
       },
       8, true, "without a promotion piece"},
      {"promotion mark on a plain move",
       [] { return Edited([](ordered_json& j) { j["Moves"][0]["queened"] = true; }); }, 0, true,
       "move 1 (e2e4) is marked as a promotion"},
      {"playing time that is no time span",
       [] { return Edited([](ordered_json& j) { j["_durationGameString"] = "an hour"; }); }, 12,
       true, "playing time"},
      {"mode given as text", [] { return Edited([](ordered_json& j) { j["Mode"] = "2"; }); }, 0,
       false, "header is unreadable: member Mode"},
      {"unknown mode", [] { return Edited([](ordered_json& j) { j["Mode"] = 9; }); }, 0, false,
       "no game mode"},
      {"first move flag as a number",
       [] { return Edited([](ordered_json& j) { j["BlackFirstMove"] = 1; }); }, 0, false,
       "member BlackFirstMove"},
      {"moves not a list", [] { return Edited([](ordered_json& j) { j["Moves"] = "e2e4"; }); }, 0,
       false, "not a saved game"},
      {"not JSON at all", [] { return std::string("saved game"); }, 0, false,
       "not well-formed JSON"},
      {"empty text", [] { return std::string(); }, 0, false, "cut short"},
      {"a list instead of a record", [] { return std::string("[1,2,3]"); }, 0, false,
       "not a saved game"},
      {"cut before the first move", [] { return ValidText().substr(0, 20); }, 0, true, "cut short"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store and one listener. Without clearing both, the error line or backup
    // of the case before could pass for this one's.
    errors.clear();
    prefs->DeleteKey("Boar 12d.bad");
    std::string original = c.text();
    prefs->SetString(SaverBoard::Board, original);

    SavedGameLoad load = LoadStoredGame(*prefs, SaverBoard::Board);
    EXPECT_FALSE(load.ok());
    EXPECT_EQ(load.headerRead, c.headerRead);
    EXPECT_EQ(load.replay.size(), c.restored);
    EXPECT_NE(load.error.find(c.says), std::string::npos) << load.error;

    // An ASSERT, because the next lines read errors[0]. It has to be exactly one line, naming both
    // the fault and the backup key.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(load.error), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Boar 12d.bad"), std::string::npos) << errors[0];
    EXPECT_EQ(prefs->GetString("Boar 12d.bad"), original);

    // The key now holds what was restored, so the next load is clean; or it is gone.
    if (c.headerRead) {
      // The first load must have rewritten the key with the restored beginning. Reading it again
      // finds the same number of moves and no error, so the damage is reported once and not at
      // every start.
      SavedGameLoad again = LoadStoredGame(*prefs, SaverBoard::Board);
      EXPECT_TRUE(again.ok()) << again.error;
      EXPECT_EQ(again.replay.size(), c.restored);
    } else {
      EXPECT_FALSE(prefs->HasKey(SaverBoard::Board));
    }
  }
}

TEST_F(SavedGameBadData, CutTextStillKnowsWhoMovedFirst) {
  auto board = g::Play(g::kBlackFirst, true);
  std::string text = WriteSavedGame(MakeSaveData(board->moves, 2, false, {}, true, 0s));
  // ReadSavedGame works on the text alone, so no store or backup key takes part. The cut lies ten
  // characters into the fifth record.
  SavedGameLoad load = ReadSavedGame(text.substr(0, MoveStart(text, 5) + 10));
  // The four moves begin with black's b7b5, so they can be replayed only with black moving first.
  // The count therefore checks the first mover as well.
  EXPECT_EQ(load.replay.size(), 4u) << load.error;
  EXPECT_TRUE(load.data.BlackFirstMove);
}

TEST_F(SavedGameBadData, MovesAfterTheEndOfTheGameAreNotRestored) {
  // Fool's mate, then a white move that can no longer be made.
  auto board = g::Play({"f2f3", "e7e5", "g2g4", "d8h4"});
  auto data = MakeSaveData(board->moves, 2, true, {}, false, 0s);
  // 52 = 4 + 8 * 6 is e2 and 44 = 4 + 8 * 5 is e3. The pawn step looks ordinary, but it does not
  // block the queen's line from h4 over g3 and f2 to the king, so it is illegal after the mate.
  cgSimpleMove after(52, 44, 0);
  data.Moves.push_back(after);
  SavedGameLoad load = ReadSavedGame(WriteSavedGame(data));
  EXPECT_EQ(load.replay.size(), 4u);
  EXPECT_NE(load.error.find("move 5 (e2e3) is not a legal move"), std::string::npos) << load.error;
}

}  // namespace

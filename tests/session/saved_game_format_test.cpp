// The stored form of a saved game: member names and order, and the playing-time text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rules/cg_notation.h"
#include "saved_game_test_games.h"
#include "session/saved_game.h"
#include "session/saver_board.h"

namespace {

using namespace std::chrono_literals;
using saved_game_test::Play;
using TimeSpan = SaverBoard::TimeSpan;

// Lists the names in the order of the text. This needs ordered_json, as the plain json type sorts
// its members by name.
std::vector<std::string> KeysOf(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(SavedGameFormat, TimeSpanTextRoundTrips) {
  struct Case {
    TimeSpan span;
    const char* text;
  };
  // One count of TimeSpan is 100 nanoseconds, so TimeSpan(1) is written as .0000001 and 1500ms as
  // a fraction of 5000000. The fraction appears only when it is not zero and then has seven
  // digits; days appear only from 24 hours on, so 24h is 1.00:00:00.
  const Case cases[] = {
      {TimeSpan::zero(), "00:00:00"},      {1h + 2min + 3s, "01:02:03"},
      {23h + 59min + 59s, "23:59:59"},     {24h, "1.00:00:00"},
      {24h * 12 + 5h + 6s, "12.05:00:06"}, {1500ms, "00:00:01.5000000"},
      {TimeSpan(1), "00:00:00.0000001"},   {24h + 1s + TimeSpan(1234567), "1.00:00:01.1234567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSavedTimeSpan(c.span), c.text);
    auto parsed = ParseSavedTimeSpan(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    // Compared as raw counts, so a loss of a single 100-nanosecond unit would show.
    EXPECT_EQ(parsed->count(), c.span.count()) << c.text;
  }
  // Shorter units and fractions are read as the standard text allows.
  EXPECT_EQ(ParseSavedTimeSpan("1:02:03")->count(), TimeSpan(1h + 2min + 3s).count());
  // Fraction digits count from the left: .5 is half a second, not five of the smallest units.
  EXPECT_EQ(ParseSavedTimeSpan("00:00:00.5")->count(), TimeSpan(500ms).count());
}

TEST(SavedGameFormat, TimeSpanRejectsOtherText) {
  // Each text breaks one rule or more: units missing or past their range (hours end at 23, minutes
  // and seconds at 59), a fraction with no digits or with eight, trailing characters, a minus
  // sign, or too many days.
  for (const char* text :
       {"", "-", "abc", "01:02", "1.", "24:00:00", "00:60:00", "00:00:60", "00:00:00.",
        "00:00:00.12345678", "00:00:00 ", "1.2.03:04:05", "123456789.00:00:00", "-00:01:30",
        "99999999.00:00:00", "10000001.00:00:00"}) {
    EXPECT_FALSE(ParseSavedTimeSpan(text).has_value()) << '"' << text << '"';
  }
  SaverBoard::SaveData data;
  // Text that cannot be read counts as no playing time here, so a caller of DurationGame needs no
  // error path.
  data._durationGameString = "soon";
  EXPECT_EQ(data.DurationGame(), TimeSpan::zero());
}

TEST(SavedGameFormat, MembersInTheirOrder) {
  auto board = Play(saved_game_test::kShortAndLong);
  // The list {-1, 1} has to come out as TypesDeadFigures and the duration as _durationGameString.
  SaverBoard::SaveData data =
      MakeSaveData(board->moves, 2, board->whiteTurnToMove(), {-1, 1}, false, 1h + 2min + 3s);
  auto json = nlohmann::ordered_json::parse(WriteSavedGame(data));

  // StartFen is absent because this game began from the standard position.
  EXPECT_EQ(KeysOf(json),
            (std::vector<std::string>{"Moves", "Mode", "MoveWhite", "TypesDeadFigures",
                                      "FirstBoardMove", "BlackFirstMove", "_durationGameString"}));
  EXPECT_EQ(json["_durationGameString"], "01:02:03");
  EXPECT_EQ(json["TypesDeadFigures"], nlohmann::ordered_json::array({-1, 1}));
  ASSERT_EQ(json["Moves"].size(), saved_game_test::kShortAndLong.size());
  // Checked for every move, castlings and plain ones alike: members that do not apply are still
  // written, so all records have the same shape.
  for (const auto& move : json["Moves"]) {
    EXPECT_EQ(KeysOf(move), (std::vector<std::string>{
                                "KilledPiece", "CastlingPiece", "CastlingFrom", "CastlingTo",
                                "from", "to", "capturedType", "positionalVal", "val",
                                "bestResponse", "MovingPieceType", "PromotedType", "queened",
                                "enPassant", "attackingSquare", "numberMove", "fen", "castling"}));
  }
  // Black's long castling: the king e8-c8, the rook from a8 (square 0) to d8.
  const auto& blackLong = json["Moves"].back();
  EXPECT_EQ(blackLong["from"], 4);
  EXPECT_EQ(blackLong["to"], 2);
  EXPECT_EQ(blackLong["CastlingFrom"], 0);
  EXPECT_EQ(blackLong["CastlingTo"], 3);
  // Negative codes are black pieces; 6 is the king.
  EXPECT_EQ(blackLong["MovingPieceType"], -6);
}

// A game set up from a position of its own carries it, first, and is replayed from it; a
// standard game (either side first) writes none, and a start that does not read restores nothing.
TEST(SavedGameFormat, AGameFromAPositionKeepsItsStart) {
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40";
  auto board = cgBoard::FromFen(fen);
  ASSERT_TRUE(board);
  cgBoard& game = *board.value();
  for (const char* m : {"e8d7", "e2e4", "d7e6"})
    game.move(cgNotation::ParseCoordinateMove(game, m).value());
  SaverBoard::SaveData data = MakeSaveData(game.moves, 2, game.whiteTurnToMove(), {}, false, 0s);
  // Set separately, because MakeSaveData is given only the moves and not the board they started
  // from.
  data.StartFen = NonStandardStartFen(game, false);
  EXPECT_EQ(data.StartFen, fen);
  const std::string text = WriteSavedGame(data);
  EXPECT_EQ(KeysOf(nlohmann::ordered_json::parse(text)).front(), "StartFen");
  SavedGameLoad load = ReadSavedGame(text);
  ASSERT_TRUE(load.ok()) << load.error;
  EXPECT_EQ(load.data.StartFen, fen);
  ASSERT_EQ(load.replay.size(), 3u);
  // Black began this game, so after three moves it is White's turn.
  EXPECT_TRUE(load.data.MoveWhite);

  // The flag says that Black moved first. The standard position with Black to move needs no stored
  // start when the flag is set, but without the flag the same game counts as starting from a
  // position of its own.
  EXPECT_EQ(NonStandardStartFen(*Play(saved_game_test::kShortAndLong), false), "");
  EXPECT_EQ(NonStandardStartFen(*Play(saved_game_test::kBlackFirst, true), true), "");
  EXPECT_NE(NonStandardStartFen(*Play(saved_game_test::kBlackFirst, true), false), "");

  std::string bad = text;
  // StartFen comes first in the text, so the first match lies in it. A rank of 9k9 would be 19
  // squares wide, so the position does not read, and with no start there is nothing to replay the
  // moves from.
  bad.replace(bad.find("4k3"), 3, "9k9");
  load = ReadSavedGame(bad);
  EXPECT_FALSE(load.headerRead);
  EXPECT_TRUE(load.replay.empty());
  EXPECT_NE(load.error.find("start position"), std::string::npos) << load.error;
}

TEST(SavedGameFormat, OneMoveGameText) {
  SaverBoard::SaveData data;
  // From e2 (52) to e4 (36); the third value is stored as positionalVal.
  cgSimpleMove e4(52, 36, 12);
  e4.MovingPieceType = 1;
  e4.numberMove = 1;
  e4.fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/";
  e4.castling = "KQkq";
  data.Moves.push_back(e4);
  data.MoveWhite = false;
  // Compares the whole text, which also pins what the members not set above look like: null for
  // absent objects, 0 or false elsewhere, and 2 for the mode.
  EXPECT_EQ(WriteSavedGame(data),
            R"({"Moves":[{"KilledPiece":null,"CastlingPiece":null,"CastlingFrom":0,)"
            R"("CastlingTo":0,"from":52,"to":36,"capturedType":0,"positionalVal":12,"val":0,)"
            R"("bestResponse":null,"MovingPieceType":1,"PromotedType":0,"queened":false,)"
            R"("enPassant":false,"attackingSquare":0,"numberMove":1,)"
            R"("fen":"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/","castling":"KQkq"}],)"
            R"("Mode":2,"MoveWhite":false,"TypesDeadFigures":[],"FirstBoardMove":false,)"
            R"("BlackFirstMove":false,"_durationGameString":"00:00:00"})");
}

TEST(SavedGameFormat, PendingPromotionIsNotStored) {
  // The pawn reached a8 and the player has not chosen yet: the promoting move stays out.
  auto board = Play({"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"});
  cgMovePtr promoting;
  for (const cgMovePtr& m : board->findStrictLegalMoves(true)) {
    // Square 9 is b7 and 0 is a8, the capture that brings the pawn to the last rank.
    if (m->from == 9 && m->to == 0) promoting = m;
  }
  ASSERT_TRUE(promoting);
  // No promotion piece is set, which leaves the move in the state of a choice still to be made.
  promoting->MovingPieceType = 1;
  board->move(promoting);

  SaverBoard::SaveData data =
      MakeSaveData(board->moves, 2, board->whiteTurnToMove(), {}, false, TimeSpan::zero());
  EXPECT_EQ(data.Moves.size(), board->moves.size() - 1);
  // The last stored move is Black's b8c6, so White is to move again and can repeat the promotion
  // after loading.
  EXPECT_TRUE(data.MoveWhite);
  SavedGameLoad load = ReadSavedGame(WriteSavedGame(data));
  EXPECT_TRUE(load.ok()) << load.error;
  EXPECT_EQ(load.replay.size(), board->moves.size() - 1);
}

}  // namespace

namespace {

// The sample games (also the fuzzer's seeds) are stored games in today's form.
TEST(SavedGameFormat, SampleGamesReadInFull) {
  namespace fs = std::filesystem;
  // Counted so that an empty directory fails the test instead of passing with nothing checked.
  int samples = 0;
  for (const auto& entry :
       fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "tests/data/saved_games")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SavedGameLoad load = ReadSavedGame(text);
    EXPECT_TRUE(load.ok()) << load.error;
    // A game may load without error only if every move found in the text was also replayed.
    EXPECT_EQ(load.replay.size(), load.storedMoves);
    // The one sample whose end is known: 33 moves, the last of them White's, leading to checkmate.
    if (entry.path().stem() == "mate_with_long_castling") {
      auto board = saved_game_test::Replay(load.replay, false);
      EXPECT_EQ(load.replay.size(), 33u);
      EXPECT_TRUE(board->IsCheckmate());
    }
    ++samples;
  }
  EXPECT_GT(samples, 0);
}

}  // namespace

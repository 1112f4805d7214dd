// Play without a mouse on the composition root: the square cursor alone plays a whole game,
// typed moves reach the board as drags do (promotion included), and moves are spoken.
#include "app/keyboard_play.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/play_actions.h"
#include "app/script_runner.h"
#include "app/ui/screens/move_list_panel.h"
#include "game_root_fixture.h"
#include "session/player_toggles.h"

namespace {

class KeyboardPlayTest : public GameRootTest {
 protected:
  void StartPvp(const std::string& colour = "white") {
    std::ostringstream out;
    ScriptRunner runner(*root, nullptr, out);
    auto parsed = ScriptRunner::Parse("new-game " + colour + " pvp\n");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(runner.Run(*parsed), 0) << out.str();
  }
  // Walks the cursor to `square` with arrow presses only, from the player's side of the board.
  void WalkTo(KeyboardPlay& keys, int square) {
    const bool black = root->Session().View().bottom == PieceColor::Black;
    using A = SquareCursor::Arrow;
    for (int guard = 0; keys.Cursor().Square() != square && guard < 20; ++guard) {
      const int row = keys.Cursor().Square() / 8, col = keys.Cursor().Square() % 8;
      A a = row > square / 8   ? (black ? A::Down : A::Up)
            : row < square / 8 ? (black ? A::Up : A::Down)
            : col > square % 8 ? (black ? A::Right : A::Left)
                               : (black ? A::Left : A::Right);
      keys.MoveCursor(a);
    }
    ASSERT_EQ(keys.Cursor().Square(), square);
  }
  void CursorMove(KeyboardPlay& keys, const char* uci) {
    auto square = [](const char* s) { return ('8' - s[1]) * 8 + (s[0] - 'a'); };
    WalkTo(keys, square(uci));
    keys.ActivateCursor();
    WalkTo(keys, square(uci + 2));
    const int before = root->Board().MovesMade();
    keys.ActivateCursor();
    for (int i = 0; i < 5; ++i) root->Loop().Step();
    ASSERT_EQ(root->Board().MovesMade(), before + 1) << uci << ": " << keys.Field().Message();
  }
};

class KeyboardPlayColours : public KeyboardPlayTest,
                            public ::testing::WithParamInterface<const char*> {};

// Whichever side is at the bottom, the game and its result are spoken as played.
TEST_P(KeyboardPlayColours, TheSquareCursorAlonePlaysAWholeGame) {
  StartPvp(GetParam());
  KeyboardPlay keys(*root);
  keys.UseSpeech(SpeechService::Recording());
  toggles::Set(root->Platform().Prefs(), toggles::kSpeakMoves, true);
  for (const char* m : {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"}) {
    CursorMove(keys, m);
    keys.Update();
  }
  EXPECT_EQ(play::CurrentResult(*root).reason, "checkmate");
  keys.Update();
  EXPECT_EQ(keys.LastSpoken(), "White wins by checkmate");
  keys.SpeakLastMove();
  EXPECT_EQ(keys.LastSpoken(), "Last move: Queen takes f7, checkmate");
}

INSTANTIATE_TEST_SUITE_P(BothColours, KeyboardPlayColours, ::testing::Values("white", "black"));

// Space on the board does what a press of the mouse does: the piece rises and its legal
// targets light up; Space on its square again, Escape, or a refused target put it back down.
TEST_F(KeyboardPlayTest, APieceHeldFromTheKeyboardRisesAndShowsItsTargets) {
  StartPvp();
  KeyboardPlay keys(*root);
  cgChessBoardScript& board = root->Board();
  // The script that set the game up has ended the loop's run: the tweens are ticked by hand.
  auto settle = [this] {
    for (int i = 0; i < 40; ++i) root->Loop().GetTweens().Tick(0.02f, 0.02f);
  };
  auto height = [&board](const char* square) {
    return board._getPieceOn(square)->Owner().Position().y -
           board._getSquareOnName(square)->Owner().Position().y;
  };
  auto lit = [&board](const char* square) {
    const cgSquareScript* s = board._getSquareOnName(square);
    return s->CurrentColor() == s->legalMoveToColor;
  };
  struct Row {
    const char* put;  // how the piece is put back
    std::vector<std::string> keysAfter;
  };
  const Row rows[] = {
      {"Space on its own square", {"Space"}},
      {"Escape", {"Escape"}},
      {"a refused target", {"Up", "Up", "Up", "Space"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.put);
    WalkTo(keys, 52);  // e2
    keys.Key("Space");
    settle();
    EXPECT_EQ(keys.Lifted(), std::optional<int>(52));
    EXPECT_GT(height("e2"), 0.1f);
    EXPECT_TRUE(lit("e3"));
    EXPECT_TRUE(lit("e4"));
    EXPECT_FALSE(lit("e5"));
    EXPECT_FALSE(lit("d3"));
    for (const std::string& k : row.keysAfter) keys.Key(k);
    settle();
    EXPECT_EQ(keys.Lifted(), std::nullopt);
    EXPECT_FLOAT_EQ(height("e2"), 0.0f);
    EXPECT_FALSE(lit("e3"));
    EXPECT_EQ(board.HeldPiece(), nullptr);
    EXPECT_EQ(board.MovesMade(), 0);
    keys.Key("Escape");  // the refusal's message
  }
  // A target taken: the piece glides from where it hung down onto it.
  WalkTo(keys, 52);
  keys.Key("Space");
  WalkTo(keys, 36);  // e4
  keys.Key("Space");
  settle();
  EXPECT_EQ(board.MovesMade(), 1);
  EXPECT_FLOAT_EQ(height("e4"), 0.0f);
}

TEST_F(KeyboardPlayTest, TypedMovesGoTheDragWayAndRefusalsPlayNothing) {
  StartPvp();
  KeyboardPlay keys(*root);
  auto type = [&](const std::string& text) {
    keys.Field().Clear();
    for (char c : text) keys.Field().Type(c);
    const bool played = keys.SubmitTyped();
    for (int i = 0; i < 5; ++i) root->Loop().Step();
    return played;
  };
  EXPECT_TRUE(type("e4"));
  EXPECT_FALSE(type("e4"));  // black to move: no black pawn reaches e4
  EXPECT_NE(keys.Field().Message().find("Not legal here"), std::string::npos);
  EXPECT_EQ(keys.Field().Text(), "e4");  // kept for correcting
  EXPECT_TRUE(type("Nc6"));
  EXPECT_FALSE(type("Kxe8"));
  EXPECT_EQ(root->Board().MovesMade(), 2);
  EXPECT_TRUE(type("e4e5"));
  EXPECT_TRUE(type("d5"));
  EXPECT_TRUE(type("exd6"));  // en passant, by SAN
  EXPECT_EQ(root->Board().AbstractBoard().At(27), 0) << "the passed pawn is taken";
}

TEST_F(KeyboardPlayTest, APromotionTypedWithItsPieceNeedsNoPopup) {
  std::ostringstream out;
  ScriptRunner runner(*root, nullptr, out);
  // Brings a white pawn to a6 with a black bishop on b7 to take, which puts it one capture away
  // from promoting on a8.
  auto parsed = ScriptRunner::Parse(
      "new-game white pvp\nmove a2a4\nmove b7b5\nmove a4b5\nmove a7a6\nmove b5a6\nmove c8b7\n");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(runner.Run(*parsed), 0) << out.str();
  KeyboardPlay keys(*root);
  for (char c : std::string("axb7")) keys.Field().Type(c);
  EXPECT_TRUE(keys.SubmitTyped()) << keys.Field().Message();
  keys.Field().Clear();
  for (int i = 0; i < 5; ++i) root->Loop().Step();
  // A black reply that leaves the rook on a8, so that bxa8 is still a capture.
  for (char c : std::string("Nf6")) keys.Field().Type(c);
  EXPECT_TRUE(keys.SubmitTyped()) << keys.Field().Message();
  for (int i = 0; i < 5; ++i) root->Loop().Step();
  keys.Field().Clear();
  for (char c : std::string("bxa8=N")) keys.Field().Type(c);
  EXPECT_TRUE(keys.SubmitTyped()) << keys.Field().Message();
  for (int i = 0; i < 5; ++i) root->Loop().Step();
  EXPECT_FALSE(root->Promotion().IsOpen());
  EXPECT_EQ(root->Board().AbstractBoard().At(0), 3) << "a white knight on a8";
}

// A player on black sees the abstract game mirrored from black's side: typed moves, spoken
// moves, the move list and the cursor's arrows all speak of the game on the screen.
TEST_F(KeyboardPlayTest, AGameAsBlackIsTypedSpokenListedAndWalkedAsSeen) {
  std::ostringstream out;
  ScriptRunner runner(*root, nullptr, out);
  auto parsed = ScriptRunner::Parse("new-game black pvp\n");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(runner.Run(*parsed), 0) << out.str();
  ASSERT_EQ(root->Session().View().bottom, PieceColor::Black);
  KeyboardPlay keys(*root);
  keys.UseSpeech(SpeechService::Recording());
  toggles::Set(root->Platform().Prefs(), toggles::kSpeakMoves, true);
  const struct {
    const char* typed;
    const char* spoken;
  } moves[] = {{"e4", "Pawn e4"},           {"e5", "Pawn e5"},         {"Nf3", "Knight f3"},
               {"Nc6", "Knight c6"},        {"Bb5", "Bishop b5"},      {"Nf6", "Knight f6"},
               {"Bxc6", "Bishop takes c6"}, {"dxc6", "Pawn takes c6"}, {"O-O", "Castles kingside"}};
  for (const auto& m : moves) {
    keys.Field().Clear();
    for (char c : std::string(m.typed)) keys.Field().Type(c);
    ASSERT_TRUE(keys.SubmitTyped()) << m.typed << ": " << keys.Field().Message();
    for (int i = 0; i < 5; ++i) root->Loop().Step();
    keys.Update();
    EXPECT_EQ(keys.LastSpoken(), m.spoken) << m.typed;
  }
  keys.SpeakPieces(PieceType::WhiteKnight);
  EXPECT_EQ(keys.LastSpoken(), "White knights: f3, b1. Black knights: f6");
  const ui::MoveListRows list = ui::BuildMoveList(root->Session(), &root->Review());
  EXPECT_EQ(list.rows, (std::vector<std::string>{"1. e4 e5", "2. Nf3 Nc6", "3. Bb5 Nf6",
                                                 "4. Bxc6 dxc6", "5. O-O"}));

  // Black to move, the player at the bottom seeing the board from black's side: the cursor
  // starts on e7; Up goes away from the player (to e6) and Right toward the a-file (to d6).
  auto shown = [&] { return NameOfSquare(keys.Cursor().Square()); };
  using A = SquareCursor::Arrow;
  keys.MoveCursor(A::Up);  // the first press shows the cursor
  EXPECT_EQ(shown(), "e7");
  const struct {
    A arrow;
    const char* square;
  } walk[] = {{A::Up, "e6"}, {A::Right, "d6"}, {A::Down, "d7"}, {A::Left, "e7"}, {A::Right, "d7"}};
  for (const auto& w : walk) {
    keys.MoveCursor(w.arrow);
    EXPECT_EQ(shown(), w.square);
  }
  keys.MoveCursor(A::Right);
  keys.MoveCursor(A::Right);
  ASSERT_EQ(shown(), "b7");
  keys.ActivateCursor();  // picks up the b-pawn
  ASSERT_TRUE(keys.Cursor().Held());
  for (int i = 0; i < 4; ++i) keys.MoveCursor(A::Up);
  ASSERT_EQ(shown(), "b3");
  keys.ActivateCursor();
  EXPECT_EQ(keys.Field().Message(), "Not legal here: b7b3") << "named as on the screen";
  ASSERT_FALSE(keys.Cursor().Held());
  for (int i = 0; i < 4; ++i) keys.MoveCursor(A::Down);
  keys.ActivateCursor();
  for (int i = 0; i < 3; ++i) keys.MoveCursor(A::Up);
  ASSERT_EQ(shown(), "b4");
  keys.MoveCursor(A::Down);
  keys.ActivateCursor();
  for (int i = 0; i < 5; ++i) root->Loop().Step();
  EXPECT_EQ(ui::BuildMoveList(root->Session(), &root->Review()).rows.back(), "5. O-O b5");
}

TEST_F(KeyboardPlayTest, TakeBacksFollowTheirToggle) {
  StartPvp();
  Play("e2e4");
  toggles::Set(root->Platform().Prefs(), toggles::kAllowTakeBacks, false);
  EXPECT_FALSE(play::TakeBackAvailable(*root));
  EXPECT_FALSE(play::TakeBack(*root));
  toggles::Set(root->Platform().Prefs(), toggles::kAllowTakeBacks, true);
  EXPECT_EQ(root->Board().MovesMade(), 1);
}

}  // namespace

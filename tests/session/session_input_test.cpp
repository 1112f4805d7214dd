// Board input through real pointer events: drags, taps, a second finger, the highlights and the
// rows of captured pieces.
#include <gtest/gtest.h>

#include "session/disable_figures.h"
#include "session_harness.h"

namespace {

using session_test::SessionHarness;
using session_test::Sq;

// Compared for exact equality, so a change to the highlight colour has to be made here as well.
const platform::Vec4 kMagenta{1, 0, 1, 1};

TEST(SessionInput, ShortReleaseKeepsThePiecePickedUpAndATapOnATargetMovesIt) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  h.Tap("g1");
  EXPECT_EQ(h.board->MovesMade(), 0);
  ASSERT_NE(h.board->HeldPiece(), nullptr);
  // From the starting position the g1 knight has just two targets, f3 and h3, because e2 holds its
  // own pawn.
  EXPECT_EQ(h.board->_getSquareOnName("f3")->CurrentColor(), kMagenta);
  EXPECT_EQ(h.board->_getSquareOnName("h3")->CurrentColor(), kMagenta);
  EXPECT_EQ(h.board->_getSquareOnName("g1")->CurrentColor(), kMagenta) << "its own square too";
  h.Tap("f3");
  EXPECT_EQ(h.board->MovesMade(), 1);
  // Piece codes are positive for white and negative for black; 3 is the knight.
  EXPECT_EQ(h.board->AbstractBoard().At(Sq("f3")), 3);
}

TEST(SessionInput, PickingUpAnotherOwnPieceSwitchesAndTappingAnEnemyPieceCaptures) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  for (const char* m : {"e2e4", "d7d5"}) h.Play(m);
  h.Run(0.5);
  h.Tap("g1");
  // The knight on g1 cannot reach e4, so this tap can only mean a change of piece, and it must not
  // count as a move.
  h.Tap("e4");  // own pawn: picked up instead
  ASSERT_NE(h.board->HeldPiece(), nullptr);
  EXPECT_EQ(h.board->HeldPiece()->Code(), 1);
  EXPECT_EQ(h.board->_getSquareOnName("d5")->CurrentColor(), kMagenta);
  h.Tap("d5");  // the enemy pawn
  // Two prepared moves plus the capture make three; switching from the knight to the pawn added
  // nothing.
  EXPECT_EQ(h.board->MovesMade(), 3);
  EXPECT_EQ(h.board->AbstractBoard().At(Sq("d5")), 1);
  EXPECT_EQ(h.board->DeadPieces().size(), 1u);
}

TEST(SessionInput, TargetsAreNotColouredWithHintMovesOff) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  h.board->SetHintMoves(false);
  h.Tap("g1");
  // Only the difference from the highlight is checked, so the board's ordinary square colours can
  // change without breaking this test. The origin square stays highlighted even with hints off.
  EXPECT_NE(h.board->_getSquareOnName("f3")->CurrentColor(), kMagenta);
  EXPECT_EQ(h.board->_getSquareOnName("g1")->CurrentColor(), kMagenta);
}

TEST(SessionInput, DragOutsideTheBoardHoldsThePieceAtItsLastPointInside) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  const platform::Vec2 a = h.ScreenOf(Sq("h2"), 0.35f);
  const platform::Vec2 inside = h.ScreenOf(Sq("h3"), 0.0f);
  h.input.Press(a);
  h.Frames(1);
  // The pointer rests on h3 for a frame before it jumps away. That makes h3 the last point inside
  // the board, which the held position and the final move both depend on.
  h.input.MoveTo(inside);
  h.Frames(1);
  h.input.MoveTo(inside + platform::Vec2(400, 0));  // far right of the board
  h.Frames(1);
  cgChessPieceScript* pawn = h.board->HeldPiece();
  ASSERT_NE(pawn, nullptr);
  EXPECT_LT(pawn->Owner().Position().x, 4.0f);
  // The release happens at the outside point, so a move to h3 can only come from where the piece
  // stands, not from where the pointer is.
  h.input.Release(inside + platform::Vec2(400, 0));
  h.Frames(1);
  EXPECT_EQ(h.board->MovesMade(), 1) << "the release takes the square nearest the piece";
  EXPECT_EQ(h.board->AbstractBoard().At(Sq("h3")), 1);
}

TEST(SessionInput, SecondFingerDuringADragReturnsThePiece) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  const platform::Vec2 a = h.ScreenOf(Sq("e2"), 0.35f);
  const platform::Vec2 b = h.ScreenOf(Sq("e4"), 0.0f);
  h.input.TouchDown(1, a);
  h.Frames(1);
  h.input.TouchMove(1, (a + b) * 0.5f);
  h.Frames(1);
  // The second finger lands in the same step in which the first reaches e4, a legal target. The
  // cancel must win over the drag.
  h.input.TouchDown(2, {10, 10});
  h.input.TouchMove(1, b);
  h.Frames(2);
  EXPECT_EQ(h.board->HeldPiece(), nullptr);
  h.input.TouchUp(2, {10, 10});
  // Finger 1 lifts over e4 after the piece has already been given back, so this release must not
  // play e2e4.
  h.input.TouchUp(1, b);
  h.Run(0.5);
  EXPECT_EQ(h.board->MovesMade(), 0);
  cgChessPieceScript* pawn = h.board->_getPieceOn("e2");
  ASSERT_NE(pawn, nullptr);
  // The abstract board alone would not show a pawn left hanging between squares, so the scene
  // object is compared with its square too.
  EXPECT_NEAR(pawn->Owner().Position().z, pawn->Square()->Owner().Position().z, 1e-4);
}

TEST(SessionInput, PausedBoardAndTheEnginesTurnRefuseInput) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  h.board->Pause();
  h.Drag("e2", "e4");
  EXPECT_EQ(h.board->MovesMade(), 0);
  h.board->Unpause();
  h.board->SetMode(BoardMode::EngineVsPlayer);  // white is the engine's
  // The board is no longer paused and the same legal move is tried, so only the mode can be the
  // reason for the refusal.
  h.Drag("e2", "e4");
  EXPECT_EQ(h.board->MovesMade(), 0);
}

TEST(SessionCapturedPieces, SixToARowThenTheNextRow) {
  // The index counts from zero and six pieces fill a row: 0 to 5 give row 0, 6 to 11 give row 1,
  // and 12 starts row 2.
  EXPECT_EQ(cgChessBoardScript::NumberRow(0), 0);
  EXPECT_EQ(cgChessBoardScript::NumberRow(5), 0);
  EXPECT_EQ(cgChessBoardScript::NumberRow(6), 1);
  EXPECT_EQ(cgChessBoardScript::NumberRow(11), 1);
  EXPECT_EQ(cgChessBoardScript::NumberRow(12), 2);
  // Seven black pawns taken without effect: they stand in their rows at once, most valuable
  // first, the seventh in the second row.
  SessionHarness h(false);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "4k3/pppppppp/8/8/8/8/8/R3K3 w - - 0 1");
  std::vector<cgChessPieceScript*> pawns;
  // Pieces are looked up by square, so all the pointers are collected before the first pawn is
  // taken off the board.
  for (const char* sq : {"a7", "b7", "c7", "d7", "e7", "f7", "g7"})
    pawns.push_back(h.board->_getPieceOn(sq));
  for (cgChessPieceScript* p : pawns) h.board->_setDeadPiece(p, false);
  const platform::Vec3 base = h.board->BlackCapturedRow();
  // x selects the row and z the place within it: the second pawn stands at z - 1, while the
  // seventh moves to x + 1 and starts again at the base z. Pawns are of equal value, so these
  // checks also need ties to keep the order of capture.
  EXPECT_FLOAT_EQ(pawns[0]->Owner().Position().x, base.x);
  EXPECT_FLOAT_EQ(pawns[5]->Owner().Position().x, base.x);
  EXPECT_FLOAT_EQ(pawns[6]->Owner().Position().x, base.x + 1) << "second row";
  EXPECT_FLOAT_EQ(pawns[6]->Owner().Position().z, base.z + 0);
  EXPECT_FLOAT_EQ(pawns[1]->Owner().Position().z, base.z - 1);
}

TEST(SessionCapturedPieces, MoreValuableFirst) {
  std::vector<float> values;
  // The results follow the order of this list, not the order of value. Sorted for display they
  // give queen 5, rook 4.5, bishop 4, knight 3, pawn 1. All of these are exact as floats, so
  // comparing the vectors with == is sound.
  for (int kind : {kPawn, kRook, kKnight, kBishop, kQueen})
    values.push_back(cgChessPieceScript::Value(MakePiece(kind, false)));
  EXPECT_EQ(values, (std::vector<float>{1, 4.5f, 3, 4, 5}));
}

}  // namespace

namespace {

TEST(SessionDisableFigures, HoldingTheOverlayBlocksPiecesAndTheReleaseRestoresTheColour) {
  session_test::SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  // An overlay plane above the board, nearer the camera than any piece.
  auto& overlay = h.scene.CreateObject("RotatePanel");
  overlay.SetPosition({0, 3, 0});
  auto& box = overlay.AddComponent<platform::BoxCollider>();
  box.size = {3, 0.1f, 3};
  auto& control = overlay.AddComponent<DisableFigures>();
  // The control acts on the board through this pointer, so it is set before the first touch
  // arrives.
  control._board = h.board.get();
  const platform::Vec2 centre = h.ScreenOf(session_test::Sq("e4"), 3.0f);
  h.input.TouchDown(1, centre);
  h.Frames(1);
  // Holding the control takes the player's colour away; with None there is no side whose pieces
  // may be picked up.
  EXPECT_EQ(h.board->PieceColor_(), PieceColor::None);
  h.Drag("a2", "a3");  // a second finger's try is refused while the control is held
  EXPECT_EQ(h.board->MovesMade(), 0);
  h.input.TouchUp(1, centre);
  h.Frames(1);
  EXPECT_EQ(h.board->PieceColor_(), PieceColor::White);
  // The same drag now succeeds, which shows that the earlier one failed because of the hold and
  // not because the move was illegal.
  h.Drag("a2", "a3");
  EXPECT_EQ(h.board->MovesMade(), 1);
}

}  // namespace

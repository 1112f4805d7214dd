// Take-back during play and the review of a finished game, and the promotion popup.
#include <gtest/gtest.h>

#include <functional>

#include "session_harness.h"

namespace {

using session_test::SessionHarness;
using session_test::Sq;

// Only the piece placement, with a slash after the last rank as well, as Placement() writes it; a
// FEN has no slash there.
const std::string kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/";

TEST(SessionUndo, AfterTheEnginesReplyBothMovesAndTheirCapturesComeBack) {
  SessionHarness h;
  // The scripted engine answers each request with this move. The black pawn starts on d5 so that
  // the reply can capture on e4 straight away.
  h.engineLines->pick = [](const std::string&) { return "d5e4"; };
  h.NewGameFromFen(BoardMode::PlayerVsEngine,
                   "rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const std::string before = h.Placement();
  h.Drag("e2", "e4");
  ASSERT_TRUE(h.WaitEngine());
  EXPECT_EQ(h.board->DeadPieces().size(), 1u);
  // White is to move again after the reply, so one take-back has to remove two half-moves: the
  // engine's capture and the player's e2e4.
  h.menu.RevertLastMove();
  h.Run(0.5);
  EXPECT_EQ(h.Placement(), before);
  EXPECT_EQ(h.board->MovesMade(), 0);
  EXPECT_TRUE(h.board->WhiteTurnToMove());
  EXPECT_EQ(h.board->PieceColor_(), PieceColor::White);
  EXPECT_TRUE(h.board->DeadPieces().empty());
  // The captured pawn must move from the dead list back to the live one, not merely reappear on
  // its square.
  EXPECT_EQ(h.board->LivePieces().size(), 32u);
  cgChessPieceScript* pawn = h.board->_getPieceOn("e2");
  ASSERT_NE(pawn, nullptr);
  EXPECT_NEAR(pawn->Owner().Position().z, pawn->Square()->Owner().Position().z, 1e-4);
  h.Drag("d2", "d4");
  EXPECT_EQ(h.board->MovesMade(), 1) << "the player moves again";
}

TEST(SessionUndo, WhileTheEngineThinksOnlyThePlayersMoveGoesAndTheReplyIsNotPlayed) {
  SessionHarness h;
  // No usable reply arrives, so it is still black's turn when the move is taken back.
  h.engineLines->pick = [](const std::string&) { return std::string(); };
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  h.Drag("e2", "e4");
  h.menu.RevertLastMove();  // black to move: one half-move
  EXPECT_EQ(h.Placement(), kStart);
  // The reply is delivered only after the take-back, when the position it belongs to is gone. The
  // long run that follows gives it time to be played if it were still accepted.
  h.engineLines->Hold("e7e5");
  h.engineLines->Release();
  h.Run(6);
  EXPECT_EQ(h.board->MovesMade(), 0);
  EXPECT_EQ(h.Placement(), kStart);
}

TEST(SessionUndo, EnPassantAndPromotionAreTakenBackExactly) {
  SessionHarness h(false);
  // The black pawn on d4 stands ready to take en passant after e2e4, and the white pawn on b7 is
  // one step from promoting, so one position serves both cases.
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "4k3/1P6/8/8/3p4/8/4P3/4K3 w - - 0 1");
  h.Play("e2e4");
  h.Play("d4e3");
  EXPECT_EQ(h.board->_getPieceOn("e4"), nullptr);
  // LogicRevertMove takes back a single half-move, so the en passant capture and the e2e4 before
  // it need one call each.
  h.menu.LogicRevertMove();
  cgChessPieceScript* white = h.board->_getPieceOn("e4");
  // The pawn was captured on e4 although the capturing pawn landed on e3. A take-back that
  // restored it to the landing square would fail here.
  ASSERT_NE(white, nullptr) << "the captured pawn is back on its own square";
  EXPECT_EQ(white->Code(), 1);
  EXPECT_EQ(h.board->_getPieceOn("e3"), nullptr);
  EXPECT_NE(h.board->_getPieceOn("d4"), nullptr);
  h.menu.LogicRevertMove();
  h.Play("b7b8q");
  EXPECT_EQ(h.board->AbstractBoard().At(Sq("b8")), 5);
  h.menu.LogicRevertMove();
  cgChessPieceScript* pawn = h.board->_getPieceOn("b7");
  ASSERT_NE(pawn, nullptr);
  EXPECT_EQ(pawn->Code(), 1);
  // Promotion changes the scene object's name as well as the piece code, so both have to return to
  // the pawn's.
  EXPECT_EQ(pawn->Owner().Name(), "WhitePawn");
  EXPECT_EQ(h.Placement(), "4k3/1P6/8/8/3p4/8/4P3/4K3/");
}

TEST(SessionUndo, PlayerOnBlackTakingBackTheEnginesFirstMoveLetsItMoveAgain) {
  SessionHarness h;
  h.engineLines->pick = [](const std::string&) { return "e2e4"; };
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::Black);
  ASSERT_TRUE(h.WaitEngine());
  ASSERT_EQ(h.engineLines->Requests(), 1u);
  // Only the engine's opening move exists, so a single half-move goes and it is the engine's turn
  // again. Unless it is asked once more, nobody would move.
  h.menu.RevertLastMove();
  EXPECT_EQ(h.Placement(), kStart);
  EXPECT_EQ(h.engineLines->Requests(), 2u) << "asked again at once";
  ASSERT_TRUE(h.WaitEngine());
  EXPECT_EQ(h.board->MovesMade(), 1);
}

TEST(SessionReview, PreviousThenNextRestoresEveryPositionWithCapturesAndCastlings) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  const char* game[] = {"e2e4", "d7d5", "e4d5", "d8d5", "g1f3", "c8g4",
                        "f1e2", "b8c6", "e1g1", "e8c8", "d2d4", "d5d4"};
  // positions[i] is the placement after i half-moves, with the start at index 0, so twelve moves
  // give thirteen entries.
  std::vector<std::string> positions = {h.Placement()};
  for (const char* m : game) {
    ASSERT_TRUE(h.Play(m)) << m;
    positions.push_back(h.Placement());
  }
  // The review works on a finished game, so the game is ended first.
  h.board->Loose();
  h.board->ReviewGame();
  h.review->Fire({});
  EXPECT_TRUE(h.review->PreviousEnabled());
  EXPECT_FALSE(h.review->NextEnabled());
  // Undoing the move at index i must show positions[i], the placement before that move. The first
  // pass undoes index 11, d5d4, and expects positions[11].
  for (int i = static_cast<int>(std::size(game)) - 1; i >= 0; --i) {
    h.review->UndoMove();
    EXPECT_EQ(h.Placement(), positions[static_cast<std::size_t>(i)]) << "back to ply " << i;
  }
  EXPECT_FALSE(h.review->PreviousEnabled());
  EXPECT_EQ(h.board->LivePieces().size(), 32u);
  for (std::size_t i = 1; i <= std::size(game); ++i) {
    h.review->NextMove();
    EXPECT_EQ(h.Placement(), positions[i]) << "forward to ply " << i;
  }
  EXPECT_FALSE(h.review->NextEnabled());
  // The captures are e4d5, d8d5 and d5d4. Stepping back and forward must not leave any of them
  // counted twice.
  EXPECT_EQ(h.board->DeadPieces().size(), 3u);
  EXPECT_NE(h.board->_getPieceOn("f1"), nullptr) << "the castled rook is back on f1";
  EXPECT_NE(h.board->_getPieceOn("d8"), nullptr);
}

// The squares showing the last-move colour, as "from to" of the move they mark.
std::string Marked(SessionHarness& h) {
  std::string out;
  // The result follows the order of getSquares, not the direction of the move: g1f3 reads "f3 g1"
  // because the third rank comes before the first.
  for (cgSquareScript* square : h.board->getSquares())
    if (square->CurrentColor() == square->recentMoveColor)
      out += (out.empty() ? "" : " ") + square->uniqueName;
  return out;
}

TEST(SessionMarks, TakeBackAndReviewStepsMarkTheMoveThatLedToThePositionShown) {
  struct Case {
    const char* step;
    std::function<void(SessionHarness&)> run;
    // The squares of the record's last move, in board order (a8 first); empty at the start.
    const char* marked;
  };
  // The steps share one board and build on each other, so their order matters. After e2e4, g8f6,
  // g1f3 the take-back leaves g8f6 as the last move, one review step back leaves e2e4, the next
  // leaves none, and the step forward marks e2e4 again.
  const Case cases[] = {
      {"take back", [](SessionHarness& h) { h.menu.LogicRevertMove(); }, "g8 f6"},
      {"review back", [](SessionHarness& h) { h.review->UndoMove(); }, "e4 e2"},
      {"review back to the start", [](SessionHarness& h) { h.review->UndoMove(); }, ""},
      {"review forward", [](SessionHarness& h) { h.review->NextMove(); }, "e4 e2"},
  };
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  for (const char* m : {"e2e4", "g8f6", "g1f3"}) ASSERT_TRUE(h.Play(m)) << m;
  ASSERT_EQ(Marked(h), "f3 g1");
  for (const Case& c : cases) {
    // Review is entered once, just before the first review step. The name is compared in full, so
    // "review back to the start" does not enter it again, and renaming the step would leave the
    // review unopened.
    if (std::string(c.step) == "review back") {
      h.board->Loose();
      h.board->ReviewGame();
      h.review->Fire({});
    }
    c.run(h);
    EXPECT_EQ(Marked(h), c.marked) << c.step;
  }
}

TEST(SessionPromotion, KnightChoiceReachesTheBoardTheRecordAndThePiece) {
  SessionHarness h(false);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  h.Drag("b7", "b8");
  ASSERT_TRUE(h.promotion->IsOpen());
  EXPECT_EQ(h.board->AbstractBoard().At(Sq("b8")), 1) << "still a pawn while the popup waits";
  // The choice has to reach three places, all checked below: the abstract board, the move record
  // and the scene object. The queen press that follows finds the choice already made and must
  // change none of them.
  h.promotion->OnKnightPress();
  h.promotion->OnQueenPress();  // a second press counts for nothing
  const cgMovePtr& record = h.board->AbstractBoard().moves.back();
  EXPECT_EQ(h.board->AbstractBoard().At(Sq("b8")), 3);
  EXPECT_TRUE(record->queened);
  EXPECT_EQ(record->PromotedType, 3);
  cgChessPieceScript* piece = h.board->_getPieceOn("b8");
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->Owner().Name(), "WhiteKnight");
  EXPECT_EQ(h.sound.CountOf(SoundType::Promote), 1);
}

TEST(SessionPromotion, PromotionThatMatesEndsTheGameOnlyAfterTheChoice) {
  SessionHarness h(false);
  // With the king on b6 guarding a7 and b7, a rook on c8 checks a8 along the rank and covers b8,
  // so this promotion is mate.
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "k7/2P5/1K6/8/8/8/8/8 w - - 0 1");
  h.Drag("c7", "c8");
  ASSERT_TRUE(h.promotion->IsOpen());
  // While the popup waits the piece on c8 is not decided, so the game cannot be judged yet.
  EXPECT_FALSE(h.board->Outcome());
  h.promotion->OnRookPress();
  // Outcome is empty until the game ends, so it is asserted before it is dereferenced.
  ASSERT_TRUE(h.board->Outcome());
  EXPECT_EQ(*h.board->Outcome(), GameOutcome::Win);
  EXPECT_EQ(h.board->EndReason(), "checkmate");
}

TEST(SessionPromotion, TheEnginesPawnIsPromotedWithoutThePopup) {
  SessionHarness h;
  // The reply names no promotion piece, yet the pawn has to become a queen; black's queen is -5 on
  // the abstract board.
  h.engineLines->pick = [](const std::string&) { return "a2a1"; };
  h.NewGameFromFen(BoardMode::PlayerVsEngine, "4k3/8/8/8/8/8/p7/4K3 w - - 0 1");
  h.Drag("e1", "d2");
  ASSERT_TRUE(h.WaitEngine());
  EXPECT_FALSE(h.promotion->IsOpen());
  EXPECT_EQ(h.board->AbstractBoard().At(Sq("a1")), -5);
  EXPECT_EQ(h.board->_getPieceOn("a1")->Owner().Name(), "BlackQueen");
}

}  // namespace

namespace {

TEST(SessionPromotion, GoingToTheBackgroundWithThePopupOpenStoresTheGameWithoutThePromotion) {
  session_test::SessionHarness h(false);
  h.board->SetSaveAfterEveryMove(true);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  // Two finished moves come first, so the stored game has something to keep once the unfinished
  // promotion is dropped.
  h.Play("e1d1");
  h.Play("e8e7");
  h.Drag("b7", "b8");
  ASSERT_TRUE(h.promotion->IsOpen());
  h.loop.SendToBackground();
  EXPECT_FALSE(h.promotion->IsOpen());
  // The pawn had already been dragged to b8, but without a choice the move is incomplete. It is
  // removed whole, which puts the pawn back on b7 with white to move.
  EXPECT_EQ(h.board->MovesMade(), 2) << "the promoting move was taken back";
  EXPECT_EQ(h.Placement(), "8/1P2k3/8/8/8/8/8/3K4/");
  const std::string stored = h.platform.Prefs().GetString("Boar 12d");
  // This shows that a game really was stored. An empty string would pass the next check, which
  // only looks for something absent.
  EXPECT_NE(stored.find("\"Moves\""), std::string::npos);
  EXPECT_EQ(stored.find("\"queened\":true"), std::string::npos) << stored;
}

}  // namespace

// The game controller: game set-up, the scene pieces it reuses, and what MakeMove records.
#include <gtest/gtest.h>

#include "session_harness.h"

namespace {

using session_test::SessionHarness;
using session_test::Sq;

TEST(SessionInit, UndefinedKeepsTheModeAndNoBoardGivesTheStartPosition) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  // The mode set by NewGame has to survive the second Init, and the null board has to be replaced
  // by one in the start position. The full FEN also checks side to move, castling rights and
  // counters.
  h.board->Init(false, nullptr, BoardMode::Undefined, PieceColor::White, false, false);
  EXPECT_EQ(h.board->Mode(), BoardMode::PlayerVsPlayer);
  EXPECT_EQ(h.Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(h.board->LivePieces().size(), 32u);
}

TEST(SessionInit, PlayerOnBlackLetsTheEngineMoveFirstOnlyWhenAsked) {
  SessionHarness h;
  // The engine plays the abstract black side, which moves first; it answers about the game as
  // played, where it is White: its e2e4 is the abstract e7e5.
  h.engineLines->pick = [](const std::string&) { return "e2e4"; };
  // With tryMoveBot false, setting up the game sends no request; the engine is asked only by
  // TryMoveEngine below.
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::Black, nullptr, /*tryMoveBot=*/false);
  EXPECT_FALSE(h.board->WhiteTurnToMove());
  EXPECT_EQ(h.engineLines->Requests(), 0u);
  h.board->TryMoveEngine();
  ASSERT_TRUE(h.WaitEngine());
  EXPECT_EQ(h.engineLines->Requests(), 1u);
  EXPECT_EQ(h.board->MovesMade(), 1);
  // The engine's e2e4 has its ranks mirrored, 2 to 7 and 4 to 5, so the black pawn stands on e5
  // and white is to move.
  EXPECT_EQ(h.Placement(), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR/");
  EXPECT_TRUE(h.board->WhiteTurnToMove());

  // A second harness starts with a request count of zero. The check comes before any wait, so it
  // shows that the request goes out during set-up.
  SessionHarness k;
  k.engineLines->pick = [](const std::string&) { return "e2e4"; };
  k.NewGame(BoardMode::PlayerVsEngine, PieceColor::Black, nullptr, /*tryMoveBot=*/true);
  EXPECT_EQ(k.engineLines->Requests(), 1u) << "asked at once";
}

TEST(SessionInit, ScenePiecesAreReusedCreatedAndDestroyedToFitTheBoard) {
  SessionHarness h(false);
  // Two kings and a rook: the set-up must leave just three pieces, and the next game must bring
  // the number up to 32 again.
  h.NewGameFromFen(BoardMode::PlayerVsPlayer, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(h.board->LivePieces().size(), 3u);
  // Counted in the scene as well, because a piece dropped from the live list but not destroyed
  // would show only here.
  EXPECT_EQ(h.scene.FindComponents<cgChessPieceScript>().size(), 3u);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  EXPECT_EQ(h.board->LivePieces().size(), 32u);
  EXPECT_EQ(h.scene.FindComponents<cgChessPieceScript>().size(), 32u);
  for (int square = 0; square < 64; ++square) {
    const int code = h.board->AbstractBoard().At(square);
    cgChessPieceScript* piece = h.board->_getPieceOn(h.board->AbstractBoard().SquareNames[square]);
    if (code == 0) {
      EXPECT_EQ(piece, nullptr);
    } else {
      ASSERT_NE(piece, nullptr) << square;
      EXPECT_EQ(piece->Code(), code);
      // A reused object may have stood for another piece before, so its name must follow the new
      // code too.
      EXPECT_EQ(piece->Owner().Name(), PieceTypeName(static_cast<PieceType>(code)));
    }
  }
}

TEST(SessionMakeMove, RecordsCaptureCastlingEnPassantAndRights) {
  SessionHarness h(false);
  h.NewGameFromFen(BoardMode::PlayerVsPlayer,
                   "r3k2r/pppp1ppp/8/4P3/8/8/PPP2PPP/R3K2R b KQkq - 0 1");
  cgMovePtr push = h.Play("d7d5");
  EXPECT_EQ(push->MovingPieceType, -1);
  EXPECT_EQ(push->castling, "KQkq");
  // Fetched before the capture, since afterwards nothing stands on d5. Comparing the pointer shows
  // that this very pawn was taken.
  cgChessPieceScript* blackPawn = h.board->_getPieceOn("d5");
  cgMovePtr ep = h.Play("e5d6");
  ASSERT_TRUE(ep->IsEnPassant());
  EXPECT_EQ(ep->KilledPiece, blackPawn) << "the pawn on d5 is taken, not one on d6";
  EXPECT_TRUE(blackPawn->dead);
  EXPECT_EQ(h.board->_getPieceOn("d5"), nullptr);
  cgChessPieceScript* rook = h.board->_getPieceOn("h8");
  cgMovePtr castle = h.Play("e8g8");
  ASSERT_TRUE(castle->IsCastling());
  EXPECT_EQ(castle->CastlingPiece, rook);
  EXPECT_EQ(castle->CastlingFrom, Sq("h8"));
  EXPECT_EQ(castle->CastlingTo, Sq("f8"));
  // The record returned is the same object as the last one in the board's list, not a copy of it.
  EXPECT_EQ(h.board->AbstractBoard().moves.back(), castle);
  EXPECT_EQ(h.board->_getPieceOn("f8"), rook);
  // The rights are those after the move: black has castled and loses both, white keeps both.
  EXPECT_EQ(castle->castling, "KQ");
  // Counted in half-moves from the FEN position: d7d5, e5d6, e8g8.
  EXPECT_EQ(castle->numberMove, 3);
  EXPECT_EQ(castle->fen, h.board->AbstractBoard().GetFen());
  cgMovePtr take = h.Play("d6c7");
  EXPECT_NE(take->KilledPiece, nullptr);
  // The pawn taken en passant on d5 and the one on c7.
  EXPECT_EQ(h.board->DeadPieces().size(), 2u);
  h.Play("a7a6");
  h.Play("a1a6");
  h.Play("b7a6");
  h.Play("e1e2");
  cgMovePtr none = h.Play("a8a7");
  EXPECT_EQ(none->castling, "") << "neither side may castle";
}

TEST(SessionMovePiece, IllegalTargetReturnsThePieceAndKeepsTheTurn) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  h.Drag("e2", "e5");
  // Lets the scene run on, so that the piece has time to return before its position is read.
  h.Run(0.5);
  EXPECT_EQ(h.board->MovesMade(), 0);
  EXPECT_TRUE(h.board->WhiteTurnToMove());
  cgChessPieceScript* pawn = h.board->_getPieceOn("e2");
  ASSERT_NE(pawn, nullptr);
  // The drag ran along the e file and ranks lie along z, so z shows whether the piece is back on
  // its square.
  EXPECT_FLOAT_EQ(pawn->Owner().Position().z, pawn->Square()->Owner().Position().z);
  h.Drag("e2", "e4");
  EXPECT_EQ(h.board->MovesMade(), 1);
  // The same scene piece has moved; it was not replaced by a new one on e4.
  EXPECT_EQ(h.board->_getPieceOn("e4"), pawn);
}

TEST(SessionTwistColorTo, TwiceLooksLikeOnceAndMaterialsAreCapturedOnce) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  // Lists the material ids of the live pieces' 3D parts in a fixed walking order, so two lists can
  // be compared as a whole. Children without a Renderable are passed over.
  auto materials = [&] {
    std::vector<int> out;
    for (cgChessPieceScript* p : h.board->LivePieces())
      for (std::size_t i = 0; i < p->threeDPieceHolder->ChildCount(); ++i)
        if (auto* r = p->threeDPieceHolder->Child(i)->GetComponent<platform::Renderable>())
          out.push_back(r->materialId);
    return out;
  };
  const auto white = materials();
  h.board->TwistColorTo(PieceColor::Black, false);
  const auto once = materials();
  // Asking for the same colour again must change nothing. A toggle would go back to the white look
  // here.
  h.board->TwistColorTo(PieceColor::Black, false);
  EXPECT_EQ(materials(), once);
  // Without a visible change in the first place, the equality above would prove nothing.
  EXPECT_NE(once, white);
  EXPECT_EQ(h.board->ModelsFigures()->LocalScale().y, -1.0f);
  h.board->TwistColorTo(PieceColor::White, false);
  // Fails if the second turn to black had recorded the swapped materials as the originals.
  EXPECT_EQ(materials(), white);
}

// The player always has the abstract white side; the black look must show a real
// black position: the player's king on the rank nearest black's side, on the same
// file as in the white look, so queen and king keep their sides as in chess.
TEST(SessionTwistColorTo, TheBlackLookMirrorsTheRanksAndKeepsTheFiles) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  // Looks the piece up by its abstract square name each time, so the same name can be compared
  // before and after the turn.
  auto at = [&](const std::string& square) {
    return h.board->_getPieceOn(square)->Owner().Position();
  };
  // Copies taken in the white look; they serve as the expected places after the turn.
  const platform::Vec3 whiteKing = at("e1"), blackKing = at("e8"), whiteQueen = at("d1");
  h.board->TwistColorTo(PieceColor::Black, false);
  // The two kings swap their z, the rank direction, while x, the file direction, stays as it was.
  EXPECT_FLOAT_EQ(at("e1").z, blackKing.z);
  EXPECT_FLOAT_EQ(at("e8").z, whiteKing.z);
  EXPECT_FLOAT_EQ(at("e1").x, whiteKing.x);
  EXPECT_FLOAT_EQ(at("d1").x, whiteQueen.x);
  // The squares must be mirrored together with the pieces; otherwise a piece would stand apart
  // from the square it belongs to.
  for (cgSquareScript* square : h.board->getSquares()) {
    if (square->uniqueName == "e1") {
      EXPECT_FLOAT_EQ(square->Owner().Position().z, blackKing.z);
    }
  }
  h.board->TwistColorTo(PieceColor::White, false);
  EXPECT_FLOAT_EQ(at("e1").z, whiteKing.z);
}

TEST(SessionTime, BackgroundTimeDoesNotCountAsPlayingTime) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  h.Run(10);
  // Read after ten seconds of play, so the check measures only what the time away and the last
  // five seconds add.
  const double before = h.board->PlayingTime().count();
  h.loop.SendToBackground();
  // 25 * 3600 = 90000 seconds, of which none may appear in the playing time; the tolerance below
  // is a tenth of a second.
  h.loop.AdvanceClock(3600 * 25);  // a day and an hour away, across midnight
  h.loop.BringToForeground();
  h.Run(5);
  EXPECT_NEAR(h.board->PlayingTime().count(), before + 5, 0.1);
}

// The board's console commands live as long as the board: when the board goes only its own
// registrations go with it.
TEST(SessionConsoleCommands, GoWithTheBoardButNotAReplacementOfTheSameName) {
  SessionHarness h(false);
  auto& console = h.platform.Console();
  const auto names = [&console] {
    std::vector<std::string> list;
    for (const auto& info : console.List()) list.push_back(info.name);
    return list;
  };
  const std::vector<std::string> withBoard{"help", "wint", "drawt",
                                           "win",  "draw", "ChangePromotedBotType"};
  // Fixes the starting list: "help" is the one entry that must outlast the board without being
  // replaced.
  EXPECT_EQ(names(), withBoard);

  bool replaced = false;
  auto other =
      console.Register("draw", "another draw", [&](const ConsoleArgs&) { replaced = true; });
  // The board had registered "draw" itself. Removing its commands by name alone would take the
  // replacement away too.
  h.board.reset();
  EXPECT_EQ(names(), (std::vector<std::string>{"help", "draw"}));
  // Running the command shows that the surviving entry calls the new handler and not one bound to
  // the destroyed board.
  EXPECT_TRUE(console.Run("draw"));
  EXPECT_TRUE(replaced);
}

}  // namespace

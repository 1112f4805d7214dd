/*
 * Makes moves on a board and takes them back, checking that squares, side to move, castling flags
 * and move counters return to what they were. Each test sets up a position, applies moves directly
 * or through Play, then calls revert, which undoes the latest recorded move and hands its record
 * back. The promotion tests also attach a fake scene, which the board calls while it moves, and
 * capture the log lines the rules core writes. Squares count from a8 as 0, row by row, to h1 as
 * 63, so 52 is e2 and 36 is e4. Black pieces carry the negative of the white code.
 */
#include <gtest/gtest.h>

#include "board_inspector.h"
#include "rules/cg_board.h"
#include "rules/rules_log.h"
#include "test_util.h"

namespace {

// Collects the rules core's log lines for one test.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    // The lambda keeps a pointer to this object, so the capture must stay alive and in place for
    // as long as the sink is set.
    SetRulesLogSink(
        [this](RulesLogLevel, RulesLogColor, const std::string& t) { lines.push_back(t); });
  }
  // Without this reset, a later test that logs would call a lambda whose object no longer exists.
  ~LogCapture() { SetRulesLogSink(nullptr); }
  bool Has(const std::string& text) const {
    // Matches a whole entry, not part of one, so an entry that spans two lines must be given with
    // its newline.
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

struct FakePiece : IScenePiece {};

// The scene as the session would present it to the board.
struct FakeScene : IBoardSceneHooks {
  // Decides how an engine promotion is shown: the promotion test sets it to both colours and
  // expects different arguments in SetPieceType.
  PieceColor first = PieceColor::White;
  int promotionCalls = 0;
  bool promotionWhite = false;
  std::string lookedUp;
  int setType = 0;
  bool setPromoted = false, setWhite = false;
  int sounds = 0;
  FakePiece piece;

  PieceColor FirstMoveInCurrentGame() const override { return first; }
  void PromotionInvoke(const std::shared_ptr<cgSimpleMove>&, bool white) override {
    ++promotionCalls;
    promotionWhite = white;
  }
  // Returns the same piece for whatever square is asked, so a test must read lookedUp to learn
  // which square the board named.
  IScenePiece* GetPieceOn(const std::string& name) override {
    lookedUp = name;
    return &piece;
  }
  void SetPieceType(IScenePiece* p, PieceType type, bool promoted, bool white) override {
    // The board must hand back the very pointer it got from GetPieceOn.
    EXPECT_EQ(p, &piece);
    setType = Code(type);
    setPromoted = promoted;
    setWhite = white;
  }
  void PlayPromotionSound() override { ++sounds; }
};

TEST(MakeRevert, PawnStepAndBack) {
  cgBoard b;
  auto m = std::make_shared<cgSimpleMove>(52, 36, 0);
  b.move(m);
  EXPECT_EQ(b.At(52), 0);
  EXPECT_EQ(b.At(36), 1);
  EXPECT_FALSE(b.whiteTurnToMove());
  // The history holds the caller's own record, not a copy, and revert returns that same pointer.
  // This is why tests can read results such as queened from the record they passed in.
  EXPECT_EQ(b.moves.back(), m);
  EXPECT_EQ(b.revert(), m);
  EXPECT_EQ(b.GetFen(), cgBoard().GetFen());
  EXPECT_TRUE(b.whiteTurnToMove());
  EXPECT_TRUE(b.moves.empty());
  // With no move left, revert returns null instead of failing.
  EXPECT_EQ(b.revert(), nullptr);
}

TEST(MakeRevert, CastlingMovesBothPiecesAndCounts) {
  auto b = FenBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1");
  // The first argument picks the colour and the second the long side, so true, false is white's
  // O-O.
  auto castle = b->GetCastling(true, false);
  b->move(castle);
  EXPECT_EQ(b->At(kG1), 6);
  EXPECT_EQ(b->At(kF1), 2);
  EXPECT_EQ(b->At(kE1), 0);
  EXPECT_EQ(b->At(kH1), 0);
  EXPECT_TRUE(b->whiteHasCastled);
  // Castling raises the king's counter by one, just as a plain king move would, and a single
  // revert must undo both piece moves, the flag and the counter.
  EXPECT_EQ(cgBoardInspector(*b).WhiteKingMoves(), 1);
  EXPECT_EQ(castle->capturedType, 0);
  EXPECT_EQ(b->GetFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1/");
  b->revert();
  EXPECT_EQ(b->At(kE1), 6);
  EXPECT_EQ(b->At(kH1), 2);
  EXPECT_EQ(b->At(kF1), 0);
  EXPECT_EQ(b->At(kG1), 0);
  EXPECT_FALSE(b->whiteHasCastled);
  EXPECT_EQ(cgBoardInspector(*b).WhiteKingMoves(), 0);
}

TEST(MakeRevert, EnPassantRemovesThePassedPawn) {
  auto b = FenBoard("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  // The double step has to be played on the board, since the FEN gives no en-passant square and
  // the capture is only legal right after it.
  Play(*b, {"d7d5"});
  auto ep = cgNotation::ParseCoordinateMove(*b, "e5d6");
  ASSERT_TRUE(ep.ok()) << ep.error();
  ASSERT_TRUE(ep.value()->IsEnPassant());
  b->move(ep.value());
  const cgSimpleMove& done = *b->moves.back();
  EXPECT_EQ(done.capturedType, -1);
  EXPECT_TRUE(done.enPassant);
  // This is where the taken pawn stood, d5 (27), not the landing square d6 (19). Revert has to put
  // the pawn back on 27 and leave 19 empty.
  EXPECT_EQ(done.attackingSquare, 27);
  EXPECT_EQ(b->At(27), 0);
  EXPECT_EQ(b->At(19), 1);
  b->revert();
  EXPECT_EQ(b->At(27), -1);
  EXPECT_EQ(b->At(19), 0);
  EXPECT_EQ(b->At(28), 1);
}

TEST(MakeRevert, PlayerPromotionAsksTheScene) {
  const char* fen = "8/4P3/8/8/8/8/8/k3K3 w - - 0 1";
  // A real move opens the popup and leaves the pawn until the choice is applied.
  {
    LogCapture log;
    auto b = FenBoard(fen);
    FakeScene scene;
    b->SetSceneHooks(&scene);
    auto m = std::make_shared<cgSimpleMove>(12, 4, 0);
    bool promotion = false;
    // The last three flags choose the path: the first marks a legality test, the second a real
    // move by the player, the third a replay in review. The promotion argument is an output that
    // tells the caller a choice is pending.
    b->move(m, promotion, false, true, false);
    EXPECT_TRUE(promotion);
    EXPECT_EQ(scene.promotionCalls, 1);
    EXPECT_TRUE(scene.promotionWhite);
    EXPECT_EQ(b->At(4), 1);
    EXPECT_TRUE(log.Has("PROMOTE WHITE\nBlackFirstMove: False"));
  }
  // Replayed in review, with or without a chosen piece.
  for (int chosen : {5, 0, 3}) {
    auto b = FenBoard(fen);
    auto m = std::make_shared<cgSimpleMove>(12, 4, 0);
    m->PromotedType = chosen;
    bool promotion = false;
    b->move(m, promotion, false, false, true);
    EXPECT_FALSE(promotion);
    // A chosen piece of 0 falls back to a queen, so 5, 0 and 3 give 5, 5 and 3 on e8.
    EXPECT_EQ(b->At(4), chosen == 0 ? 5 : chosen);
    EXPECT_TRUE(m->queened);
    b->revert();
    // Revert brings back a pawn, not the piece it became.
    EXPECT_EQ(b->At(12), 1);
    EXPECT_EQ(b->At(4), 0);
  }
  // A legality test, or a board without a scene, leaves the pawn and never calls out.
  for (bool checking : {true, false}) {
    auto b = FenBoard(fen);
    auto m = std::make_shared<cgSimpleMove>(12, 4, 0);
    // Starts as true so that the check below proves move() writes false, rather than leaving the
    // argument alone.
    bool promotion = true;
    b->move(m, promotion, checking, false, false);
    EXPECT_FALSE(promotion);
    EXPECT_EQ(b->At(4), 1);
    EXPECT_FALSE(m->queened);
  }
}

TEST(MakeRevert, EnginePromotionBecomesItsKind) {
  const char* fen = "K7/8/8/8/8/8/3p4/7k b - - 0 1";
  for (int kind : {5, 3}) {
    LogCapture log;
    auto b = FenBoard(fen);
    FakeScene scene;
    scene.first = PieceColor::White;
    b->SetSceneHooks(&scene);
    // The kind is given without a sign and the board applies the mover's: 3 becomes -3 for this
    // black pawn.
    b->ChangePromotedBotType(kind);
    auto m = std::make_shared<cgSimpleMove>(51, 59, 0);
    bool promotion = false;
    b->move(m, promotion, false, false, false);
    EXPECT_FALSE(promotion);
    EXPECT_EQ(b->At(59), -kind);
    EXPECT_EQ(m->PromotedType, -kind);
    EXPECT_TRUE(m->queened);
    // The scene is asked for the square the pawn left, d2, not for d1 where it lands.
    EXPECT_EQ(scene.lookedUp, "d2");
    EXPECT_EQ(scene.setType, -kind);
    EXPECT_FALSE(scene.setPromoted);
    // Follows scene.first rather than the colour of the pawn, which is black in both halves of
    // this test.
    EXPECT_TRUE(scene.setWhite);
    EXPECT_EQ(scene.sounds, 1);
    EXPECT_TRUE(log.Has("PROMOTE BLACK"));
    b->revert();
    EXPECT_EQ(b->At(51), -1);
    EXPECT_EQ(b->At(59), 0);
  }
  // The player chose black: the scene piece is drawn as the white kind, marked promoted.
  auto b = FenBoard(fen);
  FakeScene scene;
  scene.first = PieceColor::Black;
  b->SetSceneHooks(&scene);
  bool promotion = false;
  b->move(std::make_shared<cgSimpleMove>(51, 59, 0), promotion, false, false, false);
  // No kind was set on this new board, so the default queen is used, and its code arrives positive
  // because black is first here.
  EXPECT_EQ(scene.setType, 5);
  EXPECT_TRUE(scene.setPromoted);
  EXPECT_FALSE(scene.setWhite);
  // Without a scene the engine's pawn waits like in a legality test.
  auto bare = FenBoard(fen);
  bare->move(std::make_shared<cgSimpleMove>(51, 59, 0), promotion, false, false, false);
  EXPECT_EQ(bare->At(59), -1);
}

TEST(MakeRevert, RookCountersCountEveryDeparture) {
  auto b = FenBoard("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  Play(*b, {"a1a2", "e8d8", "a2a1", "d8e8", "a1a3"});
  // Only departures from a1 count: a1a2 and a1a3 make 2, while the return a2a1 adds nothing.
  EXPECT_EQ(cgBoardInspector(*b).WhiteLeftRookMoves(), 2);
  b->revert();
  EXPECT_EQ(cgBoardInspector(*b).WhiteLeftRookMoves(), 1);
  for (int i = 0; i < 4; ++i) b->revert();
  EXPECT_EQ(cgBoardInspector(*b).WhiteLeftRookMoves(), 0);
  EXPECT_EQ(b->CastlingField(), "Q");
}

TEST(MakeRevert, PlaceholderIsRecordedAndDropped) {
  LogCapture log;
  cgBoard b;
  // From and to are both 65, outside the 0 to 63 range of real squares, which marks a record that
  // stands for no move.
  auto none = std::make_shared<cgSimpleMove>(65, 65, 0);
  b.move(none);
  EXPECT_EQ(b.moves.size(), 1u);
  // The placeholder enters the history but does not pass the turn, so revert must not flip it
  // either.
  EXPECT_TRUE(b.whiteTurnToMove());
  EXPECT_EQ(b.GetFen(), cgBoard().GetFen());
  EXPECT_EQ(b.revert(), none);
  EXPECT_TRUE(log.Has("ILLEGAL"));
  EXPECT_TRUE(b.moves.empty());
  EXPECT_TRUE(b.whiteTurnToMove());

  b.UndoMove(*none, false);
  EXPECT_TRUE(b.whiteTurnToMove());
  // A record with real squares does flip the turn, in contrast to the placeholder just above.
  b.UndoMove(cgSimpleMove(52, 36, 0), false);
  EXPECT_FALSE(b.whiteTurnToMove());
}

TEST(MakeRevert, RevertToStartUndoesAGame) {
  cgBoard b;
  // The line mixes plain captures, an en-passant capture (d5c6) and castling, so each kind of undo
  // has to work in sequence. Comparing the full FEN covers castling rights and clocks as well as
  // the pieces.
  Play(b, {"e2e4", "d7d5", "e4d5", "c7c5", "d5c6", "b8c6", "g1f3", "e7e5", "f1c4", "g8f6", "e1g1",
           "c8g4"});
  EXPECT_EQ(b.moves.size(), 12u);
  b.revertToStart();
  EXPECT_EQ(b.GetFullFen(), cgBoard().GetFullFen());
  cgBoardInspector i(b);
  EXPECT_EQ(i.WhiteKingMoves(), 0);
  EXPECT_FALSE(b.whiteHasCastled);
}

}  // namespace

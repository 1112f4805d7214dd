#include <gtest/gtest.h>

#include "board_inspector.h"
#include "rules/cg_board.h"
#include "rules/perft.h"
#include "test_util.h"

namespace {

std::set<std::string> CandidateSet(cgBoard& b, bool asWhite) {
  std::set<std::string> out;
  for (const auto& m : b.findLegalMoves(asWhite)) {
    if (!m->IsPlaceholder()) out.insert(Coord(b, *m));
  }
  return out;
}

TEST(LegalMoves, StartPositionAndEveryReply) {
  cgBoard b;
  EXPECT_EQ(b.findStrictLegalMoves(true).size(), 20u);
  for (const auto& first : b.findStrictLegalMoves(true)) {
    b.move(first);
    EXPECT_EQ(b.findStrictLegalMoves(false).size(), 20u) << first->ToString();
    b.revert();
  }
  EXPECT_EQ(b.GetFen(), cgBoard().GetFen());
}

TEST(LegalMoves, OrderedByValueWithCapturesFirst) {
  auto b = FenBoard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const auto moves = b->findLegalMoves(true);
  for (size_t i = 1; i < moves.size(); ++i)
    EXPECT_GE(moves[i - 1]->positionalVal, moves[i]->positionalVal);
  EXPECT_EQ(moves.front()->positionalVal, 127);
  int castles = 0;
  for (const auto& m : moves) {
    if (m->IsCastling()) {
      ++castles;
      EXPECT_EQ(m->positionalVal, 30);
    }
  }
  EXPECT_EQ(castles, 2);
}

TEST(LegalMoves, NoMoveGivesThePlaceholderOrNothing) {
  const char* fens[] = {
      "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
      "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",                                 // stalemated
  };
  for (const char* fen : fens) {
    auto b = FenBoard(fen);
    const bool side = b->whiteTurnToMove();
    const auto candidates = b->findLegalMoves(side);
    ASSERT_EQ(candidates.size(), 1u) << fen;
    EXPECT_EQ(candidates[0]->from, 65);
    EXPECT_EQ(candidates[0]->to, 65);
    EXPECT_EQ(candidates[0]->positionalVal, 0);
    EXPECT_TRUE(b->findStrictLegalMoves(side).empty());
    EXPECT_FALSE(b->verifyLegality(candidates[0]));
  }
  EXPECT_TRUE(FenBoard(fens[0])->IsCheckmate());
  EXPECT_FALSE(FenBoard(fens[0])->IsStalemate());
  EXPECT_TRUE(FenBoard(fens[1])->IsStalemate());
}

TEST(LegalMoves, PinnedPiecesStayOnTheLine) {
  // White rook e4 pinned by the rook on e7; white knight d2 pinned by the bishop on a5.
  auto b = FenBoard("k7/4r3/8/b7/4R3/8/3N4/4K3 w - - 0 1");
  const auto moves = LegalSet(*b, true);
  for (const char* m : {"e4e2", "e4e3", "e4e5", "e4e6", "e4e7"}) EXPECT_EQ(moves.count(m), 1u) << m;
  for (const auto& m : moves) {
    EXPECT_NE(m.substr(0, 2), "d2") << m;
    if (m.substr(0, 2) == "e4") {
      EXPECT_EQ(m[2], 'e') << m;
    }
  }
}

// The fault: a check by a piece pinned to its own king was not seen, and moves into such a
// check passed as legal.
TEST(LegalMovesMended, CheckByAPinnedPieceIsACheck) {
  // The black knight on e5 is pinned to its king by the white rook, yet it attacks f3.
  auto b = FenBoard("4k3/8/8/4n3/8/5K2/4R3/8 w - - 0 1");
  EXPECT_TRUE(b->isChecked(true));
  const auto moves = LegalSet(*b, true);
  EXPECT_EQ(moves.count("e2e5"), 1u) << "taking the checker";
  EXPECT_EQ(moves.count("e2e3"), 0u) << "the rook cannot leave the king in check";
  EXPECT_EQ(moves.count("f3g4"), 0u) << "g4 is covered by the knight";
  EXPECT_EQ(moves.count("f3f4"), 1u);
  // And a king may not step into such a piece's reach either.
  auto quiet = FenBoard("4k3/8/8/4n3/8/8/4RK2/8 w - - 0 1");
  EXPECT_FALSE(quiet->isChecked(true));
  EXPECT_EQ(LegalSet(*quiet, true).count("f2f3"), 0u);
}

// The fault: findLegalMoves dropped legal moves (en-passant evasions) and kept illegal ones
// (king steps next to pawns); both lists are now exactly the legal moves.
TEST(LegalMovesMended, CandidateListHoldsExactlyTheLegalMoves) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
      "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    auto b = FenBoard(fen);
    const bool side = b->whiteTurnToMove();
    EXPECT_EQ(CandidateSet(*b, side), LegalSet(*b, side)) << fen;
    for (const auto& m : b->findLegalMoves(side)) EXPECT_TRUE(b->verifyLegality(m)) << fen;
    // One record per promotion, four leaves per promotion in perft.
    uint64_t leaves = 0;
    for (const auto& m : b->findStrictLegalMoves(side)) {
      const bool promo = std::abs(b->At(m->from)) == 1 && (m->to < 8 || m->to >= 56);
      leaves += promo ? 4 : 1;
    }
    EXPECT_EQ(leaves, PerftCount(*b, 1)) << fen;
    EXPECT_EQ(b->GetFullFen(), FenBoard(fen)->GetFullFen()) << "queries leave the board alone";
  }
  // A king next to an enemy pawn may not step onto the pawn's diagonal nor take a defended piece.
  auto k = FenBoard("4k3/8/8/8/8/4p3/3n4/4K3 w - - 0 1");
  EXPECT_EQ(LegalSet(*k, true), (std::set<std::string>{"e1d1", "e1e2"}));
}

// The fault: castling was allowed out of check past squares a pawn attacks, and refused only
// where an enemy move could land (pawn pushes included, the king's own path ignored).
TEST(LegalMovesMended, CastlingNeverCrossesAttackedSquares) {
  const struct {
    const char* fen;
    bool shortOk, longOk;
    const char* why;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true, "free"},
      {"r3k2r/8/8/8/8/8/7p/R3K2R w KQkq - 0 1", false, true, "g1 attacked by the h2 pawn"},
      {"r3k2r/8/8/8/8/8/1p6/R3K2R w KQkq - 0 1", true, false, "c1 attacked by the b2 pawn"},
      {"r3k2r/8/8/8/8/8/p7/R3K2R w KQkq - 0 1", true, true, "a pawn on a2 attacks only b1"},
      {"r3k2r/8/8/8/8/5b2/8/R3K2R w KQkq - 0 1", true, false, "d1 attacked by the bishop"},
      {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", false, false, "b1 and g1 occupied"},
      {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false, "in check"},
      {"r3k2r/8/8/8/8/3n4/8/R3K2R w KQkq - 0 1", false, false, "in check from the knight"},
      {"r3k2r/8/8/8/8/8/8/R3K1qR w KQkq - 0 1", false, false, "queen on g1 gives check"},
      {"r3k2r/8/8/8/8/8/2b5/R3K2R w KQkq - 0 1", true, false, "d1 attacked by the bishop"},
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, true, "a rook eyeing b1 does not stop O-O-O"},
      {"2r1k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, false, "c1 attacked by the rook"},
      {"3rk2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, false, "d1 attacked by the rook"},
      {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", false, true, "g1 attacked by the rook"},
  };
  for (const auto& c : cases) {
    auto b = FenBoard(c.fen);
    const auto moves = LegalSet(*b, true);
    EXPECT_EQ(moves.count("e1g1") == 1, c.shortOk) << c.fen << " " << c.why;
    EXPECT_EQ(moves.count("e1c1") == 1, c.longOk) << c.fen << " " << c.why;
    // verifyLegality judges king safety only, so it is asked where the path is free.
    if (b->At(kF1) == 0 && b->At(kG1) == 0) {
      EXPECT_EQ(b->verifyLegality(b->GetCastling(true, false)), c.shortOk) << c.fen;
    }
  }
  // Black alike.
  auto black = FenBoard("r3k2r/6P1/8/8/8/8/8/R3K2R b KQkq - 0 1");
  EXPECT_EQ(LegalSet(*black, false).count("e8g8"), 0u) << "f8 and h8 attacked by the g7 pawn";
  EXPECT_EQ(LegalSet(*black, false).count("e8c8"), 1u);
}

// The fault: a rook captured on its start square gave its right back once another rook
// stood there.
TEST(LegalMovesMended, CastlingRightsAreLostForGood) {
  auto b = FenBoard("r3k2r/8/8/8/8/8/6R1/R3K2R b KQkq - 0 1");
  Play(*b, {"h8h1"});  // takes the h1 rook, with check
  EXPECT_EQ(cgBoardInspector(*b).WhiteRightRookMoves(), 1);
  Play(*b, {"g2g1", "a8b8", "g1h1", "b8a8"});
  EXPECT_EQ(b->At(kH1), 2);
  EXPECT_FALSE(b->shortCastlingRights(true, false));
  EXPECT_FALSE(b->ShortCastlingRights(true));
  EXPECT_EQ(LegalSet(*b, true).count("e1g1"), 0u);
  EXPECT_EQ(b->CastlingField(), "Q");
  // Taking the capture back gives the right back: it was never lost in that line.
  for (int i = 0; i < 5; ++i) b->revert();
  EXPECT_EQ(cgBoardInspector(*b).WhiteRightRookMoves(), 0);
  EXPECT_EQ(b->CastlingField(), "KQkq");

  // King and rook moves: gone even after they return.
  cgBoard s;
  Play(s, {"e2e4", "e7e5", "g1f3", "g8f6", "f1e2", "f8e7", "h1g1", "h8g8", "g1h1", "g8h8"});
  EXPECT_EQ(LegalSet(s, true).count("e1g1"), 0u);
  EXPECT_EQ(s.CastlingField(), "Qq");
  Play(s, {"e1f1", "e8f8", "f1e1", "f8e8"});
  EXPECT_EQ(s.CastlingField(), "-");
  EXPECT_FALSE(s.LongCastlingRights(true));
}

// The fault: en passant was refused as an evasion and offered into a rank pin.
TEST(LegalMovesMended, EnPassantExactlyWhenLegal) {
  // After a double step the pawns beside it may take; one move later they may not.
  auto b = FenBoard("4k3/8/8/8/5p1p/8/6P1/4K3 w - - 0 1");
  Play(*b, {"g2g4"});
  EXPECT_EQ(cgBoardInspector(*b).EnPassantSquare(), 65);
  auto moves = LegalSet(*b, false);
  EXPECT_EQ(moves.count("f4g3"), 1u);
  EXPECT_EQ(moves.count("h4g3"), 1u);
  EXPECT_EQ(cgBoardInspector(*b).EnPassantSquare(), 46);
  EXPECT_EQ(cgBoardInspector(*b).EnPassantCapturesOn(), 38);
  for (const auto& m : b->findStrictLegalMoves(false)) {
    if (m->to == 46) {
      EXPECT_TRUE(m->IsEnPassant());
    }
  }
  EXPECT_TRUE(LegalSet(*b, true).count("g4g5")) << "the mover's own pawns are not offered it";
  Play(*b, {"e8d8", "e1d1"});
  EXPECT_EQ(LegalSet(*b, false).count("f4g3"), 0u);

  // Both pawns between the king and a rook on the rank: taking would expose the king.
  auto pin = FenBoard("8/2p5/8/KP5r/8/8/8/6k1 b - - 0 1");
  Play(*pin, {"c7c5"});
  EXPECT_EQ(LegalSet(*pin, true).count("b5c6"), 0u);
  EXPECT_EQ(pin->GetFullFen(), "8/8/8/KPp4r/8/8/8/6k1 w - - 0 2");

  // Taking the checking pawn en passant answers the check.
  auto check = FenBoard("8/8/8/2k5/4p3/8/3P4/4K3 w - - 0 1");
  Play(*check, {"d2d4"});
  ASSERT_TRUE(check->isChecked(false));
  moves = LegalSet(*check, false);
  EXPECT_EQ(moves.count("e4d3"), 1u);
  EXPECT_EQ(check->GetFullFen(), "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
}

TEST(LegalMoves, VerifyAndTestChecks) {
  cgBoard b;
  auto illegal = std::make_shared<cgSimpleMove>(52, 20, 0);  // e2-e6: leaves nothing exposed
  EXPECT_TRUE(b.verifyLegality(illegal));
  EXPECT_EQ(b.moves.size(), 0u);
  EXPECT_FALSE(b.Logs().empty());

  auto pinned = FenBoard("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1");
  auto away = std::make_shared<cgSimpleMove>(52, 45, 0);  // Be2-f3 leaves the e-file
  EXPECT_FALSE(pinned->verifyLegality(away));
  EXPECT_EQ(pinned->At(52), 4);

  auto copy = FenBoard("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_TRUE(copy->VerifyIsChecked(nullptr, false));
  EXPECT_TRUE(copy->VerifyIsChecked(std::make_shared<cgSimpleMove>(56, 0, 0), false));
  EXPECT_EQ(copy->moves.size(), 1u) << "the test move stays on the board";
}

}  // namespace

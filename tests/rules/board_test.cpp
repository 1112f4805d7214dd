#include <gtest/gtest.h>

#include "board_inspector.h"
#include "rules/cg_board.h"
#include "rules/cg_move_generator.h"
#include "test_util.h"

namespace {

// Each call allocates a new list, because a board keeps using the list it is given. Callers place
// the pieces before constructing the board, since the castling data follows the rooks found at
// that moment.
std::shared_ptr<std::vector<int8_t>> Empty() {
  return std::make_shared<std::vector<int8_t>>(64, 0);
}

TEST(Board, StartPositionAndSquareNames) {
  cgBoard b;
  EXPECT_EQ(b.squares->size(), 64u);
  EXPECT_EQ(b.At(kE1), 6);
  EXPECT_EQ(b.At(kD1), 5);
  EXPECT_EQ(b.At(kE8), -6);
  EXPECT_EQ(b.At(kD8), -5);
  EXPECT_TRUE(b.whiteTurnToMove());
  EXPECT_EQ(b.illegalCellIndex, 65);
  ASSERT_EQ(b.SquareNames.size(), 64u);
  EXPECT_EQ(b.SquareNames[0], "a8");
  EXPECT_EQ(b.SquareNames[7], "h8");
  EXPECT_EQ(b.SquareNames[63], "h1");
  // The index is (8 - rank) * 8 + file, so e1 gives 7 * 8 + 4 = 60. Unknown names, capitals and
  // the empty string give 0, which is also a8, so a caller cannot tell a bad name from that
  // corner.
  const struct {
    const char* name;
    uint8_t index;
  } cases[] = {{"e1", 60}, {"a8", 0}, {"h1", 63}, {"z9", 0}, {"E1", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(b.IndexFromCellName(c.name), c.index) << c.name;
}

TEST(Board, CastlingBookkeepingFollowsTheRooksAtConstruction) {
  cgBoard start;
  cgBoardInspector s(start);
  EXPECT_EQ(s.WhiteRooksStart(), (std::vector<uint8_t>{56, 63}));
  EXPECT_EQ(s.BlackRooksStart(), (std::vector<uint8_t>{0, 7}));
  // Cross squares are listed from the king outwards and leave out both king and rook: 59, 58, 57
  // are d1, c1, b1.
  EXPECT_EQ(s.WhiteLeftCross(), (std::vector<uint8_t>{59, 58, 57}));
  EXPECT_EQ(s.WhiteRightCross(), (std::vector<uint8_t>{61, 62}));
  EXPECT_EQ(s.BlackLeftCross(), (std::vector<uint8_t>{3, 2, 1}));
  EXPECT_EQ(s.BlackRightCross(), (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(s.WhiteKingLeftTo(), 58);
  EXPECT_EQ(s.WhiteRookLeftTo(), 59);
  EXPECT_EQ(s.WhiteKingRightTo(), 62);
  EXPECT_EQ(s.WhiteRookRightTo(), 61);
  EXPECT_EQ(s.BlackKingLeftTo(), 2);
  EXPECT_EQ(s.BlackKingRightTo(), 6);
  EXPECT_FALSE(start.whiteHasCastled);

  // No rooks at all: both sides count as castled and every rook counter is 255.
  auto kings = Empty();
  (*kings)[kE1] = 6;
  (*kings)[kE8] = -6;
  cgBoard none(kings);
  cgBoardInspector n(none);
  EXPECT_TRUE(none.whiteHasCastled);
  EXPECT_TRUE(none.blackHasCastled);
  EXPECT_EQ(n.WhiteLeftRookMoves(), 255);
  EXPECT_EQ(n.WhiteRightRookMoves(), 255);
  EXPECT_EQ(n.BlackLeftRookMoves(), 255);
  EXPECT_EQ(n.BlackRightRookMoves(), 255);
  // From e1 the king reaches d1, d2, e2, f2 and f1, five moves; no castling is added.
  EXPECT_TRUE(none.findStrictLegalMoves(true).size() == 5u);

  // A lone h1 rook is recorded as the "left" rook; it gives no castling.
  auto h1 = std::make_shared<std::vector<int8_t>>(*kings);
  (*h1)[kH1] = 2;
  cgBoard lone(h1);
  EXPECT_EQ(cgBoardInspector(lone).WhiteRooksStart(), (std::vector<uint8_t>{63}));
  EXPECT_FALSE(HasMove(lone, true, "e1g1"));

  // Rooks on a1 and b1: the right-hand castling squares come from b1; no short castling.
  auto ab = std::make_shared<std::vector<int8_t>>(*kings);
  (*ab)[kA1] = 2;
  (*ab)[kB1] = 2;
  cgBoard twin(ab);
  cgBoardInspector t(twin);
  EXPECT_EQ(t.WhiteRooksStart(), (std::vector<uint8_t>{56, 57}));
  // The second rook found fills the right-hand slot even though it stands left of the king. From
  // e1 (60) to b1 (57) the squares between are 59 and 58, so the king's target becomes c1 instead
  // of g1.
  EXPECT_EQ(t.WhiteRightCross(), (std::vector<uint8_t>{59, 58}));
  EXPECT_EQ(t.WhiteKingRightTo(), 58);
  EXPECT_EQ(t.WhiteRookRightTo(), 59);
  EXPECT_FALSE(twin.shortCastlingRights(true, false));
  const auto moves = LegalSet(twin, true);
  EXPECT_EQ(moves.count("e1g1"), 0u);
  EXPECT_EQ(moves.count("e1c1"), 0u);  // b1 is occupied
}

TEST(Board, SharedAndDuplicatedSquares) {
  auto codes = std::make_shared<std::vector<int8_t>>(cgBoard::defaultStartPosition);
  // The constructor keeps the pointer rather than copying the codes, so a write through codes
  // after construction changes the position on the board.
  cgBoard shared(codes);
  (*codes)[52] = 0;  // e2
  EXPECT_EQ(shared.At(52), 0) << "the board sees its caller's list";

  cgBoard source;
  Play(source, {"e2e4", "e7e5"});
  auto copy = source.duplicate();
  (*copy->squares)[kA1] = 0;
  EXPECT_EQ(source.At(kA1), 2);
  ASSERT_EQ(copy->moves.size(), 2u);
  // The records are copied as well as the squares, so work on the duplicate cannot alter the
  // source's history.
  EXPECT_NE(copy->moves[0].get(), source.moves[0].get());
  EXPECT_EQ(copy->moves[1]->to, source.moves[1]->to);
  EXPECT_EQ(copy->whiteTurnToMove(), source.whiteTurnToMove());
  // A second duplicate is needed because the first one lost its a1 rook above and could not return
  // to the start placement.
  auto second = source.duplicate();
  second->revertToStart();
  EXPECT_EQ(second->GetFen(), cgBoard().GetFen());
  EXPECT_EQ(source.moves.size(), 2u);
}

TEST(Board, NeatStringAndPromotionKind) {
  cgBoard b;
  const std::string neat = b.boardToNeatString();
  EXPECT_EQ(neat.substr(0, 24), " -2  -3  -4  -5  -6  -4 ");
  EXPECT_NE(neat.find("  1   1   1"), std::string::npos);
  EXPECT_EQ(neat.substr(neat.size() - 19), "\n65TrueTrueTrueTrue");

  b.ChangePromotedBotType(3);
  EXPECT_EQ(b.PromotionTypeEnemy(), 3);
  // A pawn is no piece to promote to.
  for (int bad : {0, 6, -1, static_cast<int>(kPawn)}) {
    b.ChangePromotedBotType(bad);
    EXPECT_EQ(b.PromotionTypeEnemy(), 3) << bad;
  }
  std::string name, description;
  std::function<void(int)> run;
  b.RegisterConsoleCommands(
      [&](const std::string& n, const std::string& d, std::function<void(int)> r) {
        name = n;
        description = d;
        run = std::move(r);
      });
  EXPECT_EQ(name, "ChangePromotedBotType");
  EXPECT_EQ(description, "enter 1-5 for changing type");
  run(2);
  EXPECT_EQ(b.PromotionTypeEnemy(), 2);
}

// [SECTION] Move records

TEST(MoveRecords, CopiesKeepWhatAReplayNeeds) {
  cgSimpleMove promo(12, 4, 7);
  promo.queened = true;
  promo.PromotedType = 5;
  promo.capturedType = -3;
  promo.MovingPieceType = 1;
  promo.fen = "x";
  auto p = promo.duplicate();
  EXPECT_TRUE(p->queened);
  EXPECT_EQ(p->PromotedType, 5);
  EXPECT_EQ(p->capturedType, -3);
  EXPECT_EQ(p->positionalVal, 7);
  // The moving piece's type and the fen text are not carried over; a copy starts with 0 and an
  // empty string.
  EXPECT_EQ(p->MovingPieceType, 0);
  EXPECT_TRUE(p->fen.empty());
  EXPECT_FALSE(p->IsCastling());

  struct Rook : IScenePiece {
  } rook;
  cgCastlingMove castle(60, 62, 30, 63, 61);
  castle.CastlingPiece = &rook;
  castle.PromotedType = 5;
  auto c = castle.duplicate();
  ASSERT_TRUE(c->IsCastling());
  EXPECT_EQ(c->AsCastling()->secondFrom, 63);
  EXPECT_EQ(c->AsCastling()->secondTo, 61);
  // The raw pointer is copied, so both records refer to the same scene piece.
  EXPECT_EQ(c->CastlingPiece, &rook);
  EXPECT_EQ(c->PromotedType, 0);

  cgSimpleMove plainEp(28, 19, 127);
  plainEp.attackingSquare = 33;
  plainEp.enPassant = true;
  auto ep = plainEp.toEnPassant();
  EXPECT_EQ(ep->attackingSquare, 33);
  // The en-passant record has an attackingSquare of its own beside the one in cgSimpleMove.
  // Conversion fills only the former, so reading through the base type gives 0 here.
  EXPECT_EQ(static_cast<cgSimpleMove&>(*ep).attackingSquare, 0);
  EXPECT_TRUE(ep->enPassant);
  EXPECT_TRUE(ep->IsEnPassant());

  cgSimpleMove plainCastle(60, 62, 30);
  plainCastle.CastlingFrom = 63;
  plainCastle.CastlingTo = 61;
  auto tc = plainCastle.toCastling();
  EXPECT_EQ(tc->secondFrom, 63);
  EXPECT_EQ(tc->secondTo, 61);

  cgSimpleMove pawn(52, 36, 0);
  pawn.MovingPieceType = 1;
  EXPECT_EQ(pawn.ToString(), "Type: WhitePawnfrom: 52 to: 36");
  pawn.MovingPieceType = 0;
  EXPECT_EQ(pawn.ToString(), "Type: 0from: 52 to: 36");
}

// [SECTION] Movement patterns

std::vector<int> Moves(const cgMoveSet& s) {
  // Widened to int so that the lists compare directly with literals holding negative separators.
  return {s.moves.begin(), s.moves.end()};
}

TEST(Patterns, RaysJumpsAndPawnSteps) {
  cgBoard b;
  // In these lists -1 ends a ray and -2 divides a pawn's pushes from its captures. The rook on 56
  // has four rays; the two pointing off the board are empty, which leaves three -1 in a row. The
  // black pawn on 11 may push to 19 or 27 and capture on 18 or 20.
  const struct {
    int piece;
    uint8_t square;
    std::vector<int> expected;
  } cases[] = {
      {2, 56, {48, 40, 32, 24, 16, 8, 0, -1, -1, -1, 57, 58, 59, 60, 61, 62, 63, -1}},
      {3, 57, {40, 42, 51}},
      {6, 7, {6, 14, 15}},
      {-1, 11, {19, 27, -1, -2, 18, 20}},
      {-1, 51, {59, -2, 58, 60}},
      {1, 52, {44, 36, -1, -2, 43, 45}},
      {1, 40, {32, -2, 33}},
      {-6, 4, {3, 11, 12, 13, 5}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Moves(b._findMoveSetFor(c.piece, c.square)), c.expected)
        << c.piece << "@" << int(c.square);
  // A pawn's pattern depends on its colour, so its type keeps the sign; the queen's does not, so
  // -5 yields 5.
  EXPECT_EQ(b._findMoveSetFor(-1, 12).type, -1);
  EXPECT_EQ(b._findMoveSetFor(-5, 3).type, 5);
  // Two pawn colours plus rook, knight, bishop, queen and king make 7 patterns on 64 squares: 448.
  // The key is the piece code followed by the square, so "362" is a knight on 62.
  EXPECT_EQ(b.AllHypotheticalMoves().size(), 448u);
  EXPECT_EQ(b.AllHypotheticalMoves().count("362"), 1u);
  EXPECT_EQ(b.AllHypotheticalMoves().count("-112"), 1u);
  // An empty square has no pattern and the lookup throws, so callers must ask for a real piece
  // code.
  EXPECT_THROW(b._findMoveSetFor(0, 10), std::out_of_range);

  // Separators carry no ordering value.
  const cgMoveSet& rook = b._findMoveSetFor(2, 56);
  for (size_t i = 0; i < rook.moves.size(); ++i) {
    if (rook.moves[i] < 0) {
      EXPECT_EQ(rook.positionalValues[i], 0);
    }
  }

  // Both ends are left out, and the order runs from the first argument towards the second.
  EXPECT_EQ(b._range(60, 63), (std::vector<uint8_t>{61, 62}));
  EXPECT_EQ(b._range(60, 56), (std::vector<uint8_t>{59, 58, 57}));
  EXPECT_TRUE(b._range(5, 5).empty());
}

TEST(Patterns, RaysAndBlockSquares) {
  cgBoard b;
  const cgMoveSet& queen = b._findMoveSetFor(5, 59);  // d1
  auto ray = b._getFullRayFor(queen, 41);             // b3 lies on the d1-a4 diagonal
  ASSERT_TRUE(ray.has_value());
  EXPECT_EQ(*ray, (std::vector<uint8_t>{50, 41, 32}));
  // A knight on 57 does reach 40, but it has no rays, so the result is empty rather than a
  // one-square ray.
  EXPECT_FALSE(b._getFullRayFor(b._findMoveSetFor(3, 57), 40).has_value());
  EXPECT_FALSE(b._getFullRayFor(queen, 0).has_value());
  // Unlike the full ray, this one stops short of the square asked for: a4 (32) is left out.
  EXPECT_EQ(b._getRayIn(queen, 32), (std::vector<uint8_t>{50, 41}));

  auto codes = Empty();
  (*codes)[kE1] = 6;
  (*codes)[kE8] = -6;
  (*codes)[kA1] = -2;  // checks along rank 1
  cgBoard check(codes);
  // The checker's own square comes first, since capturing it also answers the check; the king's
  // square is left out.
  EXPECT_EQ(check._getBlockAttackSquares(cgSimpleMove(kA1, kE1, 0)),
            (std::vector<uint8_t>{56, 57, 58, 59}));
}

TEST(Patterns, GeneratorKnowsItsBorders) {
  cgMoveGenerator g(8, 8);
  // Row 0 is rank 8, so moving up lowers the index by 8, and up-right is -8 + 1 = -7.
  EXPECT_EQ(g._UP, -8);
  EXPECT_EQ(g._RIGHT_UP, -7);
  EXPECT_EQ(g._leftBorder.back(), 56);
  EXPECT_EQ(g._rightBorder.front(), 7);
  EXPECT_EQ(g._whitePawnRow.front(), 48);
  EXPECT_EQ(g._blackPawnRow.back(), 15);
  EXPECT_EQ(g.EmulateBishopAt(0), (std::vector<int>{-1, -1, -1, 9, 18, 27, 36, 45, 54, 63, -1}));
}

}  // namespace

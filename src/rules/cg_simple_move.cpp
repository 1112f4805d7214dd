#include "rules/cg_simple_move.h"

cgSimpleMove::cgSimpleMove(uint8_t from_, uint8_t to_, int posVal)
    : from(from_), to(to_), positionalVal(static_cast<int8_t>(posVal)) {}

std::string cgSimpleMove::ToString() const {
  return "Type: " + PieceTypeName(MovingPieceType) + "from: " + std::to_string(from) +
         " to: " + std::to_string(to);
}

std::shared_ptr<cgSimpleMove> cgSimpleMove::duplicate() const {
  auto copy = std::make_shared<cgSimpleMove>(from, to, positionalVal);
  copy->capturedType = capturedType;
  copy->val = val;
  copy->bestResponse = bestResponse;
  copy->queened = queened;
  copy->PromotedType = PromotedType;
  return copy;
}

std::shared_ptr<cgEnPassantMove> cgSimpleMove::toEnPassant() const {
  auto copy = std::make_shared<cgEnPassantMove>(from, to, positionalVal, attackingSquare);
  copy->capturedType = capturedType;
  copy->val = val;
  copy->bestResponse = bestResponse;
  copy->queened = queened;
  copy->PromotedType = PromotedType;
  copy->enPassant = enPassant;
  return copy;
}

std::shared_ptr<cgCastlingMove> cgSimpleMove::toCastling() const {
  auto copy = std::make_shared<cgCastlingMove>(from, to, positionalVal, CastlingFrom, CastlingTo);
  copy->capturedType = capturedType;
  copy->val = val;
  copy->bestResponse = bestResponse;
  copy->queened = queened;
  copy->PromotedType = PromotedType;
  copy->enPassant = enPassant;
  return copy;
}

cgCastlingMove::cgCastlingMove(uint8_t from_, uint8_t to_, int posVal, uint8_t s_from, uint8_t s_to)
    : cgSimpleMove(from_, to_, posVal), secondFrom(s_from), secondTo(s_to) {}

std::shared_ptr<cgSimpleMove> cgCastlingMove::duplicate() const {
  auto copy = std::make_shared<cgCastlingMove>(from, to, positionalVal, secondFrom, secondTo);
  copy->capturedType = capturedType;
  copy->CastlingPiece = CastlingPiece;
  copy->val = val;
  copy->bestResponse = bestResponse;
  copy->queened = queened;
  return copy;
}

cgEnPassantMove::cgEnPassantMove(uint8_t from_, uint8_t to_, int posval, uint8_t attackSquare)
    : cgSimpleMove(from_, to_, posval), attackingSquare(attackSquare) {}

std::shared_ptr<cgSimpleMove> cgEnPassantMove::duplicate() const {
  auto copy = std::make_shared<cgEnPassantMove>(from, to, positionalVal, attackingSquare);
  copy->capturedType = capturedType;
  copy->val = val;
  copy->bestResponse = bestResponse;
  copy->queened = queened;
  copy->enPassant = enPassant;
  return copy;
}

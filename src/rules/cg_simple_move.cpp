/*
 * Builds move records and makes independent ones from them, either of the same kind or as the
 * castling and en-passant kinds rebuilt from a plain record. A shared helper carries the common
 * fields, and each method then adds what its own kind needs. The killed piece, the half-move
 * number and the position texts are not carried over, so a copy starts with their defaults.
 */
#include "rules/cg_simple_move.h"

namespace {

// The fields every copy and conversion of a record carries over.
void CopyRecordFields(const cgSimpleMove& source, cgSimpleMove& copy) {
  copy.capturedType = source.capturedType;
  copy.val = source.val;
  copy.bestResponse = source.bestResponse;
  copy.queened = source.queened;
}

}  // namespace

// The ordering value is narrowed to eight bits, so posVal must lie in -128 .. 127; a capture's 127
// just fits.
cgSimpleMove::cgSimpleMove(uint8_t from_, uint8_t to_, int posVal)
    : from(from_), to(to_), positionalVal(static_cast<int8_t>(posVal)) {}

std::string cgSimpleMove::ToString() const {
  return "Type: " + PieceTypeName(static_cast<PieceType>(MovingPieceType)) +
         "from: " + std::to_string(from) + " to: " + std::to_string(to);
}

std::shared_ptr<cgSimpleMove> cgSimpleMove::duplicate() const {
  auto copy = std::make_shared<cgSimpleMove>(from, to, positionalVal);
  CopyRecordFields(*this, *copy);
  copy->PromotedType = PromotedType;
  return copy;
}

// The base attackingSquare goes into the new record's own field of that name; the new record's
// base field stays 0.
std::shared_ptr<cgEnPassantMove> cgSimpleMove::toEnPassant() const {
  auto copy = std::make_shared<cgEnPassantMove>(from, to, positionalVal, attackingSquare);
  CopyRecordFields(*this, *copy);
  copy->PromotedType = PromotedType;
  copy->enPassant = enPassant;
  return copy;
}

std::shared_ptr<cgCastlingMove> cgSimpleMove::toCastling() const {
  auto copy = std::make_shared<cgCastlingMove>(from, to, positionalVal, CastlingFrom, CastlingTo);
  CopyRecordFields(*this, *copy);
  copy->PromotedType = PromotedType;
  copy->enPassant = enPassant;
  return copy;
}

cgCastlingMove::cgCastlingMove(uint8_t from_, uint8_t to_, int posVal, uint8_t s_from, uint8_t s_to)
    : cgSimpleMove(from_, to_, posVal), secondFrom(s_from), secondTo(s_to) {}

std::shared_ptr<cgSimpleMove> cgCastlingMove::duplicate() const {
  auto copy = std::make_shared<cgCastlingMove>(from, to, positionalVal, secondFrom, secondTo);
  CopyRecordFields(*this, *copy);
  copy->CastlingPiece = CastlingPiece;
  return copy;
}

cgEnPassantMove::cgEnPassantMove(uint8_t from_, uint8_t to_, int posval, uint8_t attackSquare)
    : cgSimpleMove(from_, to_, posval), attackingSquare(attackSquare) {}

std::shared_ptr<cgSimpleMove> cgEnPassantMove::duplicate() const {
  // In this class attackingSquare means the record's own field, not the base one it hides.
  auto copy = std::make_shared<cgEnPassantMove>(from, to, positionalVal, attackingSquare);
  CopyRecordFields(*this, *copy);
  copy->enPassant = enPassant;
  return copy;
}

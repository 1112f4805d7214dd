#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rules/piece_types.h"

class cgCastlingMove;
class cgEnPassantMove;

// A move record. Records are shared by reference (the board's history, the session, the review
// and the saved game hold the same objects); duplicate() gives an independent one. Every public
// field is part of the saved form, in this order.
class cgSimpleMove {
 public:
  cgSimpleMove() = default;
  cgSimpleMove(uint8_t from, uint8_t to, int posVal);
  virtual ~cgSimpleMove() = default;

  // The scene piece this move captured; set by the session. Not owned.
  IScenePiece* KilledPiece = nullptr;
  // The scene rook that a castling moved; set by the session. Not owned.
  IScenePiece* CastlingPiece = nullptr;
  // For a castling: the rook's start square and destination, copied by the session; else 0.
  uint8_t CastlingFrom = 0;
  uint8_t CastlingTo = 0;
  uint8_t from = 0;
  // kIllegalCellIndex in the placeholder "no legal move" record.
  uint8_t to = 0;
  // Code that stood on `to` (en passant: on the removed pawn's square) before the move; set by
  // move.
  int8_t capturedType = 0;
  // Ordering value: piece-square gain for quiet moves, 127 captures, 50 king capture, 30 castling.
  int8_t positionalVal = 0;
  // Score slot; nothing computes it.
  int32_t val = 0;
  // Reply slot; nothing fills it. Shared by duplicate.
  std::shared_ptr<cgSimpleMove> bestResponse;
  // PieceType code of the moving piece, set by the session when the move is played.
  int32_t MovingPieceType = 0;
  // Code the pawn became on promotion, 0 if none chosen yet.
  int32_t PromotedType = 0;
  bool queened = false;
  // The move captured en passant; set by move.
  bool enPassant = false;
  // For an en-passant capture: the removed pawn's square, set by move from the record's own field.
  uint8_t attackingSquare = 0;
  // The session's half-move count after the move.
  int32_t numberMove = 0;
  // Placement string after the move, set by the session.
  std::string fen;
  // Castling-right letters after the move (subset of "KQkq"), set by the session.
  std::string castling;

  // "Type: <name>from: <from> to: <to>".
  virtual std::string ToString() const;
  // An independent record of the same kind with the fields a replay needs.
  virtual std::shared_ptr<cgSimpleMove> duplicate() const;
  // An en-passant record built from this one (the saved form keeps plain records only).
  virtual std::shared_ptr<cgEnPassantMove> toEnPassant() const;
  // A castling record built from this one, rook squares from CastlingFrom/CastlingTo.
  virtual std::shared_ptr<cgCastlingMove> toCastling() const;

  // The record as a castling or en-passant record, or null for other kinds.
  virtual const cgCastlingMove* AsCastling() const { return nullptr; }
  virtual const cgEnPassantMove* AsEnPassant() const { return nullptr; }
  bool IsCastling() const { return AsCastling() != nullptr; }
  bool IsEnPassant() const { return AsEnPassant() != nullptr; }
  // The placeholder that stands for "no legal move".
  bool IsPlaceholder() const { return to == kIllegalCellIndex; }
};

// A castling: from/to are the king's squares, secondFrom/secondTo the rook's.
class cgCastlingMove : public cgSimpleMove {
 public:
  cgCastlingMove() = default;
  cgCastlingMove(uint8_t from, uint8_t to, int posVal, uint8_t s_from, uint8_t s_to);

  uint8_t secondFrom = 0;
  uint8_t secondTo = 0;

  std::shared_ptr<cgSimpleMove> duplicate() const override;
  const cgCastlingMove* AsCastling() const override { return this; }
};

// An en-passant capture. Its own attackingSquare (the removed pawn) hides the base field; move
// copies it into the base field, which is the one a saved game keeps.
class cgEnPassantMove : public cgSimpleMove {
 public:
  cgEnPassantMove() = default;
  cgEnPassantMove(uint8_t from, uint8_t to, int posval, uint8_t attackSquare);

  uint8_t attackingSquare = 0;

  std::shared_ptr<cgSimpleMove> duplicate() const override;
  const cgEnPassantMove* AsEnPassant() const override { return this; }
};

using cgMovePtr = std::shared_ptr<cgSimpleMove>;

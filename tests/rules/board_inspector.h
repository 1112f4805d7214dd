/*
 * Reads the castling and en passant fields of a cgBoard without changing them, so that tests can
 * check them directly. The inspector keeps a reference and its methods fetch a field when called,
 * so one inspector follows the board through later changes. Numbers come back by value and square
 * lists as copied vectors.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "rules/cg_board.h"

// Read access to a board's bookkeeping for tests.
struct cgBoardInspector {
  // The board is not copied and must outlive the inspector, so do not pass a temporary and keep
  // the result.
  explicit cgBoardInspector(const cgBoard& b) : board(b) {}
  const cgBoard& board;

  uint8_t WhiteLeftRookMoves() const { return board._whiteLeftRookMoves; }
  uint8_t WhiteRightRookMoves() const { return board._whiteRightRookMoves; }
  uint8_t BlackLeftRookMoves() const { return board._blackLeftRookMoves; }
  uint8_t BlackRightRookMoves() const { return board._blackRightRookMoves; }
  uint8_t WhiteKingMoves() const { return board._whiteKingMoves; }
  uint8_t BlackKingMoves() const { return board._blackKingMoves; }
  // The field is dereferenced without a check, so it must point to a list. The returned copy does
  // not follow later changes.
  std::vector<uint8_t> WhiteRooksStart() const { return *board._whiteRooksStart; }
  std::vector<uint8_t> BlackRooksStart() const { return *board._blackRooksStart; }
  std::vector<uint8_t> WhiteLeftCross() const { return *board._whiteLeftCastleCrossSquares; }
  std::vector<uint8_t> WhiteRightCross() const { return *board._whiteRightCastleCrossSquares; }
  std::vector<uint8_t> BlackLeftCross() const { return *board._blackLeftCastleCrossSquares; }
  std::vector<uint8_t> BlackRightCross() const { return *board._blackRightCastleCrossSquares; }
  uint8_t WhiteKingLeftTo() const { return board._whiteKingLeftCastleTo; }
  uint8_t WhiteRookLeftTo() const { return board._whiteRookLeftCastleTo; }
  uint8_t WhiteKingRightTo() const { return board._whiteKingRightCastleTo; }
  uint8_t WhiteRookRightTo() const { return board._whiteRookRightCastleTo; }
  uint8_t BlackKingLeftTo() const { return board._blackKingLeftCastleTo; }
  uint8_t BlackKingRightTo() const { return board._blackKingRightCastleTo; }
  uint8_t EnPassantSquare() const { return board._enPassantSquare; }
  uint8_t EnPassantCapturesOn() const { return board._enPassantCapturesOn; }
};

#pragma once

// Bridges between cgBoard's public records and the bitboard generator. Used inside the rules
// core only.

#include <string>
#include <string_view>

#include "rules/bit_position.h"
#include "rules/cg_board.h"

class cgBoardInternals {
 public:
  // The en-passant pair the position offers: from the last move, or from the FEN's start state
  // while the history is empty.
  static void EnPassantPair(const cgBoard& board, uint8_t& square, uint8_t& capturesOn);
  // Castling right bits (rules_internal::kWhiteShort ...) the board's counters and pieces allow.
  static uint8_t CastlingBits(const cgBoard& board);
  // The position with `asWhite`'s side to move.
  static rules_internal::BitPosition ToBits(const cgBoard& board, bool asWhite);
  // The move record of a generated move; a promotion carries promotedType (0: none chosen).
  static cgMovePtr Record(const cgBoard& board, const rules_internal::BitPosition& pos,
                          rules_internal::Move16 m, int promotedType);
  // The generated move a record stands for (promotion kind from PromotedType, queen when 0).
  static bool Find(const rules_internal::BitPosition& pos, const cgSimpleMove& record,
                   rules_internal::Move16& out);
  // SAN of a legal move of pos's side to move, with "+" or "#".
  static std::string San(const rules_internal::BitPosition& pos, rules_internal::Move16 m,
                         bool withCheck = true);
  // The legal move of pos's side to move that a SAN text (check signs and annotations optional)
  // or a coordinate text (e2e4, e7e8q; a queen when the letter is missing) names; the error,
  // or empty when `found` is set.
  static std::string ResolveSan(const rules_internal::BitPosition& pos, std::string_view text,
                                rules_internal::Move16& found);
  static std::string ResolveCoordinate(const rules_internal::BitPosition& pos,
                                       std::string_view text, rules_internal::Move16& found);
  // Coordinate text of a generated move ("e7e8q").
  static std::string Coordinate(rules_internal::Move16 m);
};

// The square's name in the standard 8 x 8 board ("a8" .. "h1").
std::string StandardSquareName(int index);
// The index of a standard square name, or -1.
int StandardSquareIndex(std::string_view name);

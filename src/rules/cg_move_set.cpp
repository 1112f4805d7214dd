/*
 * Stores a movement pattern together with a value for each target that says how much the piece
 * gains by going there. The constructor copies the pattern and asks `_findPositionalValueAt` for
 * each entry, which passes real squares on to `PositionalValue`. That method subtracts the table
 * entry of the start square from that of the target.
 */
#include "rules/cg_move_set.h"

#include <array>
#include <cstdlib>

namespace {

// Piece-square tables in index order (a8 first). They only order generated moves.
using Table = std::array<int8_t, 64>;

// A gain is the difference of two entries stored in eight bits, so the spread within a table must
// stay at 127 or less. The widest spread now is 70, in the pawn and knight tables.
constexpr Table kPawnTable = {0,  0,  0,   0,   0,   0,   0,  0,   //
                              50, 50, 50,  50,  50,  50,  50, 50,  //
                              10, 10, 20,  30,  30,  20,  10, 10,  //
                              5,  5,  10,  25,  25,  10,  5,  5,   //
                              0,  0,  0,   20,  20,  0,   0,  0,   //
                              5,  -5, -10, 0,   0,   -10, -5, 5,   //
                              5,  10, 10,  -20, -20, 10,  10, 5,   //
                              0,  0,  0,   0,   0,   0,   0,  0};

constexpr Table kRookTable = {0,  0,  0,  0,  0,  0,  0,  0,   //
                              5,  10, 10, 10, 10, 10, 10, 5,   //
                              -5, 0,  0,  0,  0,  0,  0,  -5,  //
                              -5, 0,  0,  0,  0,  0,  0,  -5,  //
                              -5, 0,  0,  0,  0,  0,  0,  -5,  //
                              -5, 0,  0,  0,  0,  0,  0,  -5,  //
                              -5, 0,  0,  0,  0,  0,  0,  -5,  //
                              0,  0,  0,  5,  5,  0,  0,  0};

constexpr Table kKnightTable = {-50, -40, -30, -30, -30, -30, -40, -50,  //
                                -40, -20, 0,   0,   0,   0,   -20, -40,  //
                                -30, 0,   10,  15,  15,  10,  0,   -30,  //
                                -30, 5,   15,  20,  20,  15,  5,   -30,  //
                                -30, 0,   15,  20,  20,  15,  0,   -30,  //
                                -30, 5,   10,  15,  15,  10,  5,   -30,  //
                                -40, -20, 0,   5,   5,   0,   -20, -40,  //
                                -50, -40, -30, -30, -30, -30, -40, -50};

constexpr Table kBishopTable = {-20, -10, -10, -10, -10, -10, -10, -20,  //
                                -10, 0,   0,   0,   0,   0,   0,   -10,  //
                                -10, 0,   5,   10,  10,  5,   0,   -10,  //
                                -10, 5,   5,   10,  10,  5,   5,   -10,  //
                                -10, 0,   10,  10,  10,  10,  0,   -10,  //
                                -10, 10,  10,  10,  10,  10,  10,  -10,  //
                                -10, 5,   0,   0,   0,   0,   5,   -10,  //
                                -20, -10, -10, -10, -10, -10, -10, -20};

constexpr Table kQueenTable = {-20, -10, -10, -5, -5, -10, -10, -20,  //
                               -10, 0,   0,   0,  0,  0,   0,   -10,  //
                               -10, 0,   5,   5,  5,  5,   0,   -10,  //
                               -5,  0,   5,   5,  5,  5,   0,   -5,   //
                               0,   0,   5,   5,  5,  5,   0,   -5,   //
                               -10, 5,   5,   5,  5,  5,   0,   -10,  //
                               -10, 0,   5,   0,  0,  0,   0,   -10,  //
                               -20, -10, -10, -5, -5, -10, -10, -20};

// The sign is dropped, so -1 and 1 both find the pawn table. Kings and unknown codes get null,
// which `PositionalValue` turns into a gain of 0.
const Table* TableFor(int type) {
  switch (std::abs(type)) {
    case 1:
      return &kPawnTable;
    case 2:
      return &kRookTable;
    case 3:
      return &kKnightTable;
    case 4:
      return &kBishopTable;
    case 5:
      return &kQueenTable;
    default:
      return nullptr;
  }
}

// An index outside the 64 entries counts as 0 instead of reading past the table.
int Entry(const Table& t, int index) {
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : 0;
}

}  // namespace

cgMoveSet::cgMoveSet(const std::vector<int>& movesp, uint8_t fromp, int8_t typesp)
    : from(fromp), type(typesp) {
  // Separators get a value too, so entry i of `positionalValues` belongs to entry i of `moves`.
  // Squares are narrowed to eight signed bits, which limits them to 127. `from` and `type` are set
  // before this loop because the value lookup reads them.
  moves.reserve(movesp.size());
  positionalValues.reserve(movesp.size());
  for (int m : movesp) {
    moves.push_back(static_cast<int8_t>(m));
    positionalValues.push_back(_findPositionalValueAt(m));
  }
}

int8_t cgMoveSet::_findPositionalValueAt(int at) const {
  if (at < 0) return 0;
  return PositionalValue(type, from, at);
}

// A knight going from 57 to 42 gains 10 - (-40) = 50, and a pawn going from 52 to 36 gains 20 -
// (-20) = 40. A negative result means the target is worth less than the start.
int8_t cgMoveSet::PositionalValue(int type, int from, int to) {
  const Table* table = TableFor(type);
  if (table == nullptr) return 0;
  return static_cast<int8_t>(Entry(*table, to) - Entry(*table, from));
}

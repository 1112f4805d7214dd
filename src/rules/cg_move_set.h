#pragma once

#include <cstdint>
#include <vector>

// One piece kind's movement pattern from one square on an empty board. In `moves`, -1 ends a ray
// (or a pawn's forward steps) and -2 starts a pawn's capture targets.
class cgMoveSet {
 public:
  cgMoveSet() = default;
  // typesp: 1 white pawn, -1 black pawn, 2 rook, 3 knight, 4 bishop, 5 queen, 6 king.
  cgMoveSet(const std::vector<int>& movesp, uint8_t fromp, int8_t typesp);

  uint8_t from = 0;
  std::vector<int8_t> moves;
  int8_t type = 0;
  // One ordering value per entry of `moves` (0 for separators).
  std::vector<int8_t> positionalValues;

  // Piece-square gain of arriving on `at` from `from`; 0 for separators and kings.
  int8_t _findPositionalValueAt(int at) const;
  // The same gain for a pattern type moving from one square to another.
  static int8_t PositionalValue(int type, int from, int to);
};

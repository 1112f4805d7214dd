#pragma once

#include <cstdint>
#include <vector>

// Builds the empty-board movement patterns for a board of the given width and height.
class cgMoveGenerator {
 public:
  cgMoveGenerator(int width, int height);

  std::vector<int> EmulateQueenAt(int pos) const;
  std::vector<int> EmulateRookAt(int pos) const;
  std::vector<int> EmulateBishopAt(int pos) const;
  std::vector<int> EmulateKnightAt(int indexPosition) const;
  std::vector<int> EmulateKingAt(int indexPosition) const;
  // [forward, (double, -1)?, -2, captures...]; white pawns move toward index 0.
  std::vector<int> EmulatePawnAt(int indexPosition, bool white) const;
  // Each direction's squares up to the edge, every ray closed by -1.
  std::vector<int> FindRayMoves(const std::vector<int>& directions, int indexPosition) const;

  int8_t _LEFT, _LEFT_DOWN, _DOWN, _RIGHT_DOWN, _RIGHT, _RIGHT_UP, _UP, _LEFT_UP;
  std::vector<int> _leftDir;
  std::vector<int> _rightDir;
  std::vector<int> _rightBorder;
  std::vector<int> _leftBorder;
  std::vector<int> _whitePawnRow;
  std::vector<int> _blackPawnRow;
  uint8_t _maxCellIndex;

 private:
  // A step d from square s that would wrap around a side edge.
  bool _forbidden(int s, int d) const;
  bool _onBoard(int s) const { return s >= 0 && s < _maxCellIndex; }
};

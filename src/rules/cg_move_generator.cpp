/*
 * Lists the squares each piece could reach from a given square if the board were empty. The
 * constructor turns the width into index steps and records the side columns and pawn rows; the
 * `Emulate` methods then walk those steps, checking each one with `_forbidden` for side edges and
 * `_onBoard` for top and bottom.
 */
#include "rules/cg_move_generator.h"

#include <algorithm>

// With a width of 8, down is 8, up is -8 and left-down is 7. `_maxCellIndex` is one past the last
// square, 64 on an 8 by 8 board, and must fit in eight bits.
cgMoveGenerator::cgMoveGenerator(int width, int height)
    : _LEFT(-1),
      _LEFT_DOWN(static_cast<int8_t>(width - 1)),
      _DOWN(static_cast<int8_t>(width)),
      _RIGHT_DOWN(static_cast<int8_t>(width + 1)),
      _RIGHT(1),
      _RIGHT_UP(static_cast<int8_t>(1 - width)),
      _UP(static_cast<int8_t>(-width)),
      _LEFT_UP(static_cast<int8_t>(-1 - width)),
      _maxCellIndex(static_cast<uint8_t>(width * height)) {
  _leftDir = {_LEFT_DOWN, _LEFT, _LEFT_UP};
  _rightDir = {_RIGHT_DOWN, _RIGHT, _RIGHT_UP};
  for (int r = 0; r < height; ++r) {
    _rightBorder.push_back(width - 1 + r * width);
    _leftBorder.push_back(r * width);
  }
  for (int c = 0; c < width; ++c) {
    _whitePawnRow.push_back((height - 2) * width + c);
    _blackPawnRow.push_back(width + c);
  }
}

// The range check alone misses side edges: from 8, a step left gives 7, which is on the board but
// at the far end of the row above.
bool cgMoveGenerator::_forbidden(int s, int d) const {
  auto has = [](const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  };
  return (has(_leftBorder, s) && has(_leftDir, d)) || (has(_rightBorder, s) && has(_rightDir, d));
}

std::vector<int> cgMoveGenerator::FindRayMoves(const std::vector<int>& directions,
                                               int indexPosition) const {
  std::vector<int> out;
  for (int d : directions) {
    int s = indexPosition;
    while (!_forbidden(s, d) && _onBoard(s + d)) {
      s += d;
      out.push_back(s);
    }
    // Written even for an empty ray. A rook on 0 gives -1, -1, then 8 to 56 and -1, then 1 to 7
    // and -1.
    out.push_back(-1);
  }
  return out;
}

std::vector<int> cgMoveGenerator::EmulateQueenAt(int pos) const {
  return FindRayMoves({_LEFT, _LEFT_DOWN, _DOWN, _RIGHT_DOWN, _RIGHT, _RIGHT_UP, _UP, _LEFT_UP},
                      pos);
}

std::vector<int> cgMoveGenerator::EmulateRookAt(int pos) const {
  return FindRayMoves({_UP, _LEFT, _DOWN, _RIGHT}, pos);
}

std::vector<int> cgMoveGenerator::EmulateBishopAt(int pos) const {
  return FindRayMoves({_LEFT_UP, _RIGHT_UP, _LEFT_DOWN, _RIGHT_DOWN}, pos);
}

std::vector<int> cgMoveGenerator::EmulateKingAt(int indexPosition) const {
  std::vector<int> out;
  for (int d : {_LEFT, _LEFT_DOWN, _DOWN, _RIGHT_DOWN, _RIGHT, _RIGHT_UP, _UP, _LEFT_UP}) {
    if (!_forbidden(indexPosition, d) && _onBoard(indexPosition + d))
      out.push_back(indexPosition + d);
  }
  return out;
}

std::vector<int> cgMoveGenerator::EmulateKnightAt(int indexPosition) const {
  const int up = _UP, down = _DOWN, left = _LEFT, right = _RIGHT;
  // Each jump is split into single steps because `_forbidden` knows only steps of one column; a
  // direct offset such as -10 would pass it and wrap.
  const int paths[8][3] = {{up, up, left},     {up, up, right},     {left, left, up},
                           {left, left, down}, {down, down, left},  {down, down, right},
                           {right, right, up}, {right, right, down}};
  std::vector<int> out;
  for (const auto& path : paths) {
    int s = indexPosition;
    bool ok = true;
    for (int d : path) {
      if (_forbidden(s, d) || !_onBoard(s + d)) {
        ok = false;
        break;
      }
      s += d;
    }
    if (ok) out.push_back(s);
  }
  return out;
}

std::vector<int> cgMoveGenerator::EmulatePawnAt(int indexPosition, bool white) const {
  const int f = white ? _UP : _DOWN;
  const auto& startRow = white ? _whitePawnRow : _blackPawnRow;
  std::vector<int> out;
  if (_onBoard(indexPosition + f)) out.push_back(indexPosition + f);
  // On an 8 by 8 board a white pawn on 52 gives 44, 36, -1, -2, 43, 45. Away from the start row
  // the -1 is left out, so -2 is the marker to rely on.
  if (std::find(startRow.begin(), startRow.end(), indexPosition) != startRow.end()) {
    out.push_back(indexPosition + 2 * f);
    out.push_back(-1);
  }
  out.push_back(-2);
  const int captures[2] = {white ? _LEFT_UP : _LEFT_DOWN, white ? _RIGHT_UP : _RIGHT_DOWN};
  for (int d : captures) {
    if (!_forbidden(indexPosition, d) && _onBoard(indexPosition + d))
      out.push_back(indexPosition + d);
  }
  return out;
}

/*
 * Keeps a cursor on squares 0 to 63 and turns presses into pick-up, put-back and drop requests.
 * Move changes only _square, so a piece stays held while the cursor travels; Activate compares the
 * two and only reads the board.
 */
#include "session/square_cursor.h"

#include <algorithm>

void SquareCursor::SetSquare(int square) {
  _square = std::clamp(square, 0, 63);
}

void SquareCursor::Move(Arrow arrow, bool blackAtBottom) {
  int row = _square / 8, col = _square % 8;
  int dr = 0, dc = 0;
  switch (arrow) {
    case Arrow::Up:
      dr = -1;
      break;
    case Arrow::Down:
      dr = 1;
      break;
    case Arrow::Left:
      dc = -1;
      break;
    case Arrow::Right:
      dc = 1;
      break;
  }
  if (blackAtBottom) {
    dr = -dr;
    dc = -dc;
  }
  // Row and column are clamped separately, so Right on square 7 stays there instead of wrapping to
  // 8.
  row = std::clamp(row + dr, 0, 7);
  col = std::clamp(col + dc, 0, 7);
  _square = row * 8 + col;
}

SquareCursor::Action SquareCursor::Activate(const cgBoard& board, bool whitePieces) {
  const int code = board.At(static_cast<uint8_t>(_square));
  const bool own = code != 0 && (code > 0) == whitePieces;
  if (!_held) {
    if (!own) return {};
    _held = _square;
    return {Action::Kind::PickUp, _square, -1};
  }
  if (*_held == _square) {
    _held.reset();
    return {Action::Kind::PutBack, _square, -1};
  }
  const int from = *_held;
  if (own) {
    _held = _square;
    return {Action::Kind::PickUp, _square, -1};
  }
  _held.reset();
  return {Action::Kind::Drop, from, _square};
}

// A square cursor for play without a mouse: arrow keys move it over the board as the player
// sees it, Space or Enter picks up the piece under it and puts it down on another square.
#pragma once

#include <optional>

#include "rules/cg_board.h"

class SquareCursor {
 public:
  enum class Arrow { Up, Down, Left, Right };

  // What pressing Space or Enter asks for.
  struct Action {
    enum class Kind { None, PickUp, PutBack, Drop } kind = Kind::None;
    int from = -1;
    int to = -1;
  };

  // Square index (a8 = 0 .. h1 = 63).
  int Square() const { return _square; }
  void SetSquare(int square);
  std::optional<int> Held() const { return _held; }

  // Moves one square as seen from the player's side (up is toward the opponent); stays at the
  // edge. `blackAtBottom` turns the directions round.
  void Move(Arrow arrow, bool blackAtBottom);
  // Space/Enter: picks up an own piece, re-picks another own piece, puts the held piece back
  // when pressed on its own square, otherwise asks to drop it here (legality is the session's).
  Action Activate(const cgBoard& board, bool whitePieces);
  void Release() { _held.reset(); }

 private:
  int _square = 52;  // e2
  std::optional<int> _held;
};

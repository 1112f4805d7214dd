// Beside the board during a game: the moves in SAN numbered in pairs with the current one
// marked (a finished game's move opens the review there), the move being typed with its
// message, and the keyboard's square cursor drawn as a ring over the board.
#pragma once

#include <string>
#include <vector>

#include "app/ui/widgets.h"

class GameSession;
class ReviewBoardView;

namespace ui {

struct UiServices;

// The game's moves as "1. e4 e5" rows, and the same as cells ("1." with "e4" and "e5"; a game
// begun by black has an empty first cell); `currentPly` is the ply shown on the board (review
// included) and `totalPlies` all of the game's.
struct MoveListRows {
  std::vector<std::string> rows;
  std::vector<UiFrame::CellRow> cells;
  int currentPly = 0;
  int totalPlies = 0;
  bool blackFirst = false;
  // The row of the current ply, -1 at the start.
  int CurrentRow() const;
  // Its cell: 0 white's move, 1 black's.
  int CurrentCell() const;
  // The plies played once the move of a cell is on the board.
  int PlyAt(int row, int cell) const;
};
MoveListRows BuildMoveList(const GameSession& session, const ReviewBoardView* review);

// Steps the review of the finished game to `ply` (after that many half-moves), entering it first
// when the game is over and the review is not shown yet.
void ReviewAtPly(UiServices& services, int ply);
// Steps the finished game on the board to `ply` through the review's steps, without showing
// the review screen.
void StepBoardToPly(UiServices& services, int ply);

class MoveListPanel {
 public:
  // Scope "Gameplay": "Gameplay/MoveList", "Gameplay/TypedMove", "Gameplay/TypedMessage".
  void Draw(UiFrame& ui, UiServices& services);
  // The list alone ("<Screen>/MoveList"), when its toggle shows it: the review has it too.
  static void DrawList(UiFrame& ui, UiServices& services);
};

}  // namespace ui

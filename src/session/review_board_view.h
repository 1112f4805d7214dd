#pragma once

#include <vector>

#include "platform/scene.h"
#include "rules/cg_simple_move.h"

class cgChessBoardScript;

// The review screen after a game: steps backward and forward through the finished game.
class ReviewBoardView {
 public:
  ReviewBoardView(platform::SceneObject& object, cgChessBoardScript& board);

  void Fire(ActiveObjectCallback callback);
  void Close();

  // The previous and next buttons.
  void UndoMove();
  void NextMove();
  void StateButton();
  void ResetMoves() { moves.clear(); }

  bool PreviousEnabled() const { return _previousEnabled; }
  bool NextEnabled() const { return _nextEnabled; }
  bool IsShown() const { return _shown; }

  // Records taken back; the last one is replayed next.
  std::vector<cgMovePtr> moves;

 private:
  platform::SceneObject& _object;
  cgChessBoardScript* _board;
  bool _previousEnabled = false;
  bool _nextEnabled = false;
  bool _shown = false;
};

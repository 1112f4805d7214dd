#pragma once

#include <memory>

#include "platform/scene.h"
#include "rules/cg_simple_move.h"
#include "rules/piece_types.h"
#include "session/session_hooks.h"

class cgChessBoardScript;
class cgChessPieceScript;

// The promotion popup: asks for the piece a player's pawn on the far row becomes. The move is
// already on the board with the pawn shown; the choice completes it, and only then does the
// game continue (game-end check, engine reply).
class PromotionView {
 public:
  explicit PromotionView(platform::SceneObject& object);

  platform::SceneObject& Fire();
  void Close();

  // Called by the controller when the rules core asks for the piece: opens the popup through
  // the popup machine and remembers the move and the board the choice completes it on.
  void Open(cgChessBoardScript& board, const cgMovePtr& move, bool white);
  // The player's choice: the kind, given as its white piece (PieceType::WhiteQueen for a queen).
  void SetFigure(PieceType figure, bool white);
  // The four buttons.
  void OnKnightPress() { SetFigure(PieceType::WhiteKnight, WhitePromotion); }
  void OnBishopPress() { SetFigure(PieceType::WhiteBishop, WhitePromotion); }
  void OnQueenPress() { SetFigure(PieceType::WhiteQueen, WhitePromotion); }
  void OnRookPress() { SetFigure(PieceType::WhiteRook, WhitePromotion); }
  void UpdateBoard() { Close(); }
  bool IsOpen() const { return _open; }

  // Set by the composition root.
  // The popups as the session sees them; null: the popup shows itself.
  ISessionUi* popupStateMachine = nullptr;
  ISoundPlayer* musicManager = nullptr;
  ISessionUi* gameplayView = nullptr;

  cgMovePtr Move;
  bool WhitePromotion = true;
  cgChessPieceScript* _piece = nullptr;
  cgChessBoardScript* _board = nullptr;
  bool flag = true;

 private:
  platform::SceneObject& _object;
  bool _open = false;
};

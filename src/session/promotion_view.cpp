/*
 * Shows the promotion choice and finishes the waiting move once a figure is picked. Open stores
 * the board, the move and the colour; a button press then reaches SetFigure, which writes the
 * piece to the abstract board and the scene piece before play goes on. `flag` is false only while
 * a choice is awaited, so a press at another time just closes the popup.
 */
#include "session/promotion_view.h"

#include <spdlog/spdlog.h>

#include "session/cg_chess_board_script.h"
#include "session/saver_board.h"

PromotionView::PromotionView(platform::SceneObject& object) : _object(object) {
  _object.SetActive(false);
}

platform::SceneObject& PromotionView::Fire() {
  _object.SetActive(true);
  _open = true;
  flag = false;
  if (gameplayView) gameplayView->SetGameButtonsInteractable(false);
  return _object;
}

void PromotionView::Close() {
  // A repeated call changes nothing, which lets SetFigure end with Close on the path that has
  // already closed the popup.
  if (!_open) return;
  _object.SetActive(false);
  _open = false;
  flag = true;
}

void PromotionView::Open(cgChessBoardScript& board, const cgMovePtr& move, bool white) {
  _board = &board;
  auto remember = [this, move, white](platform::SceneObject&) {
    spdlog::debug("promoting piece: {}",
                  _board->GetLastPiece() ? _board->GetLastPiece()->Owner().Name() : "none");
    Move = move;
    WhitePromotion = white;
  };
  if (popupStateMachine) {
    popupStateMachine->ShowPopup(SessionPopup::Promotion);
    remember(_object);
  } else {
    remember(Fire());
  }
}

void PromotionView::SetFigure(PieceType figure, bool white) {
  const int figureType = KindOf(Code(figure));
  // Not waiting for a choice, or shown without a move to complete.
  if (flag || !_board) {
    Close();
    return;
  }
  if (gameplayView) gameplayView->SetGameButtonsInteractable(true);
  cgChessBoardScript& board = *_board;
  // The piece standing on the promotion square (the last moved one).
  _piece = Move ? board._getPieceOn(board.AbstractBoard().SquareNames[Move->to]) : nullptr;
  // Without a remembered move, or with no piece found on its target square, the last moved piece
  // is taken instead.
  if (!_piece) _piece = board.GetLastPiece();
  if (Move) {
    Move->queened = true;
    (*board.AbstractBoard().squares)[Move->to] = static_cast<int8_t>(figureType);
    Move->PromotedType = figureType;
    if (_piece) {
      const GameDimension dimension =
          gameplayView ? gameplayView->CurrentDimension() : GameDimension::ThreeD;
      // The scene piece carries its colour in the sign: positive for white, negative for black.
      _piece->SetType(white ? figureType : -figureType, true, white, dimension);
      _piece->PieceData.Promoted = true;
    }
    flag = true;
    Close();
    if (popupStateMachine) popupStateMachine->ShowPopup(SessionPopup::None);
    // The new piece must be in place by now, since it can give mate. The end check comes first,
    // then the save, then the engine's turn.
    board._checkGameOver(true);
    board.SaveAfterMove();
    board.TryMoveEngine();
    if (musicManager) musicManager->PlaySound(SoundType::Promote);
    Move = nullptr;
  } else {
    spdlog::debug("returned");
  }
  Close();
}

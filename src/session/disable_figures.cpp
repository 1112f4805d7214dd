/*
 * Blocks piece picking while held: a press saves the board's colour and sets None, a release
 * restores it.
 */
#include "session/disable_figures.h"

#include "session/cg_chess_board_script.h"

void DisableFigures::OnPointerDown(const platform::PointerEventData&) {
  if (!_board) return;
  _color = _board->PieceColor_();
  _board->SetPieceColor_(PieceColor::None);
}

void DisableFigures::OnPointerUp(const platform::PointerEventData&) {
  if (_board) _board->SetPieceColor_(_color);
}

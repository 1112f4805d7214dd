/*
 * Colours a board square through its sprite and passes taps to the controller; without a sprite,
 * the colour calls do nothing.
 */
#include "session/cg_square_script.h"

#include "session/cg_chess_board_script.h"

namespace {
// Has static lifetime because CurrentColor returns a reference to it.
const platform::Vec4 kNoColor{1, 1, 1, 1};
}

void cgSquareScript::OnAttach() {
  mainSprite = Owner().GetComponent<platform::Renderable>();
  if (mainSprite) startColor = mainSprite->color;
}

const platform::Vec4& cgSquareScript::CurrentColor() const {
  return mainSprite ? mainSprite->color : kNoColor;
}

void cgSquareScript::changeColor(const platform::Vec4& color) {
  if (mainSprite) mainSprite->color = color;
}

// Runs no timer: the colour stays until something changes it.
void cgSquareScript::highlightTemporarily(const platform::Vec4& hightlightColor) {
  changeColor(hightlightColor);
}

void cgSquareScript::ChangeSprite(int spriteId) {
  if (mainSprite) mainSprite->meshId = spriteId;
}

void cgSquareScript::OnPointerDown(const platform::PointerEventData& /*event*/) {
  if (_board) _board->TryMoveToSquare(this);
}

#pragma once

#include "platform/input.h"
#include "rules/piece_types.h"

class cgChessBoardScript;

// An overlay control over the board (a panel the camera is dragged on): while it is held no
// piece can be picked up; on release the side's colour comes back.
class DisableFigures : public platform::Component, public platform::IPointerHandler {
 public:
  cgChessBoardScript* _board = nullptr;
  PieceColor _color = PieceColor::None;

  void OnPointerDown(const platform::PointerEventData& event) override;
  void OnPointerUp(const platform::PointerEventData& event) override;
};

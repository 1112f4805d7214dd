// The promotion popup: the piece a pawn on the far rank becomes.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class PromotionPopup : public Popup {
 public:
  PromotionPopup(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::Promotion, services) {}
  platform::SceneObject& Fire() override;
  void Close() override;
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

// Standings: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class BrackestView : public Popup {
 public:
  BrackestView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::Brackest, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

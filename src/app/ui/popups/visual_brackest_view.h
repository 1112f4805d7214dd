// Knock-Out: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class VisualBrackestView : public Popup {
 public:
  VisualBrackestView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::VisualBrackest, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

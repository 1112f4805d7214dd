// The knock-out tree of the international level: sixteen places over four rounds, each
// participant's path lit up as far as it has come (the player's in gold).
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

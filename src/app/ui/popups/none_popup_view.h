// The empty popup: showing it hides every other popup.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class NonePoopupView : public Popup {
 public:
  NonePoopupView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::None, services) {}
  void Draw(UiFrame&) override {}
};

}  // namespace ui

// Profile: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class LoginView : public Popup {
 public:
  LoginView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::Login, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

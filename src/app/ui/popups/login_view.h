// The login popup: the player's portrait (pressed: choose where a new one comes from), the
// two photo buttons, the name field and play, which records that the player has been here.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class LoginView : public Popup {
 public:
  LoginView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::Login, services) {}
  void Draw(UiFrame& ui) override;

 protected:
  void OnFire() override;
  void OnClose() override;
};

// The portrait's texture for a screen (0 headless or before the window can show pictures).
std::uintptr_t PortraitTexture(UiServices& services);

}  // namespace ui

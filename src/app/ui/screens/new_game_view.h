// The new-game screen: the opponent is chosen here, then the pre-game customisation follows.
// Until the opponent gallery is built it offers the engine's strength alone.
#pragma once

#include <functional>

#include "app/ui/screen.h"

namespace ui {

class NewGameView : public Screen {
 public:
  NewGameView(platform::SceneObject& object, UiServices& services);
  void Draw(UiFrame& ui) override;
  // The continue button runs a click sound and then `action` (the gallery sets it).
  void SetContinueButton(std::function<void()> action);

 private:
  void OnFire() override;
  std::function<void()> _continue;
  int _level = 3;
};

}  // namespace ui

// The settings popup: the board toggles (legal moves, last move, hints), the two volumes, the
// graphics switch, and back to the pause screen or the main menu.
#pragma once

#include <memory>

#include "app/ui/persisted_controls.h"
#include "app/ui/player_options.h"
#include "app/ui/screen.h"

namespace ui {

class SettingView : public Popup {
 public:
  SettingView(platform::SceneObject& object, UiServices& services);
  void Draw(UiFrame& ui) override;
  // Back to the pause screen during a pause, else to the main menu.
  void Back();

 private:
  void OnFire() override;
  UI::Switch _graphics{Platform(_services).Prefs(), "LowGraphics", true};
  PlayerOptions _playerOptions{Platform(_services).Prefs()};
  std::unique_ptr<UI::LowGraphicsMode> _lowGraphics;
};

}  // namespace ui

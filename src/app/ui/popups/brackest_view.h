// The Swiss table: every participant of the level, one column per game, sorted by total; the
// player's row in gold. After a game it closes with Continue (the game goes on), from the
// location strip or the pause screen with Back.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class BrackestView : public Popup {
 public:
  BrackestView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::Brackest, services) {}
  void Draw(UiFrame& ui) override;

 private:
  void OnFire() override;
};

}  // namespace ui

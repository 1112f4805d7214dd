// The end screen of a single game: the result and its reason, the playing time, the record
// against the opponent, the draw explanation, restart, review and the main menu. A won game's
// title glows.
#pragma once

#include "app/ui/screen.h"

class cgGameOverScript;

namespace ui {

class GameOverView : public Screen {
 public:
  GameOverView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::GameOver, services) {}
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  void Draw(UiFrame& ui) override;
  bool Animating() const override;
};

}  // namespace ui

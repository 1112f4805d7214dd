// The first screen of a new career: the player's name and portrait, then on to the location
// choice.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class NewTournamentView : public Screen {
 public:
  NewTournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::NewTournament, services) {}
  void Draw(UiFrame& ui) override;

 private:
  void OnFire() override;
  void OnClose() override;
};

}  // namespace ui

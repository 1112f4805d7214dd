// The location choice between the main menu and the tournament screen: the player's name, the
// difficulty of the next career and the levels reached so far.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class ChooseLocationTournamentView : public Screen {
 public:
  ChooseLocationTournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::ChooseLocationTournament, services) {}
  void Draw(UiFrame& ui) override;

 private:
  void OnFire() override;
  void OnClose() override;
};

}  // namespace ui

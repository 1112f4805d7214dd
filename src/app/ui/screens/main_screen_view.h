// The main menu: continue the stored game, a new game, the tournament career, customisation,
// settings, the profile and statistics, about, quit.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class MainScreenView : public Screen {
 public:
  MainScreenView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::Menu, services) {}
  void Draw(UiFrame& ui) override;
  // The tournament button: the login popup first while the player has never confirmed it,
  // then the stored career's location choice, or a new career.
  void OpenTournament();
};

}  // namespace ui

// New Tournament: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class NewTournamentView : public Screen {
 public:
  NewTournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::NewTournament, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

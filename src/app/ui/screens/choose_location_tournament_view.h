// Choose Location: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class ChooseLocationTournamentView : public Screen {
 public:
  ChooseLocationTournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::ChooseLocationTournament, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

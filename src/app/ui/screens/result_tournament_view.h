// Tournament Result: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class ResultTournamentView : public Screen {
 public:
  ResultTournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::ResultTournament, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

// Tournament: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class TournamentView : public Screen {
 public:
  TournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::Tournament, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

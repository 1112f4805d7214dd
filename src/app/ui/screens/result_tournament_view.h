// The result of a tournament level: qualified for the next, or eliminated from the career.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class ResultTournamentView : public Screen {
 public:
  ResultTournamentView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::ResultTournament, services) {}
  void Draw(UiFrame& ui) override;

 private:
  void OnFire() override;
  void OnClose() override;
};

}  // namespace ui

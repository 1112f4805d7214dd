// World Champion: stands in until its screen is built; it says what will be there.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class ResultWorldTournamentView : public Popup {
 public:
  ResultWorldTournamentView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::ResultWorldTournament, services) {}
  void Draw(UiFrame& ui) override;
};

}  // namespace ui

// The champion's popup: the player's name, the career's difficulty and its total playing time.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class ResultWorldTournamentView : public Popup {
 public:
  ResultWorldTournamentView(platform::SceneObject& object, UiServices& services)
      : Popup(object, PopupType::ResultWorldTournament, services) {}
  void Draw(UiFrame& ui) override;

 private:
  void OnFire() override;
  void OnClose() override;
};

}  // namespace ui

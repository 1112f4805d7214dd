// The pause screen: whose turn it is and against whom, resume, restart (single games), the
// bracket (tournament games), settings, resignation with its question, and the menu.
#pragma once

#include "app/ui/screen.h"

namespace ui {

class PauseView : public Screen {
 public:
  PauseView(platform::SceneObject& object, UiServices& services)
      : Screen(object, UIViewState::Pause, services) {}
  void Draw(UiFrame& ui) override;

  void SetInfo();
  void WarningResign();
  void Loose();
  void OpenMenu();
  const std::string& Info() const { return _info; }
  // The player's name on the pause screen (the profile sets it).
  std::function<std::string()> playerName;
  // The tournament's current opponent (the tournament sets it).
  std::function<std::string()> currentTournamentOpponent;

 private:
  void OnFire() override { SetInfo(); }
  std::string _info;
};

}  // namespace ui

// The choices players ask for beyond the board toggles: take-backs, a natural thinking time,
// spoken moves and the move list, each a persisted toggle, shown in the settings.
#pragma once

#include "app/ui/persisted_controls.h"
#include "app/ui/widgets.h"
#include "session/player_toggles.h"

namespace ui {

struct UiServices;

class PlayerOptions {
 public:
  PlayerOptions();
  // The toggles, and the speech service's problem when moves cannot be spoken.
  void Draw(UiFrame& ui, UiServices& services);

  UI::ToggleSave allowTakeBacks{std::string(toggles::kAllowTakeBacks), true};
  UI::ToggleSave naturalThinkingTime{std::string(toggles::kNaturalThinkingTime), true};
  UI::ToggleSave speakMoves{std::string(toggles::kSpeakMoves), false};
  UI::ToggleSave moveList{std::string(toggles::kMoveList), true};
  UI::ToggleSave coach{std::string(toggles::kCoach), false};
};

}  // namespace ui

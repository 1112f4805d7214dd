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
  // The toggles are kept in `store`.
  explicit PlayerOptions(PrefsStore& store);
  // The toggles, and the speech service's problem when moves cannot be spoken.
  void Draw(UiFrame& ui, UiServices& services);

  UI::ToggleSave allowTakeBacks;
  UI::ToggleSave naturalThinkingTime;
  UI::ToggleSave speakMoves;
  UI::ToggleSave moveList;
  UI::ToggleSave coach;

 private:
  PrefsStore& _store;
};

}  // namespace ui

#include "app/ui/screens/tournament_view.h"

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"

namespace ui {

void TournamentView::Draw(UiFrame& ui) {
  DrawStandIn(
      ui, "TOURNAMENT",
      "The career's current level: its table, the next opponent and the next game.\nComing soon.",
      "MAIN MENU", [this] { _services.menu->OpenMainPanel(); });
}

}  // namespace ui

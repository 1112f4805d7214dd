#include "app/ui/screens/result_tournament_view.h"

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"

namespace ui {

void ResultTournamentView::Draw(UiFrame& ui) {
  DrawStandIn(ui, "TOURNAMENT RESULT",
              "How the level ended: your place, your points and what comes next.\nComing soon.",
              "MAIN MENU", [this] { _services.menu->OpenMainPanel(); });
}

}  // namespace ui

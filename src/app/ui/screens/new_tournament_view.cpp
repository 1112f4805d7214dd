#include "app/ui/screens/new_tournament_view.h"

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"

namespace ui {

void NewTournamentView::Draw(UiFrame& ui) {
  DrawStandIn(ui, "NEW TOURNAMENT",
              "Choose the difficulty of a new career: five levels from a cafe to the world "
              "title.\nComing soon.",
              "MAIN MENU", [this] { _services.menu->OpenMainPanel(); });
}

}  // namespace ui

#include "app/ui/screens/choose_location_tournament_view.h"

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"

namespace ui {

void ChooseLocationTournamentView::Draw(UiFrame& ui) {
  DrawStandIn(ui, "CHOOSE LOCATION",
              "The career's locations, each with its difficulty; the unlocked ones can be "
              "played.\nComing soon.",
              "MAIN MENU", [this] { _services.menu->OpenMainPanel(); });
}

}  // namespace ui

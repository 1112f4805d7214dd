#include "app/ui/popups/result_world_tournament_view.h"

#include "app/ui/router.h"
#include "app/ui/ui_services.h"

namespace ui {

void ResultWorldTournamentView::Draw(UiFrame& ui) {
  DrawStandIn(ui, "WORLD CHAMPION", "The world championship's result.\nComing soon.", "CLOSE",
              [this] { _services.router->Popups().Fire(PopupType::None); });
}

}  // namespace ui

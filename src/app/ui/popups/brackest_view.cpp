#include "app/ui/popups/brackest_view.h"

#include "app/ui/router.h"
#include "app/ui/ui_services.h"

namespace ui {

void BrackestView::Draw(UiFrame& ui) {
  DrawStandIn(ui, "STANDINGS",
              "The Swiss table of the level: every player's games and points.\nComing soon.",
              "CLOSE", [this] { _services.router->Popups().Fire(PopupType::None); });
}

}  // namespace ui

#include "app/ui/popups/visual_brackest_view.h"

#include "app/ui/router.h"
#include "app/ui/ui_services.h"

namespace ui {

void VisualBrackestView::Draw(UiFrame& ui) {
  DrawStandIn(ui, "KNOCK-OUT",
              "The knock-out tree of sixteen players over four rounds.\nComing soon.", "CLOSE",
              [this] { _services.router->Popups().Fire(PopupType::None); });
}

}  // namespace ui

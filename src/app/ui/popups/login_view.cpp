#include "app/ui/popups/login_view.h"

#include "app/ui/router.h"
#include "app/ui/ui_services.h"

namespace ui {

void LoginView::Draw(UiFrame& ui) {
  DrawStandIn(ui, "PROFILE",
              "Your name and your portrait, from a picture file or a webcam.\nComing soon.",
              "CLOSE", [this] { _services.router->Popups().Fire(PopupType::None); });
}

}  // namespace ui

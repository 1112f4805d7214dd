/*
 * Draws the about popup: fixed texts, a rate button and a close button that fires PopupType::None.
 * Rating hangs on two separate settings: goRate decides whether the button can be pressed,
 * rateAvailable whether a press calls it or only shows a notice.
 */
#include "app/ui/popups/about_view.h"

#include "velmora_version.h"

#include "app/ui/router.h"

namespace ui {

namespace {
// Shared by the notice after a press and the dim line under the button, so both say the same.
constexpr const char* kRatingUnavailable = "Rating is not available in this build.";
}  // namespace

void AboutView::Draw(UiFrame& ui) {
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 600;
  ui.BeginPanel("about", placement);
  ui.Label("Title", "VELMORA CHESS", TextStyle::Title, Align::Center);
  ui.Separator();
  ui.Label("Text",
           "A chess game against opponents that feel like people, in rooms of your choice. "
           "Every rule of chess, hints, take-backs, reviews and a tournament career.",
           TextStyle::Body);
  ui.Label("Engine", "The computer side is played by Stockfish, a free UCI chess engine.",
           TextStyle::Dim);
  ui.Label("Fonts", "Type: Lato, EB Garamond and DejaVu Sans.", TextStyle::Dim);
  // Joined at compile time, so VELMORA_VERSION has to be a string literal.
  ui.Label("Version", "Version " VELMORA_VERSION, TextStyle::Dim);
  ui.Spacing(6);
  ButtonOptions rate;
  rate.style = ButtonStyle::Primary;
  // An empty std::function throws when called, so the button is enabled only once goRate is set.
  rate.enabled = static_cast<bool>(goRate);
  ui.Button(
      "_rateGame", "RATE THE GAME",
      [this] {
        // Without a store page the press still answers, with what it cannot do.
        if (!rateAvailable) {
          _services.router->Notify(kRatingUnavailable);
          return;
        }
        goRate();
      },
      rate);
  if (!rateAvailable)
    ui.Label("RateUnavailable", kRatingUnavailable, TextStyle::Dim, Align::Center);
  ui.Button("Back", "CLOSE", [this] { _services.router->Popups().Fire(PopupType::None); });
  ui.EndPanel();
}

}  // namespace ui

#include "app/ui/popups/result_world_tournament_view.h"

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"

namespace ui {

void ResultWorldTournamentView::OnFire() {
  _services.tournament->world->Fire();
}

void ResultWorldTournamentView::OnClose() {
  _services.tournament->world->Close();
}

void ResultWorldTournamentView::Draw(UiFrame& ui) {
  ::ResultWorldTournamentView& v = *_services.tournament->world;
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 1040;
  ui.BeginPanel("champion", placement);
  ui.Label("Crown", "<color=#D7BB75>*  *  *</color>", TextStyle::Title, Align::Center);
  ui.Label("Title", "WORLD CHESS CHAMPIONSHIP", TextStyle::Title, Align::Center);
  ui.Label("Congratulations", "YOU'RE THE NEW <color=#D7BB75>WORLD CHESS CHAMPION!</color>",
           TextStyle::Large, Align::Center);
  ui.Label("_name", v.name, TextStyle::Large, Align::Center);
  ui.Label("_level", v.level, TextStyle::Body, Align::Center);
  ui.Label("_time", v.time, TextStyle::Body, Align::Center);
  ui.Spacing();
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "_home", "MAIN MENU", [&v] { v.PressHome(); }, primary);
  ui.EndPanel();
}

}  // namespace ui

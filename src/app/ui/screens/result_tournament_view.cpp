/*
 * Draws the outcome of a tournament from the model held by the tournament's result screen, which
 * is fired and closed along with this view. The model's flags decide which rows and buttons
 * appear, and presses go back to the result screen, so no decision about the outcome is made here.
 */
#include "app/ui/screens/result_tournament_view.h"

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"

namespace ui {

void ResultTournamentView::OnFire() {
  _services.tournament->result->Fire();
}

void ResultTournamentView::OnClose() {
  _services.tournament->result->Close();
}

void ResultTournamentView::Draw(UiFrame& ui) {
  ResultTournamentScreen& screen = *_services.tournament->result;
  const Tournament::Logic::ResultTournamentModel& v = screen.View();
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 760;
  ui.BeginPanel("result", placement);
  if (v.crown) ui.Label("Crown", "<color=#D7BB75>*  *  *</color>", TextStyle::Title, Align::Center);
  ui.Label("_title", v.title, TextStyle::TitleLarge, Align::Center);
  ui.Banner("_top", v.top, v.light ? colors::Gold : colors::Loss);
  if (v.middleShown) ui.Label("_middle", v.middle, TextStyle::Large, Align::Center);
  // The flag alone is not enough here, unlike for the middle line: an empty text would otherwise
  // still take up a row.
  if (v.bottomShown && !v.bottom.empty())
    ui.Label("_bottom", v.bottom, TextStyle::Body, Align::Center);
  ui.Separator();
  ui.Label("_name", v.name, TextStyle::Body, Align::Center);
  ui.Label("_level", v.level, TextStyle::Body, Align::Center);
  ui.Spacing();
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  // The way onward depends on the model's flag; MAIN MENU below is offered in every case, so the
  // screen can always be left.
  if (v.winButtons)
    ui.Button(
        "_nextTournament", "NEXT TOURNAMENT", [&screen] { screen.PressNextTournament(); }, primary);
  // The share group: a screenshot with the boast text.
  if (v.share && _services.share) ui.Button("_share", "SHARE", _services.share);
  ui.Button("_home", "MAIN MENU", [&screen] { screen.PressHome(); });
  ui.EndPanel();
}

}  // namespace ui

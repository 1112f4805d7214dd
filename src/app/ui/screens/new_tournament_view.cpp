/*
 * Draws the start of a new career and leaves its state to the tournament's model, which is fired
 * and closed together with this view. Draw refreshes the player's name in the model, adds a
 * suggested difficulty for a player with rated games, and hands the continue press back to the
 * model. The portrait button opens the login popup without changing the view.
 */
#include "app/ui/screens/new_tournament_view.h"

#include "app/cg_menu_script.h"
#include "app/player_progress.h"
#include "app/tournament_wiring.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"

namespace ui {

namespace {

// The career difficulty whose opponents are about the player's strength.
TournamentSkill SuggestedTournamentSkill(double rating) {
  // The limits are exclusive and tested in rising order, so a rating of 1299 gives Beginner, 1300
  // already gives Easy, and 2100 or more falls through to Master.
  if (rating < 1300) return TournamentSkill::Beginner;
  if (rating < 1500) return TournamentSkill::Easy;
  if (rating < 1700) return TournamentSkill::Intermediate;
  if (rating < 1900) return TournamentSkill::Advanced;
  if (rating < 2100) return TournamentSkill::Expert;
  return TournamentSkill::Master;
}

}  // namespace

void NewTournamentView::OnFire() {
  _services.tournament->newTournament->Fire();
}

void NewTournamentView::OnClose() {
  _services.tournament->newTournament->Close();
}

void NewTournamentView::Draw(UiFrame& ui) {
  ::NewTournamentModel& model = *_services.tournament->newTournament;
  // Refreshed on every draw, before NameLabel is read below, so a name changed while the view is
  // open does not wait for the next OnFire.
  model.RefreshName();
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 620;
  ui.BeginPanel("newTournament", placement);
  ui.Label("Title", "NEW CAREER", TextStyle::TitleLarge, Align::Center);
  ui.Label("Text",
           "Five tournaments from a local cafe to the world championship. Qualify at each level "
           "to reach the next.",
           TextStyle::Dim);  // wrapped: a centred line would run past the panel
  ui.Separator();
  ui.Label("_name", model.NameLabel(), TextStyle::Large, Align::Center);
  if (_services.progress) {
    const PlayerRating rating = _services.progress->Rating();
    // Without a rated game the rating says nothing about the player yet, so no suggestion is made.
    if (rating.games > 0)
      ui.Label("_suggestedSkill",
               rating.Label() + ": we suggest the " +
                   TournamentSkillName(SuggestedTournamentSkill(rating.rating)) + " difficulty",
               TextStyle::Dim, Align::Center);
  }
  ButtonOptions quiet;
  quiet.style = ButtonStyle::Quiet;
  ui.Button(
      "_photo", "CHANGE PORTRAIT", [this] { _services.router->Popups().Fire(PopupType::Login); },
      quiet);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "_continue", "CONTINUE", [&model] { model.PressContinue(); }, primary);
  ui.Button("_back", "MAIN MENU", [this] { _services.menu->OpenMainPanel(); });
  ui.EndPanel();
}

}  // namespace ui

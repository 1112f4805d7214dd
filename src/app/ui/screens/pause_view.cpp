/*
 * Draws the pause menu and carries out its choices through the menu script, with separate paths
 * for tournament and single games. The info line is built by SetInfo when the view fires and then
 * kept, so Draw repeats the stored text and does not follow later changes. Resigning goes through
 * a warning first, and Loose runs when it is confirmed.
 */
#include "app/ui/screens/pause_view.h"

#include <algorithm>
#include <cctype>

#include "app/cg_menu_script.h"
#include "app/tournament_wiring.h"
#include "app/ui/router.h"
#include "app/ui/warning.h"
#include "platform/prefs.h"
#include "session/game_session.h"

namespace ui {

namespace {

// Works byte by byte, so multi-byte UTF-8 letters are not converted as characters. The unsigned
// char parameter matters, since std::toupper is undefined for negative values other than EOF.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

// The playerName hook wins over the stored "Name" preference, and the tournament hook over the
// menu's active opponent while a tournament game is on. The opponent's name is put in capitals,
// the player's is left as written.
void PauseView::SetInfo() {
  const std::string name =
      playerName ? playerName() : Platform(_services).Prefs().GetString("Name", "PLAYER");
  const std::string turn = _services.session->PlayersTurn() ? name : "ENEMY";
  std::string opponent = _services.menu->activeOpponent.Name;
  if (TournamentGameOn(_services) && currentTournamentOpponent)
    opponent = currentTournamentOpponent();
  _info =
      "<color=white>TURN:</color> " + turn + "  <color=white>OPPONENT</color>: " + Upper(opponent);
}

void PauseView::WarningResign() {
  Warning& w = *_services.warning;
  w.SetData("Warning", "Are you sure you want to resign?", Answer([this] { Loose(); }, "Yes"),
            Answer([&w] { w.Close(); }, "Cancel"));
  // Cleared before Fire, so the question opens with no back listener left from an earlier use of
  // the shared warning.
  w.ClearBackListener();
  w.Fire();
}

// The pause is undone first, by returning to the gameplay view, clearing the flag and resetting
// the background, so that Resign acts on a running game.
void PauseView::Loose() {
  _services.router->Views().Fire(UIViewState::Gameplay);
  _services.menu->flags.IsPaused = false;
  _services.menu->SetStateBackground(false);
  _services.menu->Resign();
}

void PauseView::OpenMenu() {
  cgMenuScript& menu = *_services.menu;
  // Tested before anything is left or reset, because it decides which of the two board resets
  // applies. Neither path asks for confirmation.
  if (TournamentGameOn(_services)) {
    menu.LeaveTournamentBoard();
    menu.ResetTournamentBoard(true);
  } else {
    menu.ResetBoard(false, true);
  }
  menu.OpenMainPanel();
}

void PauseView::Draw(UiFrame& ui) {
  cgMenuScript& menu = *_services.menu;
  const bool tournament = TournamentGameOn(_services);
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 520;
  ui.BeginPanel("pause", placement);
  ui.Label("Title", "PAUSED", TextStyle::Title, Align::Center);
  ui.Label("Info", "<color=#D7BB75>" + _info + "</color>", TextStyle::Body, Align::Center);
  ui.Separator();
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "Continue", "RESUME", [&menu] { menu.Continue(); }, primary);
  // A tournament game offers the bracket in the place where a single game offers a restart.
  if (tournament)
    ui.Button("_breckestButton", "STANDINGS",
              [this] { _services.tournament->view->OpenBrackets(false); });
  else
    ui.Button("_restartButton", "RESTART", [&menu] { menu.RestartGame(false); });
  ui.Button("OpenSettingPanel", "SETTINGS", [&menu] { menu.OpenSettingPanel(); });
  ButtonOptions danger;
  danger.style = ButtonStyle::Danger;
  ui.Button(
      "_resignButton", "RESIGN", [this] { WarningResign(); }, danger);
  ui.Button("OpenMenu", "MAIN MENU", [this] { OpenMenu(); });
  ui.EndPanel();
}

}  // namespace ui

/*
 * Draws the main menu panel and wires its buttons either to the menu script, which starts or
 * continues games, or to the router, which switches views and opens popups. Draw holds no state of
 * its own: it asks the menu script whether a game can be continued and builds the buttons from the
 * answer. The tournament button goes through OpenTournament, which picks its target view from
 * whether a saved tournament exists.
 */
#include "app/ui/screens/main_screen_view.h"

#include "app/cg_menu_script.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"
#include "platform/prefs.h"

namespace ui {

void MainScreenView::OpenTournament() {
  Router& router = *_services.router;
  // The popup does not hold up the rest: the view below is fired in the same call, without waiting
  // for the player to answer the login.
  if (!Platform(_services).Prefs().HasKey("FirstOpen")) router.Popups().Fire(PopupType::Login);
  const bool saved = _services.menu->HasSavedTournament();
  router.Views().Fire(saved ? UIViewState::ChooseLocationTournament : UIViewState::NewTournament);
}

void MainScreenView::Draw(UiFrame& ui) {
  cgMenuScript& menu = *_services.menu;
  Router& router = *_services.router;
  PanelPlacement placement;
  placement.x = 0.06f;
  placement.pivotX = 0.0f;
  placement.width = 470;
  ui.BeginPanel("menu", placement);
  ui.Label("Title", "VELMORA", TextStyle::TitleLarge, Align::Center);
  ui.Label("Subtitle", "C H E S S", TextStyle::Gold, Align::Center);
  ui.Spacing(10);
  ui.Separator();
  ui.Spacing(6);
  if (menu.ContinueButtonShown()) {
    ButtonOptions primary;
    primary.style = ButtonStyle::Primary;
    ui.Button(
        "ContinueButton", "CONTINUE GAME", [&menu] { menu.Play(true); }, primary);
  }
  ButtonOptions main;
  // Keeps a single primary button among the game buttons: CONTINUE GAME when it is shown,
  // otherwise NEW GAME.
  main.style = menu.ContinueButtonShown() ? ButtonStyle::Secondary : ButtonStyle::Primary;
  ui.Button(
      "OpenNewGamePanel", "NEW GAME", [&menu] { menu.PlayNewGame(); }, main);
  ui.Button("_tournament", "TOURNAMENT", [this] { OpenTournament(); });
  ui.Button("OpenCustomizationPanel", "CUSTOMIZE", [&menu] { menu.OpenCustomizationPanel(); });
  // Side by side in pairs: with CONTINUE GAME as well the panel still fits a 720-pixel window.
  ButtonOptions half;
  // Two halves take 402 of the panel's 470, which leaves 68 for the gap and the padding; a wider
  // half could push the second button past the edge.
  half.width = 201;
  ui.Button(
      "_library", "YOUR GAMES", [&router] { router.Views().Fire(UIViewState::Library); }, half);
  ui.SameLine();
  ui.Button(
      "_training", "TRAINING", [&router] { router.Views().Fire(UIViewState::Training); }, half);
  ui.Spacing(4);
  // The labels and popup types cross here: PROFILE opens Login, while STATISTICS below opens
  // Profile.
  ui.Button(
      "_profile", "PROFILE", [&router] { router.Popups().Fire(PopupType::Login); }, half);
  ui.SameLine();
  ui.Button(
      "_stats", "STATISTICS", [&router] { router.Popups().Fire(PopupType::Profile); }, half);
  ui.Button(
      "_settings", "SETTINGS", [&router] { router.Popups().Fire(PopupType::Settings); }, half);
  ui.SameLine();
  ui.Button(
      "_about", "ABOUT", [&router] { router.Popups().Fire(PopupType::About); }, half);
  ui.Spacing(4);
  ButtonOptions quiet;
  quiet.style = ButtonStyle::Quiet;
  ui.Button(
      "Quit", "Quit", [this] { _services.loop->RequestQuit(); }, quiet);
  ui.EndPanel();
}

}  // namespace ui

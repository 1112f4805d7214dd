/*
 * Draws the controls around a running game and turns presses into calls on the session, the scene
 * and the menu. OnFire takes over the opponent and enables the buttons, then OnEnable starts the
 * tournament clock and may raise the tutorial, which disables them again. The button state, the
 * tutorial flag and the dimension live in the shared sessionUi, and Draw reads them back from
 * there. The clock, the fade and the zoom timers capture this view and are held as disposables, so
 * a new one can replace the old.
 */
#include "app/ui/screens/gameplay_view.h"

#include <fmt/format.h>

#include "app/cg_menu_script.h"
#include "app/session_adapters.h"
#include "app/ui/router.h"
#include "platform/chess_utils_prefs.h"
#include "platform/frame_loop.h"
#include "platform/prefs.h"
#include "session/cg_chess_board_script.h"
#include "session/game_session.h"
#include "session/player_toggles.h"

namespace ui {

namespace {
constexpr const char* kDimensionKey = "Dimension";
}

GameplayView::GameplayView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::Gameplay, services) {}

// Hours are neither padded nor capped: 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5
// seconds, so "1:02:05". A negative count shows as "0:00:00".
std::string GameplayView::ClockText(long long totalSeconds) {
  if (totalSeconds < 0) totalSeconds = 0;
  return fmt::format("{}:{:02}:{:02}", totalSeconds / 3600, (totalSeconds / 60) % 60,
                     totalSeconds % 60);
}

GameDimension GameplayView::CurrentDimension() const {
  return _services.sessionUi->dimension;
}

bool GameplayView::IsShowingTutorial() const {
  return _services.sessionUi->tutorialShowing;
}

// One flag covers pause, take-back, hint and the camera buttons. Draw also requires the tutorial
// to be closed, so passing true does not open them under the overlay.
void GameplayView::SetButtonState(bool state) {
  _services.sessionUi->SetGameButtonsInteractable(state);
}

void GameplayView::SetOpponent(const std::string& sprite, const std::string& name) {
  _iconEnemy = sprite;
  _nameEnemy = name;
}

void GameplayView::ShowNextRound(std::function<void()> onEndAnim) {
  SetButtonState(false);
  _services.sessionUi->ShowNextRoundBanner();
  // The buttons come back two seconds later and after onEndAnim has run, so no press from this bar
  // lands before the new round is set up. An empty onEndAnim is allowed.
  _services.loop->After(2.0, [this, onEndAnim] {
    if (onEndAnim) onEndAnim();
    SetButtonState(true);
  });
}

void GameplayView::OnFire() {
  cgMenuScript& menu = *_services.menu;
  const bool tournament = TournamentGameOn(_services);
  // In a tournament the menu's opponent is not used: the portrait and name stay as SetOpponent
  // last left them.
  if (!menu.activeOpponent.Name.empty() && !tournament)
    SetOpponent(menu.activeOpponent.Icon, menu.activeOpponent.Name);
  // Must come before OnEnable, which switches the buttons off again when the tutorial is due.
  SetButtonState(true);
  OnEnable();
  if (!menu.activeOpponent.Name.empty()) LoadDimension();
}

void GameplayView::OnEnable() {
  _key = "Tutorial";
  // Drops the clock of an earlier opening, so that two timers never tick at once and a normal game
  // after a tournament has none.
  _clock.Dispose();
  if (TournamentGameOn(_services)) {
    _key = "TutorialTournament";
    _clock = _services.loop->GetTimers().Every(1.0, [this] {
      // The tournament can end while the screen stays open; the clock then stops itself at its
      // next tick.
      if (!TournamentGameOn(_services)) {
        _clock.Dispose();
        return;
      }
      SessionUi& port = *_services.sessionUi;
      // Tick first, then read, so the text shows the value after this second. Both callbacks are
      // optional, and without a seconds source the clock shows zero.
      if (port.tournamentClockTick) port.tournamentClockTick();
      _timer = ClockText(port.tournamentClockSeconds ? port.tournamentClockSeconds() : 0);
    });
  }
  // 1 means the tutorial was closed before; a missing key reads as 0 and shows it. Normal and
  // tournament games have separate keys, so each kind shows its own tutorial once.
  if (Platform(_services).Prefs().GetInt(_key, 0) == 1) return;
  _services.sessionUi->tutorialShowing = true;
  SetButtonState(false);
}

// Relies on _key as OnEnable chose it for this kind of game. The engine is released last, once the
// overlay is down and the buttons are on.
void GameplayView::CloseTutorial() {
  Platform(_services).Prefs().SetInt(_key, 1);
  _services.sessionUi->tutorialShowing = false;
  SetButtonState(true);
  _services.session->LetEngineMove();
}

void GameplayView::OnClose() {
  _services.session->StopThinkingMark();
  _clock.Dispose();
}

// A missing preference counts as "ThreeD". "TwoD" is handled before the rotation is looked at,
// because the flat view has a single camera preset for both colours.
void GameplayView::LoadDimension() {
  const std::string stored = Platform(_services).Prefs().GetString(kDimensionKey, "ThreeD");
  if (stored == "TwoD") {
    SwitchDimension2D(true);
    return;
  }
  const bool rotation = _services.scene->RotationEnabled();
  if (rotation) {
    if (stored == "ThreeD") SwitchDimension3D(true, true);
  } else {
    SetCameraToCurrentColor();
  }
}

// With save false the view changes for now and the stored preference keeps its value.
void GameplayView::SwitchDimension2D(bool save) {
  if (save) Platform(_services).Prefs().SetString(kDimensionKey, "TwoD");
  _services.sessionUi->dimension = GameDimension::TwoD;
  _services.scene->SetDimension(true);
  _services.scene->CameraPreset("2d");
}

void GameplayView::SwitchDimension3D(bool save, bool ignore) {
  (void)ignore;
  if (save) Platform(_services).Prefs().SetString(kDimensionKey, "ThreeD");
  _services.sessionUi->dimension = GameDimension::ThreeD;
  _services.scene->SetDimension(false);
  const bool rotation = _services.scene->RotationEnabled();
  // With the rotation locked the camera follows the session's camera colour; with it free, the
  // side shown at the bottom decides.
  if (!rotation) {
    SetCameraToCurrentColor();
  } else {
    _services.scene->CameraPreset(_services.session->BlackAtBottom() ? "black" : "white");
  }
}

void GameplayView::SetCameraToCurrentColor() {
  const PieceColor current = _services.session->CameraColor();
  _services.scene->CameraPreset(current == PieceColor::White ? "white" : "black");
  if (current != _services.session->LastCameraColor()) _services.session->SetLastCameraColor(current);
}

// Starts from the current alpha, so a fade that interrupts another goes on without a jump.
// _zoomFading stays true until the end and is what Animating() reports.
void GameplayView::Fade(float to, double seconds) {
  _fade.Dispose();
  const float from = _zoomAlpha;
  const double start = _services.loop->GetTime().unscaledTime;
  _zoomFading = true;
  _fade = _services.loop->EveryFrame([this, from, to, start, seconds] {
    // Going from 1 to 0 in 0.5 s, 0.2 s after the start gives t = 0.4 and an alpha of 0.6. A
    // duration of zero or less finishes on the first frame instead of dividing by zero.
    const double t = seconds > 0 ? (_services.loop->GetTime().unscaledTime - start) / seconds : 1.0;
    // t is capped at 1, so a late frame cannot carry the alpha past its target.
    _zoomAlpha = from + (to - from) * static_cast<float>(t < 1 ? t : 1);
    if (t >= 1) {
      _zoomFading = false;
      _fade.Dispose();
    }
  });
}

// Cancels the pending steps of CloseZoom; a fade already running is held in _fade and goes on.
void GameplayView::KillThread() {
  if (threadForZoom.ActiveCount() > 0) threadForZoom.Clear();
}

void GameplayView::OpenZoom() {
  KillThread();
  _zoomInteractable = true;
  Fade(1.0f, 0.5);
}

// With a delay of 3 the fade starts at 3.0 s and ends at 3.5 s, and presses are taken until 4.0 s.
// Both timers go into threadForZoom, so KillThread can stop the sequence at either step.
void GameplayView::CloseZoom(double delay) {
  threadForZoom.Add(_services.loop->After(delay, [this] {
    Fade(0.0f, 0.5);
    threadForZoom.Add(_services.loop->After(1.0, [this] { _zoomInteractable = false; }));
  }));
}

void GameplayView::Draw(UiFrame& ui) {
  cgMenuScript& menu = *_services.menu;
  SessionUi& port = *_services.sessionUi;
  const bool tournament = TournamentGameOn(_services);
  const bool buttons = port.buttonsInteractable && !port.tutorialShowing;

  // The opponent, top left.
  PanelPlacement top;
  top.x = 0.015f;
  top.y = 0.02f;
  top.pivotX = 0;
  top.pivotY = 0;
  top.width = 320;
  ui.BeginPanel("opponent", top);
  const std::uintptr_t texture = !_iconEnemy.empty() ? _services.scene->Texture(_iconEnemy) : 0;
  ui.Image("_iconEnemy", texture, 56, 56);
  ui.SameLine();
  ui.Label("_nameEnemy", _nameEnemy.empty() ? std::string("OPPONENT") : _nameEnemy,
           TextStyle::Large);
  // The first tick comes a second after opening; until then the clock shows "0:00:00".
  if (tournament) ui.Label("timer", _timer.empty() ? ClockText(0) : _timer, TextStyle::Gold);
  ui.EndPanel();

  // The game's buttons, top right.
  PanelPlacement bar;
  bar.x = 0.985f;
  bar.y = 0.02f;
  bar.pivotX = 1;
  bar.pivotY = 0;
  bar.width = 210;
  bar.background = false;
  ui.BeginPanel("buttons", bar);
  ButtonOptions b;
  b.enabled = buttons;
  b.height = 46;
  ui.Button(
      "Pause", "PAUSE", [this] { _services.session->Pause(); }, b);
  if (!tournament) {
    ButtonOptions undo = b;
    undo.enabled = buttons && port.undoInteractable;
    if (toggles::TakeBacksAllowed(Platform(_services).Prefs()))
      ui.Button(
          "UndoMove", "TAKE BACK", [this] { _services.session->TakeBack(); }, undo);
    ButtonOptions hint = b;
    hint.enabled = buttons && menu.HintButtonInteractable && menu.StateHintButton;
    ui.Button(
        "BestMove", "HINT", [this] { _services.session->Hint(); }, hint);
  }
  // Read once, so the rest of this frame is drawn for one mode even if a press switches it.
  const bool twoD = CurrentDimension() == GameDimension::TwoD;
  if (twoD)
    ui.Button(
        "_dimension2D", "3D VIEW", [this] { SwitchDimension3D(true, false); }, b);
  else
    ui.Button(
        "_dimension3D", "2D VIEW", [this] { SwitchDimension2D(true); }, b);
  if (!twoD) {
    const bool locked = !_services.scene->RotationEnabled();
    ui.Button(
        "_freezCamera", locked ? "FREE VIEW" : "LOCK VIEW", [&menu] { menu.LockCamera(); }, b);
  }
  // Either condition keeps the buttons drawn: the alpha during a fade, the flag for the half
  // second after it.
  if (_zoomInteractable || _zoomAlpha > 0.01f) {
    ButtonOptions zoom = b;
    zoom.width = 90;
    zoom.enabled = buttons && _zoomInteractable;
    ui.Button(
        "_plusZoom", "+",
        [this] {
          _services.scene->ZoomIn();
          // Each press restarts the wait: a press two seconds into it moves the fade from 3 s to 5
          // s. Without KillThread the older timer would still fade the buttons out early.
          KillThread();
          CloseZoom(3);
        },
        zoom);
    ui.SameLine();
    ui.Button(
        "_minusZoom", "-",
        [this] {
          _services.scene->ZoomOut();
          KillThread();
          CloseZoom(3);
        },
        zoom);
  }
  ButtonOptions eye;
  eye.style = ButtonStyle::Quiet;
  eye.height = 40;
  eye.enabled = buttons;
  ui.Button(
      "ShowDimension", port.dimensionHintShown ? "Hide help" : "Help",
      [&port] { port.dimensionHintShown = !port.dimensionHintShown; }, eye);
  ui.EndPanel();
  if (port.dimensionHintShown) {
    PanelPlacement hint;
    hint.x = 0.985f;
    hint.y = 0.5f;
    hint.pivotX = 1;
    hint.width = 360;
    ui.BeginPanel("dimensionHint", hint);
    if (!twoD) ui.Label("ThreeD", "<color=#D7BB75>2D VIEW</color> shows the board from above.");
    if (twoD) ui.Label("TwoD", "<color=#D7BB75>3D VIEW</color> brings back the room.");
    if (!twoD)
      ui.Label("Cam",
               "<color=#D7BB75>LOCK VIEW</color> keeps the camera still; right-drag turns it.");
    ui.EndPanel();
  }

  if (port.tutorialShowing) {
    PanelPlacement tut;
    tut.width = 620;
    ui.BeginPanel("tutorial", tut);
    ui.Label("TutorialTitle", "HOW TO PLAY", TextStyle::Title, Align::Center);
    ui.Separator();
    ui.Label("TutorialText",
             "Drag a piece to move it; its legal squares light up. Right-drag turns the view, "
             "the wheel zooms, Home resets the view.",
             TextStyle::Body);
    // Tournaments have no take-back or hint button, so their tutorial leaves both lines out.
    if (!tournament) {
      ui.Label("_undoMoveTutorial", "<color=#D7BB75>TAKE BACK</color> undoes your last move.");
      ui.Label("_hintTutorial", "<color=#D7BB75>HINT</color> shows a good move for you.");
    }
    ui.Label("TutorialKeys", "Escape pauses the game; F1 opens the console.", TextStyle::Dim);
    ButtonOptions ok;
    ok.style = ButtonStyle::Primary;
    ui.Button(
        "CloseTutorial", "GOT IT", [this] { CloseTutorial(); }, ok);
    ui.EndPanel();
  }
  _moveList.Draw(ui, _services);
}

}  // namespace ui

/*
 * Shows the end of a game from the state of cgGameOverScript, which is opened and closed together
 * with the screen. Draw reads the result, time and record from the script, and adds the opening
 * and rating change when player progress is available. Most buttons hand over to the script; the
 * engine review goes through the router to the review screen.
 */
#include "app/ui/screens/game_over_view.h"

#include "app/player_progress.h"
#include "app/ui/router.h"
#include "app/ui/screens/game_review_view.h"
#include "app/ui/ui_services.h"

#include <cmath>

#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"
#include "session/cg_game_over_script.h"
#include "session/game_session.h"

namespace ui {

// The base class gets an empty callback, and the caller's goes to the script alone, so this method
// does not hand it out twice.
void GameOverView::Fire(ActiveObjectCallback callback) {
  Screen::Fire({});
  _services.gameOver->Fire(std::move(callback));
}

void GameOverView::Close() {
  Screen::Close();
  // The script may already be closed by the time the screen closes; the test avoids closing it a
  // second time.
  if (_services.gameOver->IsShown()) _services.gameOver->Close();
}

// The same flag turns on the title's glow in Draw, whose colour changes with time.
bool GameOverView::Animating() const {
  return _services.gameOver->winEffectsPlaying;
}

void GameOverView::Draw(UiFrame& ui) {
  cgGameOverScript& g = *_services.gameOver;
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 600;
  ui.BeginPanel("gameover", placement);
  std::uint32_t titleColor = colors::Gold;
  if (g.winEffectsPlaying && _services.loop) {
    // The won game's title glows: its brightness follows a slow pulse.
    const double t = _services.loop->GetTime().unscaledTime;
    // k swings between 0.5 and 1.0, about once every 2.1 seconds (2 * pi / 3).
    const float k = 0.75f + 0.25f * static_cast<float>(std::sin(t * 3.0));
    const auto channel = [k](unsigned v) {
      // Blends the channel towards white as k falls. At k = 1 the value stays as it is; at k = 0.5
      // the blue 0x75 (117) becomes 186.
      return static_cast<std::uint32_t>(std::min(255.0f, v * k + (1 - k) * 255));
    };
    // Packed with red in the top byte and full alpha in the lowest.
    titleColor = channel(0xD7) << 24 | channel(0xBB) << 16 | channel(0x75) << 8 | 0xFF;
  }
  ui.Banner("displayText", g.displayText, titleColor);
  // How it ended and the score, as played on the screen ("Checkmate · 0-1").
  const std::string detail = _services.session->View().result.Detail();
  if (!detail.empty()) ui.Label("reason", detail, TextStyle::Dim, Align::Center);
  if (!g.drawResult.empty() && g.buttonDraw) {
    ui.Label("drawResult", g.drawResult, TextStyle::Large, Align::Center);
    ButtonOptions quiet;
    quiet.style = ButtonStyle::Quiet;
    ui.Button(
        "PressDrawButton", "What does this draw mean?", [&g] { g.PressDrawButton(); }, quiet);
  }
  if (_services.progress) {
    const std::string opening = _services.progress->OpeningOf(*_services.session);
    if (!opening.empty()) ui.Label("opening", opening, TextStyle::Dim, Align::Center);
  }
  ui.Label("timeGame", "TIME  <color=#D7BB75>" + g.timeGame + "</color>", TextStyle::Body,
           Align::Center);
  if (_services.progress)
    if (std::optional<double> change = _services.progress->LastChange())
      ui.Label("ratingChange",
               _services.progress->Rating().Label() + "  <color=#D7BB75>" +
                   RatingChangeText(*change) + "</color>",
               TextStyle::Body, Align::Center);
  ui.Separator();
  ui.Label("Record",
           "YOUR RECORD AGAINST " +
               (g.Opponent._name.empty() ? std::string("THE OPPONENT") : g.Opponent._name),
           TextStyle::Dim, Align::Center);
  ui.Label("_win", g.PlayerStats._win, TextStyle::Body, Align::Center);
  ui.Label("_loose", g.PlayerStats._loose, TextStyle::Body, Align::Center);
  ui.Label("_draw", g.PlayerStats._draw, TextStyle::Body, Align::Center);
  ui.Spacing(6);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "ResetButton", "PLAY AGAIN", [&g] { g.ResetBoard(); }, primary);
  ui.Button("ReviewGame", "REVIEW THE GAME", [&g] { g.ReviewGame(); });
  if (_services.library && _services.router)
    ui.Button("AnalyseGame", "ENGINE REVIEW", [this] {
      // The lookup can give null, in which case the button does nothing.
      if (auto* review = _services.router->ScreenAs<GameReviewView>(UIViewState::GameReview))
        review->OpenFinishedGame();
    });
  ui.Button("MainMenuButton", "MAIN MENU", [&g] { g.MainMenu(); });
  ui.EndPanel();
}

}  // namespace ui

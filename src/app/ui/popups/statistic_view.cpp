/*
 * Shows the player's stored record and rating. Firing the popup loads the record once and turns it
 * into strings, which Draw only lays out; a record that changes while the popup is open needs
 * another Fill() to appear. The rating block is different: it asks the progress object at each
 * draw, and is left out when there is none.
 */
#include "app/ui/popups/statistic_view.h"

#include <fmt/format.h>

#include "app/player_progress.h"
#include "app/ui/router.h"
#include "opponents/statistic_data.h"
#include "platform/prefs.h"
#include "services/analytics.h"

namespace ui {

void DrawPlayerRating(UiFrame& ui, PlayerProgress& progress) {
  const PlayerRating rating = progress.Rating();
  ui.Label("_rating", rating.Label(), TextStyle::Large);
  const std::vector<LibraryRating>& history = progress.History();
  std::vector<float> curve;
  // While the whole history fits, the graph starts where every player starts.
  if (static_cast<int>(history.size()) == rating.games)
    curve.push_back(static_cast<float>(PlayerRating{}.rating));
  // The starting rating goes in front only when there is a row for each rated game: 3 rows for 3
  // games make 4 points, while 50 rows for 60 games stay 50, as their first row is not the
  // player's first game.
  for (const LibraryRating& row : history) curve.push_back(static_cast<float>(row.rating));
  // A line needs two points: an empty history with no games leaves just the starting one and draws
  // no graph, while the first rated game is enough for one.
  if (curve.size() >= 2) ui.Graph("_ratingGraph", curve, 56);
  const int assisted = progress.AssistedGames();
  const std::string counted =
      rating.games == 0 ? "No rated game yet: play an opponent of the gallery."
                        : fmt::format("{} rated game{}", rating.games, rating.games == 1 ? "" : "s");
  // With 12 rated games, 3 of them assisted, this reads "12 rated games, 3 with take-backs or
  // hints"; with none assisted the second part is dropped.
  ui.Label("_ratedGames",
           assisted == 0 ? counted
                         : fmt::format("{}, {} with take-backs or hints", counted, assisted),
           TextStyle::Dim);
}

void StatisticView::OnFire() {
  Fill();
  if (_services.analytics) _services.analytics->LogEvent("Visit Profile");
}

void StatisticView::Fill() {
  const StatisticData data = StatisticData::Load(Platform(_services).Prefs());
  wins = std::to_string(data._wins);
  draws = std::to_string(data._draws);
  loses = std::to_string(data._loses);
  games = std::to_string(data.GamesPlayed());
  bots = std::to_string(data._bots);
  time = data.PlayingTimeLabel();
}

void StatisticView::Draw(UiFrame& ui) {
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 560;
  ui.BeginPanel("stats", placement);
  ui.Label("Title", "STATISTICS", TextStyle::Title, Align::Center);
  ui.Image("_photo", portrait ? portrait() : 0, 128, 128);
  ui.SameLine();
  // The three callbacks are optional: without them the texture is 0, the name comes from the
  // preferences or falls back to PLAYER, and the portrait button is not shown.
  ui.Label("_name",
           playerName ? playerName() : Platform(_services).Prefs().GetString("Name", "PLAYER"),
           TextStyle::Large);
  if (choosePhoto) {
    ButtonOptions quiet;
    quiet.style = ButtonStyle::Quiet;
    ui.Button("TakePhoto", "Change portrait", choosePhoto, quiet);
  }
  ui.Separator();
  if (_services.progress) {
    DrawPlayerRating(ui, *_services.progress);
    ui.Separator();
  }
  const auto row = [&ui](const std::string& name, const std::string& caption,
                         const std::string& value) {
    ui.Label(name, caption + "  <color=#D7BB75>" + value + "</color>", TextStyle::Large);
  };
  row("_wins", "WINS", wins);
  row("_draws", "DRAWS", draws);
  row("_loses", "LOSSES", loses);
  row("_games", "GAMES PLAYED", games);
  row("_bots", "DIFFERENT OPPONENTS", bots);
  row("_time", "PLAYING TIME", time);
  ui.Spacing(6);
  ui.Button("Close", "CLOSE", [this] { _services.router->Popups().Fire(PopupType::None); });
  ui.EndPanel();
}

}  // namespace ui

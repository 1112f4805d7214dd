/*
 * Draws the career's standings as a table and sends the player's way out back to the career model.
 * Rows, marks and totals are read afresh from the model on each draw; nothing is kept here, and
 * the model decides which of the two buttons appear.
 */
#include "app/ui/popups/brackest_view.h"

#include <algorithm>

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"
#include "session/game_session.h"

namespace ui {

void BrackestView::OnFire() {
  // The board takes no input while the table is up.
  if (_services.session) _services.session->SetScreenOverBoard(true);
}

// The tournament service must be set before this popup is drawn; unlike the session above, it is
// not checked.
void BrackestView::Draw(UiFrame& ui) {
  ::TournamentCareerModel& career = *_services.tournament->view;
  const auto& table = career.brackest;
  ui.Backdrop();
  PanelPlacement placement;
  // 70 pixels per round on top of 520: 5 rounds give 870, and from 14 rounds on the width stays at
  // 1500.
  placement.width = std::min(1500.0f, 520.0f + 70.0f * static_cast<float>(table.Headers().size()));
  ui.BeginPanel("brackest", placement);
  const auto& t = career.CurrentTournament();
  ui.Label("Title", t ? TournamentTitle(t->Location) : std::string("STANDINGS"), TextStyle::Title,
           Align::Center);
  // Columns: the place, the player, one per round, the total.
  const std::vector<float> widths = {50, 300, 70};
  std::vector<std::string> header = {"", "PLAYER"};
  header.insert(header.end(), table.Headers().begin(), table.Headers().end());
  header.push_back("TOTAL");
  ui.TableRow("Header", header, widths, colors::Gold);
  ui.Separator();
  int place = 1;
  for (const auto& row : table.Rows()) {
    // Built in the header's order, so a row needs one mark cell per round header for its total to
    // stand under TOTAL.
    std::vector<std::string> cells = {std::to_string(place) + ".", row.NameLabel};
    cells.insert(cells.end(), row.MarkCells.begin(), row.MarkCells.end());
    cells.push_back(row.TotalLabel);
    ui.TableRow("Row" + std::to_string(place), cells, widths,
                row.Gold ? colors::Gold : colors::Text);
    // Places simply count the rows in the model's order, so players with equal totals still get
    // different numbers.
    ++place;
  }
  ui.Spacing();
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  if (table.ContinueShown())
    ui.Button(
        "_continue", "CONTINUE", [&career] { career.ContinueBrackets(); }, primary);
  if (table.BackShown()) ui.Button("_back", "BACK", [&career] { career.BreakBrackets(); });
  ui.EndPanel();
}

}  // namespace ui

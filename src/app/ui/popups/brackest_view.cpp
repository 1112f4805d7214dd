/*
 * Draws the standings of the current career as lines of fixed-width text. The rows, marks and
 * button visibility come from the career's table, and the buttons hand control back to the career,
 * which decides what follows. Drawing needs a tournament and its view to exist, as neither is
 * checked.
 */
#include "app/ui/popups/brackest_view.h"

#include <algorithm>

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"
#include "session/cg_chess_board_script.h"

namespace ui {

namespace {

// Cuts or fills the text to exactly width bytes, so that columns line up in the monospaced style.
std::string Pad(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

void BrackestView::OnFire() {
  // The board takes no input while the table is up.
  if (_services.board) _services.board->IsUiActive = true;
}

void BrackestView::Draw(UiFrame& ui) {
  ::TournamentView& career = *_services.tournament->view;
  const auto& table = career.brackest;
  ui.Backdrop();
  PanelPlacement placement;
  // The panel grows by 70 for each column: 5 columns give 870, and the limit of 1500 is reached at
  // 14.
  placement.width = std::min(1500.0f, 520.0f + 70.0f * static_cast<float>(table.Headers().size()));
  ui.BeginPanel("brackest", placement);
  const auto& t = career.CurrentTournament();
  ui.Label("Title", t ? TournamentTitle(t->Location) : std::string("STANDINGS"), TextStyle::Title,
           Align::Center);
  std::string header = Pad("", 4) + Pad("PLAYER", 22);
  for (const std::string& h : table.Headers()) header += Pad(h, 6);
  header += "TOTAL";
  ui.Label("Header", "<color=#D7BB75>" + header + "</color>", TextStyle::Mono);
  ui.Separator();
  int place = 1;
  for (const auto& row : table.Rows()) {
    // The widths 4, 22 and 6 must match those of the header line above, or the columns drift
    // apart.
    std::string line =
        Pad(std::to_string(place) + ".", 4) + Pad((row.FlagShown ? "" : "") + row.NameLabel, 22);
    for (const std::string& m : row.MarkCells) line += Pad(m, 6);
    line += row.TotalLabel;
    if (row.Gold) line = "<color=#D7BB75>" + line + "</color>";
    ui.Label("Row" + std::to_string(place), line, TextStyle::Mono);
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

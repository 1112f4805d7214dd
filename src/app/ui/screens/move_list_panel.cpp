/*
 * Turns a game into numbered SAN rows and cells, draws them beside the board, and moves a finished
 * game to the ply of a clicked cell. BuildMoveList replays the game on a separate board, because
 * SAN and legality depend on the position before each move. A click goes from cell to ply through
 * PlyAt, then through ReviewAtPly to StepBoardToPly, which walks the review one step at a time.
 * Draw adds the keyboard's typed move and its square cursor, which do not depend on the list being
 * shown.
 */
#include "app/ui/screens/move_list_panel.h"

#include "app/player_progress.h"

#include <imgui.h>

#include <algorithm>

#include "app/keyboard_play.h"
#include "app/ui/ui_services.h"
#include "platform/platform_context.h"
#include "rules/cg_notation.h"
#include "session/game_session.h"
#include "session/player_toggles.h"
#include "session/review_board_view.h"

namespace ui {

// Counts half-moves in slots of two per row; a game begun by black skips the first slot. Ply 3 of
// a game begun by white gives (3 - 1) / 2 = row 1, and ply 1 of a game begun by black gives (0 +
// 1) / 2 = row 0.
int MoveListRows::CurrentRow() const {
  if (currentPly <= 0) return -1;
  return (currentPly - 1 + (blackFirst ? 1 : 0)) / 2;
}

// Uses the same slot count as CurrentRow, so the two must change together: ply 1 of a game begun
// by black lands in cell 1, black's column.
int MoveListRows::CurrentCell() const {
  if (currentPly <= 0) return -1;
  return (currentPly - 1 + (blackFirst ? 1 : 0)) % 2;
}

// The inverse of CurrentRow and CurrentCell: row 1, cell 0 gives ply 3 when white began and ply 2
// when black did. The result is not limited to the game: the empty first cell of a game begun by
// black gives 0, and an empty last black cell gives one past the end, so callers clamp it.
int MoveListRows::PlyAt(int row, int cell) const {
  return row * 2 + cell + 1 - (blackFirst ? 1 : 0);
}

MoveListRows BuildMoveList(const GameSession& session, const ReviewBoardView* review) {
  MoveListRows out;
  // The game as played: the moves on the board, then those the review has taken back (last is
  // next).
  std::unique_ptr<cgBoard> replay = session.PlayedBoard();
  if (!replay) return out;
  std::vector<cgMovePtr> game(replay->moves.begin(), replay->moves.end());
  if (review)
    for (auto it = review->moves.rbegin(); it != review->moves.rend(); ++it) {
      // Works on a duplicate, so that rewriting the squares to those the session shows leaves the
      // review's own move untouched.
      cgMovePtr shown = (*it)->duplicate();
      const ShownMove squares = session.Shown(**it);
      shown->from = static_cast<uint8_t>(squares.from);
      shown->to = static_cast<uint8_t>(squares.to);
      game.push_back(shown);
    }
  // Both the move list and this count are taken before revertToStart, since they describe the
  // position on the board and not the start.
  out.currentPly = static_cast<int>(replay->moves.size());
  replay->revertToStart();
  const bool blackFirst = !replay->whiteTurnToMove();
  out.blackFirst = blackFirst;
  int number = replay->FullMoveNumber();
  std::string row;
  for (size_t i = 0; i < game.size(); ++i) {
    // The promotion piece belongs to the side to move on the screen.
    int promotion = std::abs(game[i]->PromotedType);
    // Promotion pieces are signed, negative for black, so the sign is set from the side to move on
    // the replay board.
    if (promotion != 0 && !replay->whiteTurnToMove()) promotion = -promotion;
    cgMovePtr m = cgNotation::ResolveMove(*replay, game[i]->from, game[i]->to, promotion);
    // A move that does not resolve ends the list; the rows built so far stay, and totalPlies
    // counts just the moves replayed.
    if (!m) break;
    const bool white = replay->whiteTurnToMove();
    // The SAN has to be made before replay->move below, as it describes the move from the position
    // it is played in.
    const std::string san = cgNotation::ToSan(*replay, *m);
    // A new row starts with white's move, or with black's when the list is still empty; in that
    // case the white cell stays blank.
    if (white || out.cells.empty()) out.cells.push_back({std::to_string(number) + ".", {"", ""}});
    out.cells.back().cells[white ? 0 : 1] = san;
    if (white) {
      row = std::to_string(number) + ". " + san;
    } else {
      // An empty row here means black began the game, giving "1... e5". That prefix already ends
      // in a space, so the next line adds one just after a white move, as in "1. e4 e5".
      if (row.empty()) row = std::to_string(number) + "... ";
      row += (row.back() == ' ' ? "" : " ") + san;
      out.rows.push_back(row);
      row.clear();
      ++number;
    }
    replay->move(m);
    ++out.totalPlies;
  }
  // A game that ends on white's move leaves a half-filled row, which is added here.
  if (!row.empty()) out.rows.push_back(row);
  return out;
}

// Does nothing while the game is still being played, so a click in the list cannot disturb it. The
// review is started before stepping, and just when it is not shown already.
void ReviewAtPly(UiServices& services, int ply) {
  GameSession& session = *services.session;
  if (!session.Over()) return;
  if (!services.review->IsShown()) session.StartReview();
  StepBoardToPly(services, ply);
}

void StepBoardToPly(UiServices& services, int ply) {
  GameSession& session = *services.session;
  ReviewBoardView& review = *services.review;
  if (!session.Over()) return;
  // Called before the enabled flags are read, here and again after each step, so that every
  // decision follows the current position.
  review.StateButton();
  // Each pass makes one step towards the target: from ply 40 to 37 it undoes three times, then
  // stops on equality. It also stops when the needed direction is disabled, and the limit of 1000
  // ends the loop even if a step fails to change the ply count.
  for (int guard = 0; guard < 1000; ++guard) {
    const int shown = session.PliesOnBoard();
    if (shown > ply && review.PreviousEnabled()) {
      review.UndoMove();
    } else if (shown < ply && review.NextEnabled()) {
      review.NextMove();
    } else {
      break;
    }
    review.StateButton();
  }
}

void MoveListPanel::DrawList(UiFrame& ui, UiServices& services) {
  if (!services.session || !toggles::IsOn(Platform(services).Prefs(), toggles::kMoveList, true))
    return;
  const MoveListRows list = BuildMoveList(*services.session, services.review);
  PanelPlacement place;
  place.x = 0.985f;
  place.y = 0.55f;
  place.pivotX = 1;
  place.pivotY = 0.5f;
  place.width = 290;
  ui.BeginPanel("moves", place);
  ui.Label("MoveListTitle", "MOVES", TextStyle::Dim);
  if (services.progress) {
    const std::string opening = services.progress->OpeningOf(*services.session);
    if (!opening.empty()) ui.Label("Opening", opening, TextStyle::Dim);
  }
  UiServices* s = &services;
  // The callback keeps its own copy of the list, because the local one is gone once DrawList
  // returns. Clamping covers the empty cells: with 5 plies, row 2, cell 1 gives 6 and becomes 5.
  ui.CellList(
      "MoveList", list.cells, list.CurrentRow(), list.CurrentCell(),
      [s, list](int row, int cell) {
        ReviewAtPly(*s, std::clamp(list.PlyAt(row, cell), 0, list.totalPlies));
      },
      300);
  ui.EndPanel();
}

void MoveListPanel::Draw(UiFrame& ui, UiServices& services) {
  if (!services.session) return;
  DrawList(ui, services);
  KeyboardPlay* keyboard = services.keyboard;
  if (keyboard && (!keyboard->Field().Empty() || !keyboard->Field().Message().empty())) {
    PanelPlacement typed;
    typed.x = 0.5f;
    typed.y = 0.9f;
    typed.width = 360;
    ui.BeginPanel("typed", typed);
    // A space stands in when a message is left without typed text, so the label is never given an
    // empty string.
    ui.Label("TypedMove", keyboard->Field().Text().empty() ? " " : keyboard->Field().Text(),
             TextStyle::Large, Align::Center);
    if (!keyboard->Field().Message().empty())
      ui.Label("TypedMessage", keyboard->Field().Message(), TextStyle::Dim, Align::Center);
    ui.EndPanel();
  }
  // The cursor, once the keyboard has moved it: the square's outline on the board's surface,
  // in 2D and 3D alike, under every panel and popup; the held piece's square keeps a dimmer one.
  if (ui.Drawing() && keyboard && keyboard->CursorShown() && services.squareScreenCorners) {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    // Scales with the theme but never below 3 pixels: a scale of 0.5 would give 2.5 and is raised
    // to 3.
    const float thickness = std::max(3.0f, 5.0f * ui.GetTheme().Scale());
    auto outline = [&](int square, ImU32 color, float width) {
      const auto corners = services.squareScreenCorners(square);
      // A square without exactly four corners gets no outline; the loop below indexes all four.
      if (corners.size() != 4) return;
      ImVec2 points[4];
      for (int i = 0; i < 4; ++i) points[i] = ImVec2(corners[i].first, corners[i].second);
      // A dark edge under the gold keeps it clear on cream squares and pieces alike.
      draw->AddPolyline(points, 4, IM_COL32(20, 16, 10, 200), ImDrawFlags_Closed, width + 3);
      draw->AddPolyline(points, 4, color, ImDrawFlags_Closed, width);
    };
    // The held square is drawn first, so the cursor's outline lies on top where they touch. When
    // both are the same square, just the brighter outline is drawn.
    if (auto held = keyboard->Cursor().Held())
      if (*held != keyboard->Cursor().Square())
        outline(*held, IM_COL32(215, 187, 117, 150), thickness * 0.6f);
    outline(keyboard->Cursor().Square(), IM_COL32(215, 187, 117, 255), thickness);
  }
}

}  // namespace ui

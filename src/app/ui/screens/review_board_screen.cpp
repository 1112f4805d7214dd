/*
 * Puts previous, next and done buttons over the review object, which does the stepping and says
 * which directions are open.
 */
#include "app/ui/screens/review_board_screen.h"

#include "app/cg_menu_script.h"
#include "app/ui/screens/move_list_panel.h"
#include "app/ui/ui_services.h"
#include "session/review_board_view.h"

namespace ui {

void ReviewBoardScreen::Fire(ActiveObjectCallback callback) {
  // The base gets an empty callback because the caller's goes to the review instead.
  Screen::Fire({});
  _services.review->Fire(std::move(callback));
}

void ReviewBoardScreen::Close() {
  Screen::Close();
  // The check keeps a review that is no longer shown from being closed again.
  if (_services.review->IsShown()) _services.review->Close();
}

void ReviewBoardScreen::Draw(UiFrame& ui) {
  ReviewBoardView& review = *_services.review;
  PanelPlacement placement;
  placement.y = 0.97f;
  placement.pivotY = 1.0f;
  placement.width = 560;
  ui.BeginPanel("review", placement);
  ui.Label("Title", "REVIEW", TextStyle::Gold, Align::Center);
  ButtonOptions step;
  step.width = 160;
  step.enabled = review.PreviousEnabled();
  ui.Button(
      "UndoMove", "< PREVIOUS", [&review] { review.UndoMove(); }, step);
  ui.SameLine();
  // The same options serve both buttons, so the enabled flag must be set anew here.
  step.enabled = review.NextEnabled();
  ui.Button(
      "NextMove", "NEXT >", [&review] { review.NextMove(); }, step);
  ui.SameLine();
  ButtonOptions back;
  back.width = 160;
  ui.Button(
      "Back", "DONE", [this] { _services.menu->EnableGameOverScreen(); }, back);
  ui.EndPanel();
  // Drawn after EndPanel, so the list lies outside the review panel.
  MoveListPanel::DrawList(ui, _services);
}

}  // namespace ui

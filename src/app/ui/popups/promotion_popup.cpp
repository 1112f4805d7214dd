/*
 * Offers the four promotion pieces and forwards the press to the session's promotion view. Popup
 * and promotion view are opened and closed together, which is why both overrides call the base
 * class first and then their counterpart.
 */
#include "app/ui/popups/promotion_popup.h"

#include "app/ui/ui_services.h"
#include "session/promotion_view.h"

namespace ui {

platform::SceneObject& PromotionPopup::Fire() {
  Popup::Fire();
  // The object returned is the promotion view's, not this popup's own.
  return _services.promotion->Fire();
}

void PromotionPopup::Close() {
  Popup::Close();
  _services.promotion->Close();
}

void PromotionPopup::Draw(UiFrame& ui) {
  PromotionView& p = *_services.promotion;
  PanelPlacement placement;
  placement.width = 520;
  ui.BeginPanel("promotion", placement);
  ui.Label("Title", "PROMOTE YOUR PAWN", TextStyle::Gold, Align::Center);
  ButtonOptions piece;
  piece.width = 106;
  ui.Button(
      "OnQueenPress", "QUEEN", [&p] { p.OnQueenPress(); }, piece);
  ui.SameLine();
  ui.Button(
      "OnRookPress", "ROOK", [&p] { p.OnRookPress(); }, piece);
  ui.SameLine();
  ui.Button(
      "OnBishopPress", "BISHOP", [&p] { p.OnBishopPress(); }, piece);
  ui.SameLine();
  ui.Button(
      "OnKnightPress", "KNIGHT", [&p] { p.OnKnightPress(); }, piece);
  ui.EndPanel();
}

}  // namespace ui

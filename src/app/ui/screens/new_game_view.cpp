/*
 * Shows the opponents as a sliding strip of cards above a panel with the selected one's details.
 * The gallery owns the selection; the view keeps the strip's motion and the continue action. Card
 * presses, strip steps and arrow keys all end in Pick, which starts a glide and then passes the
 * press to the gallery. Draw reads the selection back from the gallery, so the cards and the
 * details follow the same source. Without a gallery or opponents the strip shows a notice and
 * CONTINUE is disabled.
 */
#include "app/ui/screens/new_game_view.h"

#include "app/player_progress.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"
#include "opponents/opponents_scroller.h"
#include "platform/frame_loop.h"

namespace ui {

namespace {

constexpr float kCardSize = 200;  // design pixels of a card at full size
constexpr float kCardStep = 230;  // design pixels from one card to the next

// Unscaled time, so the glide does not depend on the game's time scale. Without a loop the clock
// stays at 0.
double Now(const UiServices& s) {
  return s.loop ? s.loop->GetTime().unscaledTime : 0;
}

}  // namespace

NewGameView::NewGameView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::NewGame, services), _strip(kCardStep, kCardSize + 20) {
  // The default action; a later SetContinueButton replaces it, as just one action is stored.
  SetContinueButton([this] { _services.menu->OpenPreGameCustomization(); });
}

void NewGameView::SetContinueButton(std::function<void()> action) {
  _continue = std::move(action);
}

void NewGameView::OnFire() {
  if (!_services.gallery) return;
  _services.gallery->OnEnable();
  // Ends any glide left from an earlier visit, after the gallery has been enabled.
  _strip.Stop();
}

float NewGameView::StripPosition() const {
  return _strip.Position(_services.gallery ? _services.gallery->NumberActiveOpponent : 0,
                         Now(_services));
}

bool NewGameView::Animating() const {
  return _strip.Animating(Now(_services));
}

void NewGameView::Pick(int index) {
  OpponentsScroller* gallery = _services.gallery;
  if (!gallery || index < 0 || index >= gallery->CountOpponents()) return;
  // The start position must be taken before Press: StripPosition aims at the active opponent, so
  // reading it after the selection changes would lose the place the strip is leaving.
  _strip.GlideFrom(StripPosition(), Now(_services));
  gallery->Press(index);
}

void NewGameView::Step(int steps) {
  // The empty check also protects the clamp below, whose upper bound would be -1, under its lower
  // bound of 0, which std::clamp does not allow.
  if (!_services.gallery || _services.gallery->CountOpponents() == 0) return;
  // Stops at the ends without wrapping: with 10 cards, 3 steps from card 8 give 11, clamped to 9.
  Pick(std::clamp(_services.gallery->NumberActiveOpponent + steps, 0,
                  _services.gallery->CountOpponents() - 1));
}

bool NewGameView::OnKey(const std::string& name) {
  if (name != "Left" && name != "Right") return false;
  Step(name == "Left" ? -1 : 1);
  // Left and Right count as handled even when Step had nowhere to go.
  return true;
}

void NewGameView::Draw(UiFrame& ui) {
  cgMenuScript& menu = *_services.menu;
  OpponentsScroller* gallery = _services.gallery;
  const bool drawing = ui.Drawing();
  const Theme& theme = ui.GetTheme();

  // [SECTION] The strip
  PanelPlacement strip;
  strip.y = 0.27f;
  strip.width = 1760;
  strip.height = 330;
  ui.BeginPanel("strip", strip);
  ui.Label("Title", "CHOOSE YOUR OPPONENT", TextStyle::Title, Align::Center);
  if (gallery && gallery->CountOpponents() > 0) {
    const CardStrip::Layout row = _strip.Begin(
        ui, StripPosition(), gallery->CountOpponents(), [this](int i) { Pick(i); },
        [this](int steps) { Step(steps); });
    const std::vector<OpponentView>& cards = gallery->Cards();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
      const OpponentView& card = cards[static_cast<size_t>(i)];
      UiFrame::CardLook look;
      look.centerX = row.CardX(i);
      look.top = row.top + theme.Px(10);
      look.size = kCardSize;
      // The selected card stands out at full size; the others as the gallery styles them.
      look.selected = card.Selected();
      // Other cards shrink by a further 0.85 on top of the gallery's own size: a size of 0.8 is
      // drawn at 0.68, so the selected card is the one shown at 1.
      look.scale = look.selected ? 1.0f : card.Size()[0] * 0.85f;
      look.alpha = look.selected ? 1.0f : card.Transparency();
      look.checked = card.Checked();
      look.dragging = row.dragging;
      // In the window only the cards inside the strip can be pressed; the rest scroll in.
      if (drawing) {
        const float half = theme.Px(kCardSize) * look.scale / 2;
        const float left = ImGui::GetWindowPos().x, right = left + ImGui::GetWindowSize().x;
        // A card that crosses either edge is skipped whole, not cut: with a half-width of 100, a
        // centre 90 pixels from the left edge is left out. When not drawing there is no window to
        // measure, and all cards are submitted.
        if (look.centerX - half < left || look.centerX + half > right) continue;
      }
      ui.Card("Card" + std::to_string(i), card.Data ? card.Data->Name : "",
              AssetTexture(_services, card.Icon()), look, [this, i] { Pick(i); });
    }
    // Takes the same layout that Begin returned, so it must follow the cards in this frame.
    _strip.End(ui, row);
  } else {
    ui.Label("Empty", "No opponents are installed.", TextStyle::Dim, Align::Center);
  }
  ui.EndPanel();

  // [SECTION] The detail panel
  PanelPlacement detail;
  detail.y = 0.70f;
  detail.width = 1200;
  ui.BeginPanel("detail", detail);
  if (gallery && gallery->CountOpponents() > 0) {
    const OpponentData& data = *gallery->CurrentOpponent().Data;
    ui.Image("_icon", AssetTexture(_services, data.Icon), 220, 220);
    if (drawing) {
      ImGui::SameLine(0, theme.Px(28));
      // The group keeps the labels stacked to the right of the portrait. It and the wrap position
      // are opened and closed under the same drawing condition, so the ImGui stacks stay balanced.
      ImGui::BeginGroup();
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + theme.Px(880));
    }
    ui.Label("_name", gallery->NameLabel(), TextStyle::Title);
    ui.Label("_skill", "<color=#D7BB75>" + gallery->SkillLabel() + "</color>", TextStyle::Large);
    if (_services.progress && AboutYourStrength(_services.progress->Rating(), data.Rating))
      ui.Label("_aboutYourStrength", "about your strength", TextStyle::Gold);
    ui.Image("_countryFlag", AssetTexture(_services, gallery->CountryFlag()), 48, 36);
    if (drawing) ImGui::SameLine(0, theme.Px(12));
    ui.Label("_country", gallery->CountryLabel(), TextStyle::Body);
    ui.Label("_description", gallery->DescriptionLabel(), TextStyle::Dim);
    std::string record = "Not played yet";
    // Wins and losses are stored from the opponent's side, so they swap for the player: Lose 3,
    // Draw 1, Win 2 reads "3 won, 1 drawn, 2 lost".
    if (data.Played || data.Lose + data.Win + data.Draw > 0)
      record = "Your record: " + std::to_string(data.Lose) + " won, " + std::to_string(data.Draw) +
               " drawn, " + std::to_string(data.Win) + " lost";
    ui.Label("_record", record, TextStyle::Body);
    if (drawing) {
      ImGui::PopTextWrapPos();
      ImGui::EndGroup();
    }
  }
  ui.Spacing(8);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  primary.enabled = gallery && gallery->CountOpponents() > 0;
  ui.Button("_continue", "CONTINUE", _continue, primary);
  ButtonOptions quiet;
  quiet.style = ButtonStyle::Quiet;
  ui.Button(
      "Back", "Back", [&menu] { menu.OpenMainPanel(); }, quiet);
  ui.EndPanel();
}

}  // namespace ui

#include "app/ui/screens/new_game_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/cg_menu_script.h"
#include "app/ui/ui_services.h"
#include "opponents/opponents_scroller.h"
#include "platform/frame_loop.h"

namespace ui {

namespace {

constexpr float kCardSize = 200;  // design pixels of a card at full size
constexpr float kCardStep = 230;  // design pixels from one card to the next
constexpr double kGlideSeconds = 0.25;
constexpr float kDragThreshold = 8;  // pixels before a press becomes a drag

float EaseOut(float t) {
  return 1 - (1 - t) * (1 - t);
}

double Now(const UiServices& s) {
  return s.loop ? s.loop->GetTime().unscaledTime : 0;
}

}  // namespace

NewGameView::NewGameView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::NewGame, services) {
  SetContinueButton([this] { _services.menu->OpenPreGameCustomization(); });
}

void NewGameView::SetContinueButton(std::function<void()> action) {
  _continue = std::move(action);
}

void NewGameView::OnFire() {
  if (!_services.gallery) return;
  _services.gallery->OnEnable();
  _glideStart = -1;
}

float NewGameView::StripPosition() const {
  const float target =
      _services.gallery ? static_cast<float>(_services.gallery->NumberActiveOpponent) : 0;
  if (_glideStart < 0) return target;
  const float t = static_cast<float>((Now(_services) - _glideStart) / kGlideSeconds);
  if (t >= 1) return target;
  return _glideFrom + (target - _glideFrom) * EaseOut(std::max(0.0f, t));
}

bool NewGameView::Animating() const {
  return _glideStart >= 0 && Now(_services) - _glideStart < kGlideSeconds;
}

void NewGameView::Pick(int index) {
  OpponentsScroller* gallery = _services.gallery;
  if (!gallery || index < 0 || index >= gallery->CountOpponents()) return;
  _glideFrom = StripPosition();
  _glideStart = Now(_services);
  gallery->Press(index);
}

void NewGameView::Step(int steps) {
  if (!_services.gallery || _services.gallery->CountOpponents() == 0) return;
  Pick(std::clamp(_services.gallery->NumberActiveOpponent + steps, 0,
                  _services.gallery->CountOpponents() - 1));
}

bool NewGameView::OnKey(const std::string& name) {
  if (name != "Left" && name != "Right") return false;
  Step(name == "Left" ? -1 : 1);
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
    float position = StripPosition();
    float centerX = 0, top = 0, dragCards = 0;
    bool dragging = false, over = false;
    if (drawing) {
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      const float width = ImGui::GetContentRegionAvail().x;
      centerX = origin.x + width / 2;
      top = origin.y + theme.Px(10);
      const ImGuiIO& io = ImGui::GetIO();
      const ImVec2 stripMin(origin.x, origin.y);
      const ImVec2 stripMax(origin.x + width, origin.y + theme.Px(kCardSize + 20));
      auto inside = [&](ImVec2 p) {
        return p.x >= stripMin.x && p.x <= stripMax.x && p.y >= stripMin.y && p.y <= stripMax.y;
      };
      over = inside(io.MousePos) &&
             ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
      // A drag that began on the strip moves it under the pointer; letting go picks the card
      // nearest the middle.
      const bool pressedOnStrip = inside(io.MouseClickedPos[0]);
      // Only a pointer moved while held counts, not one that jumped after the press.
      const float dx = ImGui::GetMouseDragDelta(0, kDragThreshold).x;
      if (pressedOnStrip && dx != 0) {
        dragging = true;
        dragCards = -dx / theme.Px(kCardStep);
        if (ImGui::IsMouseReleased(0)) {
          const int nearest = static_cast<int>(std::lround(position + dragCards));
          ui.Defer([this, nearest] {
            Pick(std::clamp(nearest, 0, _services.gallery->CountOpponents() - 1));
          });
        }
      }
      if (over && io.MouseWheel != 0) {
        const int steps = io.MouseWheel > 0 ? -1 : 1;
        ui.Defer([this, steps] { Step(steps); });
      }
    }
    const float shown =
        position + (drawing && dragging && !ImGui::IsMouseReleased(0) ? dragCards : 0);
    const std::vector<OpponentView>& cards = gallery->Cards();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
      const OpponentView& card = cards[static_cast<size_t>(i)];
      UiFrame::CardLook look;
      look.centerX = centerX + (static_cast<float>(i) - shown) * theme.Px(kCardStep);
      look.top = top;
      look.size = kCardSize;
      // The selected card stands out at full size; the others as the gallery styles them.
      look.selected = card.Selected();
      look.scale = look.selected ? 1.0f : card.Size()[0] * 0.85f;
      look.alpha = look.selected ? 1.0f : card.Transparency();
      look.checked = card.Checked();
      look.dragging = dragging;
      // In the window only the cards inside the strip can be pressed; the rest scroll in.
      if (drawing) {
        const float half = theme.Px(kCardSize) * look.scale / 2;
        const float left = ImGui::GetWindowPos().x, right = left + ImGui::GetWindowSize().x;
        if (look.centerX - half < left || look.centerX + half > right) continue;
      }
      ui.Card("Card" + std::to_string(i), card.Data ? card.Data->Name : "", AssetTexture(_services, card.Icon()),
              look, [this, i] { Pick(i); });
    }
    if (drawing) {
      ImGui::SetCursorScreenPos(
          ImVec2(centerX - theme.Px(strip.width) / 2, top + theme.Px(kCardSize + 20)));
      ImGui::Dummy(ImVec2(1, 1));
    }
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
      ImGui::BeginGroup();
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + theme.Px(880));
    }
    ui.Label("_name", gallery->NameLabel(), TextStyle::Title);
    ui.Label("_skill", "<color=#D7BB75>" + gallery->SkillLabel() + "</color>", TextStyle::Large);
    ui.Image("_countryFlag", AssetTexture(_services, gallery->CountryFlag()), 48, 36);
    if (drawing) ImGui::SameLine(0, theme.Px(12));
    ui.Label("_country", gallery->CountryLabel(), TextStyle::Body);
    ui.Label("_description", gallery->DescriptionLabel(), TextStyle::Dim);
    std::string record = "Not played yet";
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

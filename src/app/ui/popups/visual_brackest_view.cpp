#include "app/ui/popups/visual_brackest_view.h"

#include <fmt/format.h>
#include <imgui.h>

#include <array>

#include "app/tournament_wiring.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"

namespace ui {

namespace {

using Tournament::Brackest::Visual::PlayerBrackestTree;
using Tournament::Brackest::Visual::TypeSelect;

ImU32 PlaceColour(const PlayerBrackestTree& p) {
  const auto c = p.Color();
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// The text of a place: the portrait's name when the place holds someone.
std::string Occupant(const PlayerBrackestTree& p) {
  return p.Selected() == TypeSelect::None && p.Childs()[0] ? std::string() : p.Icon();
}

}  // namespace

void VisualBrackestView::Draw(UiFrame& ui) {
  auto& tree = _services.tournament->view->visualBrackest;
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 1500;
  ui.BeginPanel("visualBrackest", placement);
  ui.Label("Title", "INTERNATIONAL TOURNAMENT", TextStyle::Title, Align::Center);
  ui.Label("Round", fmt::format("ROUND {} OF 4", std::min(tree.Round() + 1, 4)), TextStyle::Dim,
           Align::Center);
  // Headless the places are labels; in a window the tree is drawn as a bracket: the first
  // round in the outer columns, the final in the middle.
  if (!ui.Drawing()) {
    for (int i = 0; i < 31; ++i) {
      const PlayerBrackestTree& p = tree.Place(i);
      ui.Label(fmt::format("Place{}", i),
               fmt::format("{} {}", Occupant(p), p.Selected() == TypeSelect::Player ? "*" : ""));
    }
  } else {
    const Theme& theme = ui.GetTheme();
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = theme.Px(620);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float boxW = theme.Px(150), boxH = theme.Px(30);
    // Place i at depth d (0 the final): its column and row.
    std::array<ImVec2, 31> centre{};
    for (int i = 0; i < 31; ++i) {
      int depth = 0;
      while ((1 << (depth + 1)) - 1 <= i) ++depth;
      const int first = (1 << depth) - 1;
      const int index = i - first;
      const int count = 1 << depth;
      if (depth == 0) {
        centre[static_cast<std::size_t>(i)] = ImVec2(origin.x + width / 2, origin.y + height / 2);
        continue;
      }
      // Each half of the tree goes to one side.
      const bool left = index < count / 2;
      const int side = left ? index : index - count / 2;
      const float column = (4 - depth) * (width / 2 - boxW / 2) / 4.0f;
      const float x = left ? origin.x + boxW / 2 + column : origin.x + width - boxW / 2 - column;
      const float slot = height / static_cast<float>(count / 2);
      centre[static_cast<std::size_t>(i)] = ImVec2(x, origin.y + slot * (side + 0.5f));
    }
    for (int i = 1; i < 31; ++i) {
      const PlayerBrackestTree& p = tree.Place(i);
      const ImVec2 a = centre[static_cast<std::size_t>(i)];
      const ImVec2 b = centre[static_cast<std::size_t>((i - 1) / 2)];
      const bool lit =
          p.Selected() != TypeSelect::None && tree.Place((i - 1) / 2).Selected() == p.Selected();
      dl->AddLine(a, ImVec2((a.x + b.x) / 2, a.y),
                  lit ? PlaceColour(p) : IM_COL32(90, 90, 100, 255), theme.Px(lit ? 3 : 1.5f));
      dl->AddLine(ImVec2((a.x + b.x) / 2, a.y), ImVec2((a.x + b.x) / 2, b.y),
                  lit ? PlaceColour(p) : IM_COL32(90, 90, 100, 255), theme.Px(lit ? 3 : 1.5f));
      dl->AddLine(ImVec2((a.x + b.x) / 2, b.y), b,
                  lit ? PlaceColour(p) : IM_COL32(90, 90, 100, 255), theme.Px(lit ? 3 : 1.5f));
    }
    for (int i = 0; i < 31; ++i) {
      const PlayerBrackestTree& p = tree.Place(i);
      const ImVec2 c = centre[static_cast<std::size_t>(i)];
      const ImVec2 a(c.x - boxW / 2, c.y - boxH / 2), b(c.x + boxW / 2, c.y + boxH / 2);
      dl->AddRectFilled(a, b, IM_COL32(18, 24, 40, 240), theme.Px(6));
      dl->AddRect(a, b, PlaceColour(p), theme.Px(6), 0,
                  theme.Px(p.Selected() == TypeSelect::None ? 1 : 2.5f));
      const std::string text = Occupant(p);
      if (ImFont* font = theme.GetFont(Font::Body); font && !text.empty()) {
        const float size = font->FontSize * 0.8f;
        const ImVec2 t = font->CalcTextSizeA(size, boxW - theme.Px(8), 0, text.c_str());
        dl->AddText(font, size, ImVec2(c.x - t.x / 2, c.y - t.y / 2), PlaceColour(p), text.c_str());
      }
    }
    ImGui::Dummy(ImVec2(width, height));
  }
  ui.Spacing();
  ui.Button("_back", "CONTINUE", [this] { _services.router->Popups().Fire(PopupType::None); });
  ui.EndPanel();
}

}  // namespace ui

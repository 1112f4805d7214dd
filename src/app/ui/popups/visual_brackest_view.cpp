#include "app/ui/popups/visual_brackest_view.h"

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <cfloat>
#include <map>
#include <string>

#include "app/tournament_wiring.h"
#include "app/ui/popups/login_view.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"

namespace ui {

namespace {

using Tournament::Brackest::Visual::PlayerBrackestTree;
using Tournament::Brackest::Visual::TypeSelect;

constexpr float kBoxW = 150, kBoxH = 46;  // design pixels of a place

ImU32 PlaceColour(const PlayerBrackestTree& p) {
  const auto c = p.Color();
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Whether a place holds someone: a first-round place always does, a place above only once a
// participant's path has reached it.
bool Occupied(const PlayerBrackestTree& p) {
  return !(p.Selected() == TypeSelect::None && p.Childs()[0]) && !p.Icon().empty();
}

// The participants' names by the portrait their places show.
std::map<std::string, std::string> NamesByPortrait(const ::TournamentCareerModel& career) {
  std::map<std::string, std::string> names;
  names[career.services.playerPhoto.empty() ? career.PlayerLabel() : career.services.playerPhoto] =
      career.PlayerLabel();
  if (const auto& t = career.CurrentTournament())
    for (const OpponentData& p : t->Players) names[career.PortraitOf(p)] = p.Name;
  return names;
}

// An empty place's picture: a faint head and shoulders.
void DrawDefaultImage(ImDrawList* dl, ImVec2 a, float side) {
  const ImU32 c = IM_COL32(120, 126, 140, 110);
  const ImVec2 centre(a.x + side / 2, a.y + side * 0.38f);
  dl->AddCircleFilled(centre, side * 0.18f, c);
  dl->PathArcTo(ImVec2(a.x + side / 2, a.y + side * 0.98f), side * 0.36f, 3.14159265f, 6.2831853f);
  dl->PathFillConvex(c);
}

}  // namespace

void VisualBrackestView::Draw(UiFrame& ui) {
  ::TournamentCareerModel& career = *_services.tournament->view;
  auto& tree = career.visualBrackest;
  const std::map<std::string, std::string> names = NamesByPortrait(career);
  auto nameOf = [&names](const PlayerBrackestTree& p) {
    if (!Occupied(p)) return std::string();
    const auto it = names.find(p.Icon());
    return it == names.end() ? p.Icon() : it->second;
  };
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 1700;
  ui.BeginPanel("visualBrackest", placement);
  ui.Label("Title", "INTERNATIONAL TOURNAMENT", TextStyle::Title, Align::Center);
  ui.Label("Round", fmt::format("ROUND {} OF 4", std::min(tree.Round() + 1, 4)), TextStyle::Dim,
           Align::Center);
  // Headless the places are labels; in a window the tree is drawn as a bracket: the first
  // round in the outer columns, the final in the middle, each place with its portrait.
  if (!ui.Drawing()) {
    for (int i = 0; i < 31; ++i) {
      const PlayerBrackestTree& p = tree.Place(i);
      ui.Label(fmt::format("Place{}", i),
               nameOf(p) + (p.Selected() == TypeSelect::Player ? " *" : ""));
    }
  } else {
    const Theme& theme = ui.GetTheme();
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = theme.Px(640);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float boxW = theme.Px(kBoxW), boxH = theme.Px(kBoxH);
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
    const ImU32 idle = IM_COL32(90, 90, 100, 255);
    for (int i = 1; i < 31; ++i) {
      const PlayerBrackestTree& p = tree.Place(i);
      const ImVec2 a = centre[static_cast<std::size_t>(i)];
      const ImVec2 b = centre[static_cast<std::size_t>((i - 1) / 2)];
      const bool lit =
          p.Selected() != TypeSelect::None && tree.Place((i - 1) / 2).Selected() == p.Selected();
      const ImU32 colour = lit ? PlaceColour(p) : idle;
      const float thickness = theme.Px(lit ? 3 : 1.5f);
      const float midX = (a.x + b.x) / 2;
      dl->AddLine(a, ImVec2(midX, a.y), colour, thickness);
      dl->AddLine(ImVec2(midX, a.y), ImVec2(midX, b.y), colour, thickness);
      dl->AddLine(ImVec2(midX, b.y), b, colour, thickness);
    }
    ImFont* font = theme.GetFont(Font::Body);
    const std::string& playerPhoto = career.services.playerPhoto;
    for (int i = 0; i < 31; ++i) {
      const PlayerBrackestTree& p = tree.Place(i);
      const ImVec2 c = centre[static_cast<std::size_t>(i)];
      const ImVec2 a(c.x - boxW / 2, c.y - boxH / 2), b(c.x + boxW / 2, c.y + boxH / 2);
      const bool occupied = Occupied(p);
      dl->AddRectFilled(a, b, IM_COL32(18, 24, 40, 240), theme.Px(8));
      dl->AddRect(a, b, PlaceColour(p), theme.Px(8), 0,
                  theme.Px(p.Selected() == TypeSelect::None ? 1 : 2.5f));
      // The portrait on the left: the player's from the profile, a character's from the
      // catalogue, the empty place's default picture.
      const float pad = theme.Px(4), side = boxH - 2 * pad;
      const ImVec2 pa(a.x + pad, a.y + pad), pb(pa.x + side, pa.y + side);
      std::uintptr_t texture = 0;
      if (occupied)
        texture = !playerPhoto.empty() && p.Icon() == playerPhoto
                      ? PortraitTexture(_services)
                      : AssetTexture(_services, p.Icon());
      if (texture)
        dl->AddImageRounded(reinterpret_cast<ImTextureID>(texture), pa, pb, ImVec2(0, 0),
                            ImVec2(1, 1), IM_COL32_WHITE, theme.Px(6));
      else
        DrawDefaultImage(dl, pa, side);
      // The name beside it, first name over the rest.
      const std::string text = nameOf(p);
      if (!font || text.empty()) continue;
      const float size = font->FontSize * 0.72f;
      const auto space = text.find(' ');
      const std::string lines =
          space == std::string::npos ? text : text.substr(0, space) + "\n" + text.substr(space + 1);
      const float textX = pb.x + theme.Px(6);
      const ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, lines.c_str());
      dl->PushClipRect(ImVec2(textX, a.y), ImVec2(b.x - pad, b.y), true);
      dl->AddText(font, size, ImVec2(textX, c.y - t.y / 2), PlaceColour(p), lines.c_str());
      dl->PopClipRect();
    }
    ImGui::Dummy(ImVec2(width, height));
  }
  ui.Spacing();
  // After a game the button resumes it as the Swiss table's CONTINUE does; opened from the
  // strip or the pause screen it only closes the tree.
  ui.Button("_back", "CONTINUE", [&career] {
    if (career.knockOutContinue)
      career.ContinueBrackets();
    else
      career.BreakBrackets();
  });
  ui.EndPanel();
}

}  // namespace ui

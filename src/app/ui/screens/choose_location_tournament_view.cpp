/*
 * Draws the tournament location screen and passes its input on to the model held in
 * TournamentParts. Opening the screen starts the model and then lights the icon row from the
 * stored location. Each draw refreshes the player's name, offers the difficulty while the career
 * is still untouched, and shows the levels from the icons' Selected() flags, either as graphics or
 * as one text label. The buttons and the selector only call the model, so the view holds no state
 * of its own.
 */
#include "app/ui/screens/choose_location_tournament_view.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"
#include "tournament/convertor.h"

namespace ui {

namespace {

constexpr ImU32 kGold = colors::Packed(colors::Gold);

// Five round icons joined by lines, below the cursor: a reached level's icon has the gold border
// and the line to it is gold, the others a grey border and a white line; the light glows on
// icon `light`.
void DrawIconRow(const Theme& theme, const std::array<Scripts::Locations::LocationIcon, 5>& icons,
                 int light, const char* const* names) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // The centres of five icons span four steps, with one radius more at each end. For a width of
  // 600, a radius of 30 and an unscaled limit of 150, the step is (600 - 60) / 4 = 135, and the
  // row fills exactly 4 * 135 + 60 = 600.
  const float r = theme.Px(30), step = std::min(theme.Px(150), (width - 2 * r) / 4);
  const float cy = origin.y + theme.Px(12) + r;
  // The centre of the first icon; two steps further on, the third icon lands in the middle of the
  // width.
  const float x0 = origin.x + width / 2 - 2 * step;
  ImFont* numeral = theme.GetFont(Font::Title);
  ImFont* label = theme.GetFont(Font::Body);
  for (int i = 1; i < 5; ++i) {
    // Each line takes the state of the icon at its right end, so the loop starts at 1. Both ends
    // are cut back by the radius to stop at the circles.
    const bool lit = icons[static_cast<std::size_t>(i)].Selected();
    dl->AddLine(ImVec2(x0 + (i - 1) * step + r, cy), ImVec2(x0 + i * step - r, cy),
                lit ? kGold : IM_COL32(255, 255, 255, 170), theme.Px(lit ? 3 : 2));
  }
  for (int i = 0; i < 5; ++i) {
    const bool lit = icons[static_cast<std::size_t>(i)].Selected();
    const ImVec2 c(x0 + i * step, cy);
    // The glow is three discs drawn from the largest to the smallest: 21, 14 and 7 units beyond
    // the icon, with alpha 26, 52 and 78. The mask clears the alpha of the gold before the new one
    // is put in the top byte. The icon's own disc comes afterwards and covers the middle.
    if (i == light)
      for (int k = 3; k >= 1; --k)
        dl->AddCircleFilled(c, r + theme.Px(7.0f * k),
                            (kGold & 0x00FFFFFFu) | (26u * (4 - k)) << 24);
    dl->AddCircleFilled(c, r, lit ? IM_COL32(60, 48, 24, 255) : IM_COL32(24, 30, 46, 255));
    dl->AddCircle(c, r, lit ? kGold : IM_COL32(120, 126, 140, 255), 0, theme.Px(lit ? 3 : 1.5f));
    const std::string text = Utils::Convertor::ToRoman(i + 1);
    if (numeral) {
      const float size = numeral->FontSize * 0.8f;
      // Measured without a wrap width, so that half the size can be taken off to centre the
      // numeral on the icon.
      const ImVec2 t = numeral->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
      dl->AddText(numeral, size, ImVec2(c.x - t.x / 2, c.y - t.y / 2),
                  lit ? kGold : IM_COL32(255, 255, 255, 150), text.c_str());
    }
    if (label) {
      const float size = label->FontSize * 0.8f;
      const ImVec2 t = label->CalcTextSizeA(size, FLT_MAX, 0, names[i]);
      dl->AddText(label, size, ImVec2(c.x - t.x / 2, c.y + r + theme.Px(8)),
                  lit ? kGold : IM_COL32(255, 255, 255, 150), names[i]);
    }
  }
  // Draw list calls do not move the layout cursor. This reserves the row's height, with the last
  // 34 units for the captions, so the next widget does not land on top of it.
  ImGui::Dummy(ImVec2(width, theme.Px(12) + 2 * r + theme.Px(34)));
}

}  // namespace

void ChooseLocationTournamentView::OnFire() {
  TournamentParts& t = *_services.tournament;
  t.chooseLocation->Fire();
  // The icon row lights the stored level's icon and those before it.
  t.view->light.SelectIcon(static_cast<int>(t.view->GetLocation()));
}

void ChooseLocationTournamentView::OnClose() {
  _services.tournament->chooseLocation->Close();
}

void ChooseLocationTournamentView::Draw(UiFrame& ui) {
  TournamentParts& t = *_services.tournament;
  ::ChooseLocationTournamentModel& model = *t.chooseLocation;
  model.RefreshName();
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 760;
  ui.BeginPanel("chooseLocation", placement);
  ui.Label("Title", "TOURNAMENT", TextStyle::TitleLarge, Align::Center);
  ui.Label("_name", model.NameLabel(), TextStyle::Large, Align::Center);
  ui.Label("_difficulty", model.DifficultyLabel(), TextStyle::Body, Align::Center);
  // The difficulty counts for a career that has not played a game yet.
  const auto& career = t.view->CurrentTournament();
  // The null test comes first and guards the reads after it. A career at Local in round 0 without
  // points still counts as open; one in round 1 hides the selector.
  const bool open = !career || (career->Location == TournamentSize::Local &&
                                career->CurrentRound == 0 && career->Point.empty());
  if (open) {
    std::vector<std::string> skills;
    for (int s = 0; s < 6; ++s)
      skills.push_back(TournamentSkillName(static_cast<TournamentSkill>(s)));
    const int index = static_cast<int>(t.view->Level());
    // The steps wrap around the six skills. Adding 5 instead of subtracting 1 keeps the left step
    // from going negative: index 0 gives 5, and on the right index 5 gives 0. The index is
    // captured by value because it is a local of this call.
    ui.Selector(
        "Difficulty", "DIFFICULTY", skills, index,
        [&model, index] { model.ChooseSkill(static_cast<TournamentSkill>((index + 5) % 6)); },
        [&model, index] { model.ChooseSkill(static_cast<TournamentSkill>((index + 1) % 6)); },
        [&model](int i) { model.ChooseSkill(static_cast<TournamentSkill>(i)); });
  }
  ui.Separator();
  // The icon row: the levels reached so far lit, the light on the career's level. Headless it
  // is one label naming them, the lit ones in gold.
  static const char* kLevels[] = {"LOCAL", "REGIONAL", "NATIONAL", "INTERNATIONAL", "WORLD"};
  const auto& icons = t.view->light.Icons();
  if (!ui.Drawing()) {
    std::string row;
    for (int i = 0; i < 5; ++i) {
      const bool lit = icons[static_cast<std::size_t>(i)].Selected();
      // The dash takes the colour of the level after it, like the lines of the drawn row. With two
      // levels lit, the first dash is gold and the second plain.
      if (i) row += lit ? "<color=#D7BB75>  -  </color>" : "  -  ";
      row += lit ? std::string("<color=#D7BB75>") + kLevels[i] + "</color>" : kLevels[i];
    }
    ui.Label("Locations", row, TextStyle::Body, Align::Center);
  } else {
    DrawIconRow(ui.GetTheme(), icons, t.view->light.Light(), kLevels);
  }
  ui.Spacing();
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  ui.Button(
      "_continue", "CONTINUE", [&model] { model.PressContinue(); }, primary);
  ui.Button("_back", "BACK", [&model] { model.OnBack(); });
  ui.EndPanel();
}

}  // namespace ui

/*
 * Draws the tournament career as a strip of location cards and turns presses, wheel steps and
 * arrow keys into a card selection. The career model holds what is shown and selected; the view
 * itself keeps only the gliding strip and reads the model afresh on each Draw. Card changes made
 * here pass through Select, which starts the glide and then tells the model's scroller, while the
 * standings, start, restart and back buttons call the model directly. Fire hands over to the model
 * first and then asks it whether the screen stays up.
 */
#include "app/ui/screens/tournament_view.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>

#include "app/tournament_wiring.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"
#include "tournament/convertor.h"

namespace ui {

namespace {

using Scripts::Locations::LocationScroller;
using Scripts::Locations::LocationView;
using Scripts::Locations::StateLocationView;

// Design pixels of a card at scale 1: its face, the gap, its standings button; and the strip's
// row, tall enough for the selected card's 1.1.
constexpr float kCardW = 400, kFaceH = 250, kGap = 10, kButtonH = 56;
// At scale 1.1 a card takes (250 + 10 + 56) * 1.1 = 347.6 design pixels, so the row is 355.6 high
// and leaves 4 above and below the largest card.
constexpr float kRowH = (kFaceH + kGap + kButtonH) * 1.1f + 8;

struct Place {
  const char* title;
  const char* room;
  ImU32 tint;
};
// Indexed by the level, so the order must match the scroller's cards, with an entry for each: Draw
// and DrawFace look places up by card index.
constexpr std::array<Place, 5> kPlaces = {{
    {"LOCAL", "THE CAFÉ", IM_COL32(168, 110, 60, 255)},
    {"REGIONAL", "THE LIBRARY", IM_COL32(62, 128, 92, 255)},
    {"NATIONAL", "THE CLASSROOM", IM_COL32(70, 104, 168, 255)},
    {"INTERNATIONAL", "THE CONFERENCE HALL", IM_COL32(120, 82, 168, 255)},
    {"WORLD", "THE CONCERT HALL", IM_COL32(170, 60, 60, 255)},
}};

// The palette is 0xRRGGBBAA while draw lists take the bytes the other way round: 0xD7BB75FF
// becomes 0xFF75BBD7.
constexpr ImU32 kGold = colors::Packed(colors::Gold);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kDim = IM_COL32(255, 255, 255, 150);

// Scales the alpha, which sits in the top byte, and keeps the colour bytes. `a` must stay within
// 0..1; an opaque colour at 0.35 gets alpha 89 (89.25, cut to a whole number).
ImU32 Alpha(ImU32 c, float a) {
  return (c & 0x00FFFFFFu) | (static_cast<ImU32>(((c >> 24) & 0xFF) * a) << 24);
}

void CentredText(ImDrawList* dl, ImFont* font, float size, float cx, float y, ImU32 colour,
                 const std::string& text) {
  if (!font) return;
  // `cx` is the middle of the text but `y` is its top, so only the width has to be measured.
  const ImVec2 t = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  dl->AddText(font, size, ImVec2(cx - t.x / 2, y), colour, text.c_str());
}

// The progress text of a card: its games or matches, or its state.
std::string StateText(const LocationView& card) {
  switch (card.State()) {
    case StateLocationView::Locked:
      return "LOCKED";
    case StateLocationView::Active:
      return card.ProgressText();
    case StateLocationView::Complete:
      return "COMPLETE";
  }
  return {};
}

// A padlock `h` pixels tall centred on (cx, cy).
void DrawLock(ImDrawList* dl, float cx, float cy, float h, ImU32 colour) {
  const float w = h * 0.8f;
  dl->AddRectFilled(ImVec2(cx - w / 2, cy - h * 0.05f), ImVec2(cx + w / 2, cy + h / 2), colour,
                    h * 0.12f);
  // The shackle is centred on the body's top edge. Screen y grows downwards, so the arc from pi to
  // two pi is the upper half of the circle.
  dl->PathArcTo(ImVec2(cx, cy - h * 0.05f), w * 0.32f, 3.14159265f, 6.2831853f);
  dl->PathStroke(colour, 0, h * 0.12f);
}

// A tick in a gold disc of radius `r`.
void DrawTick(ImDrawList* dl, float cx, float cy, float r) {
  dl->AddCircleFilled(ImVec2(cx, cy), r, kGold);
  const ImVec2 points[3] = {ImVec2(cx - r * 0.5f, cy), ImVec2(cx - r * 0.1f, cy + r * 0.45f),
                            ImVec2(cx + r * 0.55f, cy - r * 0.4f)};
  dl->AddPolyline(points, 3, IM_COL32(30, 24, 16, 255), 0, r * 0.28f);
}

// The face of card `level` over the rectangle a..b: the level's numeral, name and room in its
// room's colour, and what the career has done there.
void DrawFace(ImDrawList* dl, const Theme& theme, int level, const LocationView& card, ImVec2 a,
              ImVec2 b, float scale) {
  const Place& place = kPlaces[static_cast<std::size_t>(level)];
  const bool locked = card.State() == StateLocationView::Locked;
  const float rounding = theme.Px(12) * scale;
  const float h = b.y - a.y, cx = (a.x + b.x) / 2;
  // The room's colour fades down the card; a locked card is dimmed.
  const float shade = locked ? 0.35f : 0.8f;
  // This fill has square corners, so it is inset by half the rounding to stay within the rounded
  // border. The corners go clockwise from the top left: two shaded ones above, two fully
  // transparent ones below.
  dl->AddRectFilledMultiColor(ImVec2(a.x + rounding / 2, a.y + rounding / 2),
                              ImVec2(b.x - rounding / 2, a.y + h * 0.62f), Alpha(place.tint, shade),
                              Alpha(place.tint, shade), Alpha(place.tint, 0.0f),
                              Alpha(place.tint, 0.0f));
  dl->AddRect(a, b, card.BorderSelected() ? kGold : IM_COL32(255, 255, 255, 40), rounding, 0,
              theme.Px(card.BorderSelected() ? 3.5f : 1.5f));
  ImFont* title = theme.GetFont(Font::TitleLarge);
  ImFont* heading = theme.GetFont(Font::Title);
  ImFont* body = theme.GetFont(Font::Body);
  ImFont* large = theme.GetFont(Font::BodyLarge);
  const ImU32 text = locked ? kDim : kWhite;
  // Levels count from 0 and numerals from 1, so card 0 shows "I". The font sizes take the card's
  // scale too, so that the text grows with the selected card.
  if (title)
    CentredText(dl, title, title->FontSize * scale, cx, a.y + h * 0.06f, locked ? kDim : kGold,
                Utils::Convertor::ToRoman(level + 1));
  if (heading)
    CentredText(dl, heading, heading->FontSize * 0.8f * scale, cx, a.y + h * 0.40f, text,
                place.title);
  if (body)
    CentredText(dl, body, body->FontSize * 0.85f * scale, cx, a.y + h * 0.56f, kDim, place.room);
  // The state line along the bottom.
  const float lineY = a.y + h * 0.80f;
  switch (card.State()) {
    case StateLocationView::Locked:
      DrawLock(dl, cx, lineY, theme.Px(26) * scale, kDim);
      break;
    case StateLocationView::Active: {
      if (large)
        CentredText(dl, large, large->FontSize * scale, cx, lineY - large->FontSize * scale / 2,
                    kGold, card.ProgressText());
      break;
    }
    case StateLocationView::Complete: {
      const float r = theme.Px(14) * scale;
      const float textW =
          large ? large->CalcTextSizeA(large->FontSize * 0.8f * scale, FLT_MAX, 0, "COMPLETE").x
                : 0;
      // Disc, gap and word are centred as one block. With r = 14, a gap of 10 and a word 120 wide
      // the block is 158 wide: it starts at cx - 79, and the word at cx - 41.
      const float left = cx - (2 * r + theme.Px(10) + textW) / 2;
      DrawTick(dl, left + r, lineY, r);
      if (large)
        dl->AddText(large, large->FontSize * 0.8f * scale,
                    ImVec2(left + 2 * r + theme.Px(10), lineY - large->FontSize * 0.4f * scale),
                    kGold, "COMPLETE");
      break;
    }
  }
}

}  // namespace

TournamentView::TournamentView(platform::SceneObject& object, UiServices& services)
    : Screen(object, UIViewState::Tournament, services),
      _strip(LocationScroller::WightOneView, kRowH) {}

::TournamentCareerModel& TournamentView::Career() const {
  // The tournament parts and their view must be set before this screen is used, as nearly
  // everything here goes through this reference.
  return *_services.tournament->view;
}

double TournamentView::Now() const {
  // Unscaled time, so the glide does not depend on the game's time scale; without a frame loop the
  // clock stands at 0.
  return _services.loop ? _services.loop->GetTime().unscaledTime : 0;
}

int TournamentView::StripCard() const {
  const LocationScroller& scroll = Career().scroll;
  // A negative index means that no card is selected. The scroller's content moves left as the
  // cards advance, so its negated offset divided by the card width gives the card: an offset of
  // minus two widths is card 2.
  const int selected = scroll.SelectedIndex();
  return selected >= 0 ? selected
                       : static_cast<int>(-scroll.ContentX() / LocationScroller::WightOneView);
}

void TournamentView::Select(int index) {
  LocationScroller& scroll = Career().scroll;
  if (index < 0 || index >= static_cast<int>(scroll.LocationViews().size())) return;
  // The glide has to start before the selection changes: Position is worked out from StripCard,
  // which gives the new card as soon as SelectLocation has run.
  _strip.GlideFrom(_strip.Position(StripCard(), Now()), Now());
  scroll.SelectLocation(&scroll.LocationViews()[static_cast<std::size_t>(index)]);
}

bool TournamentView::OnKey(const std::string& name) {
  if (name != "Left" && name != "Right") return false;
  // Clamped to the five cards, so Left on card 0 selects card 0 again. The key still counts as
  // handled there.
  Select(std::clamp(StripCard() + (name == "Left" ? -1 : 1), 0, 4));
  return true;
}

bool TournamentView::Animating() const {
  return _strip.Animating(Now());
}

void TournamentView::Fire(ActiveObjectCallback callback) {
  Owner().SetActive(true);
  _strip.Stop();
  // The career's callback takes no argument, so the wrapper adds this screen's object. An empty
  // callback is passed on as an empty function; wrapped, it would look callable.
  Career().Fire(callback ? std::function<void()>([this, callback] { callback(Owner()); })
                         : std::function<void()>());
  // The return from a game moves straight on to the next one, and judging may show a result:
  // the screen stays up only when the career shows it.
  Owner().SetActive(Career().IsShown());
}

void TournamentView::Close() {
  Career().Close();
  Screen::Close();
}

void TournamentView::Draw(UiFrame& ui) {
  ::TournamentCareerModel& career = Career();
  // May be empty: the title then falls back to a plain word, and the difficulty and last opponent
  // are left out.
  const auto& t = career.CurrentTournament();
  const bool drawing = ui.Drawing();
  const Theme& theme = ui.GetTheme();
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 1600;
  ui.BeginPanel("tournament", placement);
  ui.Label("Title", t ? TournamentTitle(t->Location) : std::string("TOURNAMENT"),
           TextStyle::TitleLarge, Align::Center);
  ui.Label("_name", Tournament::Logic::NameLabel(career.NameLabel()), TextStyle::Body,
           Align::Center);
  if (t)
    ui.Label("Difficulty", Tournament::Logic::DifficultyLabel(TournamentSkillName(t->Skill)),
             TextStyle::Dim, Align::Center);
  ui.Spacing(8);

  // [SECTION] The location strip
  auto& cards = career.scroll.LocationViews();
  // The strip reports a pressed card by index and a move by steps. Steps are clamped here because
  // Select ignores an index outside the strip instead of stopping at its end.
  const CardStrip::Layout row = _strip.Begin(
      ui, _strip.Position(StripCard(), Now()), static_cast<int>(cards.size()),
      [this](int i) { Select(i); },
      [this](int steps) { Select(std::clamp(StripCard() + steps, 0, 4)); });
  for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
    LocationView& card = cards[static_cast<std::size_t>(i)];
    const float scale = card.Scale();
    const float total = theme.Px(kFaceH + kGap + kButtonH) * scale;
    ImVec2 a, b;
    // Positions exist only while drawing; otherwise the controls are still declared, but ImGui is
    // not touched. CardX gives the card's middle. At scale 1 a card is 316 high in a row of 355.6,
    // so it starts 19.8 design pixels down.
    if (drawing) {
      a = ImVec2(row.CardX(i) - theme.Px(kCardW) * scale / 2,
                 row.top + (theme.Px(kRowH) - total) / 2);
      b = ImVec2(a.x + theme.Px(kCardW) * scale, a.y + theme.Px(kFaceH) * scale);
      ImGui::SetCursorScreenPos(a);
    }
    ButtonOptions face;
    face.width = kCardW * scale;
    face.height = kFaceH * scale;
    // DrawFace paints the visible text after the button and over it; the label still carries the
    // place and its state.
    face.hideLabel = true;
    ui.Button(
        "Location" + std::to_string(i),
        std::string(kPlaces[static_cast<std::size_t>(i)].title) + " " + StateText(card),
        [this, i] { Select(i); }, face);
    if (drawing) DrawFace(ImGui::GetWindowDrawList(), theme, i, card, a, b, scale);
    if (drawing) ImGui::SetCursorScreenPos(ImVec2(a.x, b.y + theme.Px(kGap) * scale));
    ButtonOptions standings;
    standings.width = kCardW * scale;
    standings.height = kButtonH * scale;
    standings.enabled = card.State() != StateLocationView::Locked;
    // `card` refers to the element in the scroller's list, not to a loop local, so that list must
    // not be rebuilt before the handler runs.
    ui.Button(
        "_bracket" + std::to_string(i), "STANDINGS", [&card] { card.PressBracket(); }, standings);
  }
  _strip.End(ui, row);

  ui.Spacing(10);
  if (const OpponentData* o = career.Opponent(); o && t)
    ui.Label("Opponent", "LAST OPPONENT: <color=#D7BB75>" + o->Name + "</color>", TextStyle::Body,
             Align::Center);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  primary.enabled = career.StartInteractable();
  ui.Button(
      "_start", "PLAY NEXT GAME", [&career] { career.PressStart(); }, primary);
  // Restart and back side by side under it.
  const float half = drawing ? (ui.AvailableWidth() / theme.Scale() - 12) / 2 : 0;
  ButtonOptions danger;
  danger.style = ButtonStyle::Danger;
  // In design pixels: the available width is divided by the scale, the gap of 12 taken off and the
  // rest halved, so 1600 pixels at scale 1 give 794 for each button.
  danger.width = half;
  ui.Button(
      "_leave", "RESTART CAREER", [&career] { career.PressLeave(); }, danger);
  ui.SameLine(12);
  ButtonOptions back;
  back.width = half;
  ui.Button(
      "_back", "BACK", [&career] { career.PressBack(); }, back);
  ui.EndPanel();
}

}  // namespace ui

/*
 * Shows the new champion over a background rectangle that the tournament's world model fits to the
 * window, and draws a win banner above it. Firing the popup fires the model, fits the rectangle
 * and fits it once more on the next frame; Draw then turns that rectangle into a panel placement.
 * The banner belongs to a child object: the effect on it is played when the model reports a win,
 * and Draw reads only its active flag and x position.
 */
#include "app/ui/popups/result_world_tournament_view.h"

#include <imgui.h>

#include <cfloat>

#include "app/tournament_wiring.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"
#include "platform/frame_loop.h"
#include "presentation/board_effects.h"

namespace ui {

namespace {

constexpr ImU32 kGold = colors::Packed(colors::Gold);
constexpr float kBannerWidth = 640;  // design pixels of the win banner

// A crown of five points over a band, `width` pixels wide, its top at `top`.
void DrawCrown(ImDrawList* dl, float centerX, float top, float width) {
  // All measures scale with the width: a crown 100 wide is 62 high, with a band measure of 16. The
  // layout in Draw reserves the same 0.62 of the width, so the two must change together.
  const float h = width * 0.62f, band = width * 0.16f;
  const float x0 = centerX - width / 2, x1 = centerX + width / 2;
  const float base = top + h;
  const ImVec2 outline[] = {
      {x0, base - band},
      {x0, top + h * 0.25f},
      {x0 + width * 0.25f, top + h * 0.55f},
      {centerX, top},
      {x1 - width * 0.25f, top + h * 0.55f},
      {x1, top + h * 0.25f},
      {x1, base - band},
  };
  // The outline dips at its two valleys and ImGui's convex fill cannot take it whole, so it is
  // filled in convex pieces: the middle point, a quad at each side, then the block between the
  // valleys.
  dl->AddConvexPolyFilled(outline + 2, 3, kGold);
  dl->AddQuadFilled(outline[0], outline[1], outline[2], ImVec2(outline[2].x, base - band), kGold);
  dl->AddQuadFilled(ImVec2(outline[4].x, base - band), outline[4], outline[5], outline[6], kGold);
  dl->AddRectFilled(ImVec2(outline[2].x, top + h * 0.55f), ImVec2(outline[4].x, base - band),
                    kGold);
  // The band begins 0.8 of its measure above the base while the body ends a full measure above it.
  // At a width of 100 that leaves a gap of 3.2 pixels between them.
  dl->AddRectFilled(ImVec2(x0, base - band * 0.8f), ImVec2(x1, base), kGold, band * 0.3f);
  for (const ImVec2& tip : {outline[1], outline[3], outline[5]})
    dl->AddCircleFilled(tip, width * 0.06f, kGold);
  dl->AddCircleFilled(ImVec2(centerX, base - band * 0.4f), width * 0.05f,
                      IM_COL32(150, 40, 40, 255));
}

}  // namespace

ResultWorldTournamentView::ResultWorldTournamentView(platform::SceneObject& object,
                                                     UiServices& services)
    : Popup(object, PopupType::ResultWorldTournament, services) {
  platform::SceneObject& fx = object.CreateChild("WinEffect");
  // Animating() and the banner in Draw both test this object's own active flag, so while it is off
  // no banner is drawn and the popup asks for no animation.
  fx.SetActive(false);
  _win = &fx.AddComponent<presentation::WinEffect>();
  _win->loop = services.loop;
  _win->rectWidth = kBannerWidth;
  _win->startPos = -kBannerWidth / 2;
  fx.SetLocalPosition(platform::Vec3(_win->startPos, 0, 0));
  _win->screenWidth = [this] {
    return static_cast<int>(_services.router ? _services.router->GetTheme().Width() : 1600);
  };
  // The callback captures this, so the subscription is kept in _winShown and the destructor
  // disposes of it before the view is gone.
  if (services.tournament && services.tournament->world)
    _winShown = services.tournament->world->OnWinShown([this] { _win->Play(); });
}

void ResultWorldTournamentView::FitBackground() {
  if (!_services.router) return;
  const Theme& theme = _services.router->GetTheme();
  _services.tournament->world->Fit(theme.Width(), theme.Height());
}

void ResultWorldTournamentView::OnFire() {
  // The model is used unchecked here, in OnClose and in Draw, so the popup may be fired only when
  // the tournament and its world model exist. The constructor alone accepts their absence.
  _services.tournament->world->Fire();
  FitBackground();
  // The window may have settled its size by the next frame.
  _refit.Dispose();
  // Disposing of the old handle first leaves at most one refit waiting, and OnClose drops it so
  // that a closed popup is not fitted again.
  if (_services.loop) _refit = _services.loop->NextFrame([this] { FitBackground(); });
}

void ResultWorldTournamentView::OnClose() {
  _refit.Dispose();
  _services.tournament->world->Close();
}

bool ResultWorldTournamentView::OnKey(const std::string& name) {
  if (name != "B") return false;
  FitBackground();
  return true;
}

bool ResultWorldTournamentView::Animating() const {
  return _win->Owner().ActiveSelf();
}

void ResultWorldTournamentView::Draw(UiFrame& ui) {
  ::ResultWorldTournamentModel& v = *_services.tournament->world;
  const Theme& theme = ui.GetTheme();
  ui.Backdrop();
  // The fitted rectangle: its centre from the window's centre, y up.
  const auto& back = v.Background();
  PanelPlacement placement;
  // The placement is a fraction of the window, so the centre offset is scaled to pixels, divided
  // by the window's size and added to one half. Screen y grows downwards, hence the minus: 100
  // pixels up in a window 1000 high gives 0.5 - 0.1 = 0.4.
  placement.x = 0.5f + theme.Px(back.x) / theme.Width();
  placement.y = 0.5f - theme.Px(back.y) / theme.Height();
  placement.width = back.w;
  placement.height = back.h;
  ui.BeginPanel("champion", placement);
  if (ui.Drawing()) {
    ImGui::Dummy(ImVec2(1, theme.Px(24)));
    const float crown = theme.Px(120);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float centerX = ImGui::GetWindowPos().x + ImGui::GetWindowSize().x / 2;
    DrawCrown(ImGui::GetWindowDrawList(), centerX, at.y, crown);
    // Shapes on the draw list do not move ImGui's layout cursor; without this spacer the title
    // would be laid over the crown.
    ImGui::Dummy(ImVec2(1, crown * 0.62f + theme.Px(8)));
  }
  ui.Label("Title", "WORLD CHESS CHAMPIONSHIP", TextStyle::Title, Align::Center);
  ui.Label("Congratulations", "YOU'RE THE NEW <color=#D7BB75>WORLD CHESS CHAMPION!</color>",
           TextStyle::Large, Align::Center);
  ui.Spacing(18);
  ui.Label("_name", v.name, TextStyle::Large, Align::Center);
  ui.Label("_level", v.level, TextStyle::Body, Align::Center);
  ui.Label("_time", v.time, TextStyle::Body, Align::Center);
  ui.Spacing(24);
  ButtonOptions primary;
  primary.style = ButtonStyle::Primary;
  // The share group beside the way home, in the panel's fitted height.
  const bool share = static_cast<bool>(_services.share);
  // Both buttons get the same width so that they fit on one row: a background 700 wide gives (700
  // - 56 - 12) / 2 = 316 each.
  if (share) primary.width = (back.w - 56 - 12) / 2;
  ui.Button(
      "_home", "MAIN MENU", [&v] { v.PressHome(); }, primary);
  if (share) {
    ButtonOptions half;
    half.width = primary.width;
    ui.SameLine();
    ui.Button("_share", "SHARE", _services.share, half);
  }
  ui.EndPanel();

  // The win banner slides in from the left, rests in the middle and leaves to the right.
  ImFont* font = theme.GetFont(Font::TitleLarge);
  // Leaving early is possible only here, after EndPanel, because BeginPanel must be matched on
  // every path.
  if (!ui.Drawing() || !font || !_win->Owner().ActiveSelf()) return;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const char* text = "CHAMPION";
  const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text);
  const float cx = _win->Owner().LocalPosition().x;
  // The banner's centre lies 80 design pixels above the background's top edge: with y at 0 and a
  // height of 600, it is 300 + 80 = 380 above the window's middle.
  const float cy = theme.Height() * 0.5f - theme.Px(back.y + back.h / 2 + 80);
  const float halfW = theme.Px(kBannerWidth) / 2, padY = theme.Px(16);
  const ImVec2 a(cx - halfW, cy - size.y / 2 - padY), b(cx + halfW, cy + size.y / 2 + padY);
  dl->AddRectFilled(a, b, IM_COL32(12, 12, 20, 235), theme.Px(12));
  dl->AddRect(a, b, kGold, theme.Px(12), 0, theme.Px(2));
  dl->AddText(font, font->FontSize, ImVec2(cx - size.x / 2, cy - size.y / 2), kGold, text);
}

}  // namespace ui

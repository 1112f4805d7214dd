/*
 * Works out where a strip of cards stands and turns pointer input into picks and steps, leaving
 * the drawing to the caller. The position from Position goes into Begin, whose Layout places the
 * cards and then goes to End. The strip stores no selection: it remembers where and when the last
 * glide began, and choices go back through deferred callbacks.
 */
#include "app/ui/card_strip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kGlideSeconds = 0.25;
constexpr float kDragThreshold = 8;  // pixels before a press becomes a drag

float EaseOut(float t) {
  return 1 - (1 - t) * (1 - t);
}

}  // namespace

float CardStrip::Position(int selected, double now) const {
  const float target = static_cast<float>(selected);
  if (_glideStart < 0) return target;
  const float t = static_cast<float>((now - _glideStart) / kGlideSeconds);
  if (t >= 1) return target;
  // Halfway through a glide from 2 to 3, at 0.125 s, t is 0.5, the easing gives 0.75 and the strip
  // stands at 2.75. The max holds the strip at its first position if now is before the start.
  return _glideFrom + (target - _glideFrom) * EaseOut(std::max(0.0f, t));
}

bool CardStrip::Animating(double now) const {
  return _glideStart >= 0 && now - _glideStart < kGlideSeconds;
}

void CardStrip::GlideFrom(float position, double now) {
  _glideFrom = position;
  _glideStart = now;
}

CardStrip::Layout CardStrip::Begin(UiFrame& ui, float position, int count,
                                   std::function<void(int)> pick,
                                   std::function<void(int)> step) const {
  Layout layout;
  layout.shown = position;
  if (!ui.Drawing() || count <= 0) return layout;
  const Theme& theme = ui.GetTheme();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  layout.left = origin.x;
  layout.centerX = origin.x + width / 2;
  layout.top = origin.y;
  layout.step = theme.Px(_step);
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 stripMin(origin.x, origin.y);
  const ImVec2 stripMax(origin.x + width, origin.y + theme.Px(_height));
  auto inside = [&](ImVec2 p) {
    return p.x >= stripMin.x && p.x <= stripMax.x && p.y >= stripMin.y && p.y <= stripMax.y;
  };
  const bool over =
      inside(io.MousePos) && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // A drag that began on the strip moves it under the pointer; letting go picks the card nearest
  // the middle. Only a pointer moved while held counts, not one that jumped after the press.
  const float dx = ImGui::GetMouseDragDelta(0, kDragThreshold).x;
  if (inside(io.MouseClickedPos[0]) && dx != 0) {
    layout.dragging = true;
    // Dragging left moves on to higher cards: with a step of 200, a dx of -300 from position 2
    // gives 3.5, which rounds to card 4, or to the last card if there are fewer.
    const float dragCards = -dx / layout.step;
    if (ImGui::IsMouseReleased(0)) {
      const int nearest =
          std::clamp(static_cast<int>(std::lround(position + dragCards)), 0, count - 1);
      ui.Defer([pick, nearest] { pick(nearest); });
    } else {
      layout.shown = position + dragCards;
    }
  }
  if (over && io.MouseWheel != 0) {
    const int steps = io.MouseWheel > 0 ? -1 : 1;
    ui.Defer([step, steps] { step(steps); });
  }
  return layout;
}

void CardStrip::End(UiFrame& ui, const Layout& layout) const {
  // A step of 0 is what Begin leaves when it returns early, so there is no row to move past.
  if (!ui.Drawing() || layout.step == 0) return;
  ImGui::SetCursorScreenPos(ImVec2(layout.left, layout.top + ui.GetTheme().Px(_height)));
  ImGui::Dummy(ImVec2(1, 1));
}

}  // namespace ui

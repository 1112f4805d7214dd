// A horizontal strip of cards that stands on the selected card: it glides there when the
// selection changes, and in a window a drag moves it under the pointer (letting go picks the
// card nearest the middle) and the wheel steps it one card. The opponents' gallery and the
// tournament's locations are such strips; each draws its own cards where the layout says.
#pragma once

#include <functional>

#include "app/ui/widgets.h"

namespace ui {

class CardStrip {
 public:
  // `step`: design pixels from one card's centre to the next; `height`: of the strip's row.
  CardStrip(float step, float height) : _step(step), _height(height) {}

  // Where the strip stands, in cards: on `selected`, or on its way there.
  float Position(int selected, double now) const;
  bool Animating(double now) const;
  // The selection is about to change: the strip glides on from where it stands at `now`.
  void GlideFrom(float position, double now);
  // Stands at once on the selection (the screen is shown again).
  void Stop() { _glideStart = -1; }

  struct Layout {
    // Window pixels: the strip's left edge, its middle, its top and the distance between cards.
    float left = 0, centerX = 0, top = 0, step = 0;
    // The position the cards are drawn at, a drag included.
    float shown = 0;
    bool dragging = false;
    float CardX(int card) const { return centerX + (static_cast<float>(card) - shown) * step; }
  };
  // Lays the strip out below the cursor of the open panel for `count` cards standing at
  // `position`. In a window it reads the pointer: a drag that lets go defers `pick(card)`, the
  // wheel over the strip defers `step(-1 or 1)`. Headless the layout is all zeros but `shown`.
  Layout Begin(UiFrame& ui, float position, int count, std::function<void(int)> pick,
               std::function<void(int)> step) const;
  // Moves the panel's cursor below the strip.
  void End(UiFrame& ui, const Layout& layout) const;

 private:
  float _step, _height;
  float _glideFrom = 0;
  double _glideStart = -1;
};

}  // namespace ui

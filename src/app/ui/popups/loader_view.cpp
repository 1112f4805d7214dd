/*
 * Times a loading phase frame by frame and draws its fill as a whole percentage.
 */
#include "app/ui/popups/loader_view.h"

#include <algorithm>
#include <string>

namespace ui {

// Time is added after the test, so a frame counts from the next call on. With delay 1, progress
// 0.9 and 0.5 s elapsed the fill is 0.7.
bool Loader::Step(float progress, float frameSeconds) {
  if (_elapsed >= delay && progress >= 0.9f) return true;
  _fill = std::clamp((progress + (delay > 0 ? _elapsed / delay : 1.0f)) * 0.5f, 0.0f, 1.0f);
  _elapsed += frameSeconds;
  return false;
}

void LoaderView::Draw(UiFrame& ui) {
  ui.Backdrop();
  PanelPlacement placement;
  placement.width = 520;
  ui.BeginPanel("loader", placement);
  ui.Label("Title", "LOADING", TextStyle::Title, Align::Center);
  ui.Label("Load", std::to_string(static_cast<int>(_fill * 100)) + " %", TextStyle::Gold,
           Align::Center);
  ui.EndPanel();
}

}  // namespace ui

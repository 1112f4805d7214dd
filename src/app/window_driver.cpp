/*
 * Turns each script request into queued input events or direct calls on the window, its frames and
 * the board view. Input methods check their arguments before queuing anything, then call Beat
 * after each event so the game reacts before the next one. The driver keeps only the pointers in
 * _p, so every answer reflects their current state.
 */
#include "app/window_driver.h"

#include "app/board_view.h"
#include "app/window_events.h"
#include "platform/frame_loop.h"
#include "platform/render/mesh_data.h"
#include "platform/render/window.h"

// The right and bottom edges are exclusive: at width 1280, x = 1279.5 passes and 1280 fails. A NaN
// coordinate fails too.
bool WindowDriver::Inside(float x, float y) const {
  return x >= 0 && y >= 0 && x < static_cast<float>(_p.window->Width()) &&
         y < static_cast<float>(_p.window->Height());
}

// Events are pumped before the loop steps, so the step already sees the input and the frame shows
// its result.
void WindowDriver::Beat() {
  _p.events->Pump();
  _p.loop->Step();
  _p.frames->DrawFrame(nullptr);
}

Result<Done> WindowDriver::Screenshot(const std::string& path) {
  // Frames first until what was drawn roughly while it moved is smooth in the picture.
  constexpr int kMostSmoothingFrames = 8;
  // Stops at the first frame that is not rough, so a still scene costs two draws with the capture,
  // and one that never settles costs nine.
  for (int i = 0; i < kMostSmoothingFrames; ++i) {
    _p.frames->DrawFrame(nullptr);
    if (!_p.frames->DrewRoughly()) break;
  }
  platform::Image shot;
  _p.frames->DrawFrame(&shot);
  return platform::SavePng(shot, path);
}

Result<Done> WindowDriver::SaveShownFrame(const std::string& path) {
  const platform::Image& shown = _p.frames->LastShownFrame();
  if (shown.Empty()) return Result<Done>::Fail("no frame was kept (KeepShownFrames first)");
  return platform::SavePng(shown, path);
}

Result<Done> WindowDriver::Resize(int width, int height) {
  if (Result<Done> resized = _p.window->Resize(width, height); !resized) return resized;
  // Reached only after a successful resize, so a refused size leaves the viewport as it was.
  _p.frames->FollowResize();
  return Result<Done>::Ok({});
}

Result<Done> WindowDriver::Drag(float fromX, float fromY, float toX, float toY) {
  // Both ends are checked before the press, so a refused drag never leaves the button held.
  if (!Inside(fromX, fromY) || !Inside(toX, toY)) return Result<Done>::Fail("outside the window");
  // Real events through the window's own queue, with frames in between as a hand would give.
  WindowEvents& events = *_p.events;
  events.PushMouseMotion(fromX, fromY, 0, 0, false);
  Beat();
  events.PushMouseButton(fromX, fromY, true);
  Beat();
  const int steps = 8;
  float px = fromX, py = fromY;
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    const float x = fromX + (toX - fromX) * t, y = fromY + (toY - fromY) * t;
    // Each motion carries the change since the previous point: a drag from x = 100 to 180 moves
    // through 110, 120 and so on, with dx = 10 each time.
    events.PushMouseMotion(x, y, x - px, y - py, true);
    Beat();
    px = x;
    py = y;
  }
  events.PushMouseButton(toX, toY, false);
  Beat();
  return Result<Done>::Ok({});
}

Result<Done> WindowDriver::Click(float x, float y) {
  if (!Inside(x, y)) return Result<Done>::Fail("outside the window");
  WindowEvents& events = *_p.events;
  // The pointer arrives first, so the user interface sees it hover before the press.
  events.PushMouseMotion(x, y, 0, 0, false);
  Beat();
  events.PushMouseButton(x, y, true);
  Beat();
  events.PushMouseButton(x, y, false);
  Beat();
  return Result<Done>::Ok({});
}

Result<Done> WindowDriver::Key(const std::string& name) {
  const auto key = WindowEvents::KeyFromName(name);
  if (!key) return Result<Done>::Fail("no key is called \"" + name + "\"");
  _p.events->PushKey(*key, true);
  Beat();
  _p.events->PushKey(*key, false);
  Beat();
  return Result<Done>::Ok({});
}

Result<Done> WindowDriver::TypeText(const std::string& text) {
  if (text.empty()) return Result<Done>::Fail("no text to type");
  _p.events->PushText(text);
  Beat();
  return Result<Done>::Ok({});
}

std::optional<IWindowDriver::Point> WindowDriver::SquareScreenPosition(int square) {
  const auto p = _p.view->SquareScreenPosition(
      square, platform::Vec2(static_cast<float>(_p.window->Width()),
                             static_cast<float>(_p.window->Height())));
  if (!p) return std::nullopt;
  return Point{p->x, p->y};
}

Result<Done> WindowDriver::Customize(const std::string& what, const std::string& value) {
  return _p.view->Customize(what, value);
}

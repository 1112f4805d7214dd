#include "app/window_driver.h"

#include "app/board_view.h"
#include "app/window_events.h"
#include "platform/frame_loop.h"
#include "platform/render/mesh_data.h"
#include "platform/render/window.h"

namespace {

// The driver's commands answer with a bool and an error text.
bool Saved(const Result<Done>& saved, std::string& error) {
  if (!saved) error = saved.error();
  return saved.ok();
}

}  // namespace

bool WindowDriver::Inside(float x, float y) const {
  return x >= 0 && y >= 0 && x < static_cast<float>(_p.window->Width()) &&
         y < static_cast<float>(_p.window->Height());
}

void WindowDriver::Beat() {
  _p.events->Pump();
  _p.loop->Step();
  _p.frame(nullptr);
}

bool WindowDriver::Screenshot(const std::string& path, std::string& error) {
  // Frames first until what was drawn roughly while it moved is smooth in the picture.
  constexpr int kMostSmoothingFrames = 8;
  for (int i = 0; i < kMostSmoothingFrames; ++i) {
    _p.frame(nullptr);
    if (!_p.rough || !_p.rough()) break;
  }
  platform::Image shot;
  _p.frame(&shot);
  return Saved(platform::SavePng(shot, path), error);
}

bool WindowDriver::SaveShownFrame(const std::string& path, std::string& error) {
  const platform::Image& shown = _p.shown();
  if (shown.Empty()) {
    error = "no frame was kept (KeepShownFrames first)";
    return false;
  }
  return Saved(platform::SavePng(shown, path), error);
}

bool WindowDriver::Resize(int width, int height, std::string& error) {
  if (!_p.window->Resize(width, height, error)) return false;
  _p.resized();
  return true;
}

bool WindowDriver::Drag(float fromX, float fromY, float toX, float toY, std::string& error) {
  if (!Inside(fromX, fromY) || !Inside(toX, toY)) {
    error = "outside the window";
    return false;
  }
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
    events.PushMouseMotion(x, y, x - px, y - py, true);
    Beat();
    px = x;
    py = y;
  }
  events.PushMouseButton(toX, toY, false);
  Beat();
  return true;
}

bool WindowDriver::Click(float x, float y, std::string& error) {
  if (!Inside(x, y)) {
    error = "outside the window";
    return false;
  }
  WindowEvents& events = *_p.events;
  // The pointer arrives first, so the user interface sees it hover before the press.
  events.PushMouseMotion(x, y, 0, 0, false);
  Beat();
  events.PushMouseButton(x, y, true);
  Beat();
  events.PushMouseButton(x, y, false);
  Beat();
  return true;
}

bool WindowDriver::Key(const std::string& name, std::string& error) {
  const auto key = WindowEvents::KeyFromName(name);
  if (!key) {
    error = "no key is called \"" + name + "\"";
    return false;
  }
  _p.events->PushKey(*key, true);
  Beat();
  _p.events->PushKey(*key, false);
  Beat();
  return true;
}

bool WindowDriver::TypeText(const std::string& text, std::string& error) {
  if (text.empty()) {
    error = "no text to type";
    return false;
  }
  _p.events->PushText(text);
  Beat();
  return true;
}

std::optional<IWindowDriver::Point> WindowDriver::SquareScreenPosition(int square) {
  const auto p = _p.view->SquareScreenPosition(
      square, platform::Vec2(static_cast<float>(_p.window->Width()),
                             static_cast<float>(_p.window->Height())));
  if (!p) return std::nullopt;
  return Point{p->x, p->y};
}

bool WindowDriver::Customize(const std::string& what, const std::string& value,
                             std::string& error) {
  return _p.view->Customize(what, value, error);
}

// The window's events: SDL's queue turned into the game's pointers (mouse, touch, wheel) and
// keys, the user interface's input, and the window's lifecycle. Events made up by the script
// driver go through the same queue, so a scripted click is a click.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform {
class ConsoleWindow;
class FrameLoop;
class ImGuiLayer;
class PointerInput;
class Window;
}  // namespace platform

class WindowEvents {
 public:
  WindowEvents(platform::Window& window, platform::ImGuiLayer& imgui, platform::PointerInput& input,
               platform::FrameLoop& loop, platform::ConsoleWindow& console);

  // Handles what is queued; with `waitSeconds` > 0 and nothing queued, first waits up to that
  // long for an event. Returns the number of events handled.
  int Pump(double waitSeconds = 0);
  bool Minimized() const { return _minimized; }
  // Wheel steps since the last call.
  float TakeWheel();

  // A key went down that neither the console nor the user interface took; true = handled.
  std::function<bool(const std::string& keyName)> onKey;
  // The window's own keys, after onKey declined them.
  std::function<void(SDL_Keycode key)> onWindowKey;
  std::function<void()> onResize;

  // [Made-up events] queued as the devices would queue them.
  void PushMouseMotion(float x, float y, float dx, float dy, bool leftHeld);
  void PushMouseButton(float x, float y, bool down);
  void PushKey(SDL_Keycode key, bool down);
  void PushText(const std::string& text);
  // The key of a name as SDL names keys ("Escape", "Return", "F1", "A"); "Enter" and "Esc" are
  // taken as well. Empty for no key.
  static std::optional<SDL_Keycode> KeyFromName(const std::string& name);

 private:
  void Handle(const SDL_Event& e);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void HandleFinger(const SDL_TouchFingerEvent& e);

  platform::Window& _window;
  platform::ImGuiLayer& _imgui;
  platform::PointerInput& _input;
  platform::FrameLoop& _loop;
  platform::ConsoleWindow& _console;
  std::map<std::int64_t, int> _fingers;
  float _wheel = 0;
  bool _minimized = false;
  bool _skipText = false;
  // Keys that went down in this batch: a release in the same batch waits for the next one, so
  // the user interface sees the key held for at least one frame (a quick tap is not lost).
  std::vector<SDL_Keycode> _downThisBatch;
  std::vector<SDL_Event> _deferred;
};

/*
 * Drains SDL's event queue and hands each event on to the console, the ImGui layer, the key
 * callbacks, the pointer input or the frame loop. Pump is the way in; it passes events one by one
 * to Handle, which settles the special cases of keys and text first and then switches on the type.
 * The Push methods put made-up events into the same queue, so the game sees them only at a later
 * Pump. Wheel steps, held-back key releases, finger ids and the minimized flag persist between
 * calls.
 */
#include "app/window_events.h"

#include <algorithm>
#include <cmath>

#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/render/console_window.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/window.h"

using platform::Vec2;

WindowEvents::WindowEvents(platform::Window& window, platform::ImGuiLayer& imgui,
                           platform::PointerInput& input, platform::FrameLoop& loop,
                           platform::ConsoleWindow& console)
    : _window(window), _imgui(imgui), _input(input), _loop(loop), _console(console) {}

int WindowEvents::Pump(double waitSeconds) {
  int handled = 0;
  // Only presses in this list hold back a release, so clearing it lets keys pressed in the last
  // batch come up now.
  _downThisBatch.clear();
  // Releases held back from the last batch come first: the frame in between saw the key down.
  std::vector<SDL_Event> deferred;
  // Takes the list over and leaves _deferred empty for the releases this batch holds back.
  deferred.swap(_deferred);
  for (const SDL_Event& e : deferred) {
    Handle(e);
    ++handled;
  }
  SDL_Event e;
  // Held-back releases count as handled, so a call that has some goes on without sleeping.
  if (handled == 0 && waitSeconds > 0) {
    // Rounded up, because cutting off the fraction would turn 0.0004 s into a timeout of 0 and the
    // wait into a busy poll; 0.0165 s waits 17 ms.
    const int ms = static_cast<int>(std::ceil(waitSeconds * 1000.0));
    if (!SDL_WaitEventTimeout(&e, std::max(1, ms))) return 0;
    Handle(e);
    ++handled;
  }
  while (SDL_PollEvent(&e)) {
    Handle(e);
    ++handled;
  }
  return handled;
}

float WindowEvents::TakeWheel() {
  // Reading clears the sum, so each wheel step is given out once.
  const float w = _wheel;
  _wheel = 0;
  return w;
}

void WindowEvents::Handle(const SDL_Event& e) {
  // The grave key that toggles the console also produces a text event. It is dropped here, once,
  // or the character would be typed into whatever has the keyboard.
  if (e.type == SDL_TEXTINPUT && _skipText) {
    _skipText = false;
    return;
  }
  // F1 is matched by its symbol, the grave key by its physical position, whatever the keyboard
  // layout prints there. F1 types no character, so it leaves _skipText off.
  if (e.type == SDL_KEYDOWN &&
      (e.key.keysym.sym == SDLK_F1 || e.key.keysym.scancode == SDL_SCANCODE_GRAVE)) {
    _console.Toggle();
    _skipText = e.key.keysym.scancode == SDL_SCANCODE_GRAVE;
    return;
  }
  if (e.type == SDL_KEYUP && std::find(_downThisBatch.begin(), _downThisBatch.end(),
                                       e.key.keysym.sym) != _downThisBatch.end()) {
    _deferred.push_back(e);
    return;
  }
  if (e.type == SDL_KEYDOWN) {
    _downThisBatch.push_back(e.key.keysym.sym);
    // Asked before the event reaches the user interface: whether a text field had the keyboard
    // in the frame the user saw (screens with keyboard navigation still get their keys here).
    const bool uiWantsKeys = _imgui.WantsTextInput();
    _imgui.ProcessEvent(e);
    // Repeats of a held key still reach ImGui above, but the callbacks run for the first press
    // only. onWindowKey is the fallback when onKey is unset or returns false.
    if (!uiWantsKeys && e.key.repeat == 0) {
      const std::string name = SDL_GetKeyName(e.key.keysym.sym);
      const bool handled = onKey && onKey(name);
      if (!handled && onWindowKey) onWindowKey(e.key.keysym.sym);
    }
    return;
  }
  if (e.type == SDL_TEXTINPUT) {
    // Typed text reaches the screens as "Text <characters>" (the gameplay screen types moves).
    const bool uiWantsKeys = _imgui.WantsTextInput();
    _imgui.ProcessEvent(e);
    if (!uiWantsKeys && onKey) onKey(std::string("Text ") + e.text.text);
    return;
  }
  // Key presses and text have returned by now, so ImGui gets no event twice. Key releases do come
  // through here, though the switch has no case for them.
  _imgui.ProcessEvent(e);
  switch (e.type) {
    case SDL_QUIT:
      _loop.RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also makes mouse events out of touches. HandleFinger delivers those as touches
      // already, so taking them here would count one tap twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const Vec2 p(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // Anything but left or right counts as the middle button, side buttons included.
      const platform::MouseButton b =
          e.button.button == SDL_BUTTON_LEFT    ? platform::MouseButton::Left
          : e.button.button == SDL_BUTTON_RIGHT ? platform::MouseButton::Right
                                                : platform::MouseButton::Middle;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        _input.MouseDown(b, p);
      else
        _input.MouseUp(b, p);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      _input.MouseMove(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEWHEEL:
      // Steps add up until TakeWheel collects them; those made where the user interface blocks the
      // pointer are dropped.
      if (!_imgui.BlocksPointer(_input.MousePosition())) _wheel += static_cast<float>(e.wheel.y);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(e.tfinger);
      break;
    default:
      break;
  }
}

void WindowEvents::HandleWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      _minimized = true;
      _loop.SendToBackground();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The loop goes to the background as for a minimized window, but _minimized stays as it is,
      // since a window without focus can still be visible.
      _loop.SendToBackground();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      _minimized = false;
      _loop.BringToForeground();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (onResize) onResize();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      _loop.RequestQuit();
      break;
    default:
      break;
  }
}

void WindowEvents::HandleFinger(const SDL_TouchFingerEvent& e) {
  // SDL gives finger positions as fractions of the window: 0.25 across a width of 1280 is pixel
  // 320.
  const Vec2 p(e.x * static_cast<float>(_window.Width()),
               e.y * static_cast<float>(_window.Height()));
  auto it = _fingers.find(e.fingerId);
  if (e.type == SDL_FINGERDOWN) {
    // Takes the lowest free id: with fingers on 0 and 1, lifting the first frees 0 for the next
    // finger that lands.
    int id = 0;
    while (std::any_of(_fingers.begin(), _fingers.end(), [&](auto& f) { return f.second == id; }))
      ++id;
    _fingers[e.fingerId] = id;
    _input.TouchDown(id, p);
  } else if (it != _fingers.end()) {
    if (e.type == SDL_FINGERMOTION) {
      _input.TouchMove(it->second, p);
    } else {
      _input.TouchUp(it->second, p);
      // Erased after TouchUp, which still reads the id through the iterator.
      _fingers.erase(it);
    }
  }
}

// [SECTION] made-up events
void WindowEvents::PushMouseMotion(float x, float y, float dx, float dy, bool leftHeld) {
  // Moves the real cursor too, so code that asks SDL for the pointer's position agrees with the
  // event.
  SDL_WarpMouseInWindow(_window.Handle(), static_cast<int>(x), static_cast<int>(y));
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(_window.Handle());
  e.motion.x = static_cast<Sint32>(x);
  e.motion.y = static_cast<Sint32>(y);
  e.motion.xrel = static_cast<Sint32>(dx);
  e.motion.yrel = static_cast<Sint32>(dy);
  e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
  SDL_PushEvent(&e);
}

void WindowEvents::PushMouseButton(float x, float y, bool down) {
  SDL_WarpMouseInWindow(_window.Handle(), static_cast<int>(x), static_cast<int>(y));
  // The zeroed event leaves which at 0, not SDL_TOUCH_MOUSEID, so Handle accepts it as a real
  // mouse.
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(_window.Handle());
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(x);
  e.button.y = static_cast<Sint32>(y);
  SDL_PushEvent(&e);
}

void WindowEvents::PushKey(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(_window.Handle());
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  // Handle recognizes the grave key by scancode, so a made-up key needs one as well.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = KMOD_NONE;
  SDL_PushEvent(&e);
}

void WindowEvents::PushText(const std::string& text) {
  // One event per character keeps every event within SDL's fixed text buffer.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    // The first byte of a UTF-8 character tells its length: the euro sign starts with 0xE2 and
    // takes three bytes, so "a" followed by it makes two events.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(_window.Handle());
    const std::string part = text.substr(i, n);
    std::copy(part.begin(), part.end(), e.text.text);
    e.text.text[part.size()] = '\0';
    SDL_PushEvent(&e);
    i += n;
  }
}

std::optional<SDL_Keycode> WindowEvents::KeyFromName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string n = name;
  if (n == "Enter") n = "Return";
  if (n == "Esc") n = "Escape";
  const SDL_Keycode key = SDL_GetKeyFromName(n.c_str());
  if (key == SDLK_UNKNOWN) return std::nullopt;
  return key;
}

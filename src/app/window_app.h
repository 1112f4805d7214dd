// The windowed front end: a real SDL2/GL window over the same composition root
// that the headless run uses. The script runner reaches the window through
// IWindowDriver; without a window (--headless) the driver is null and the
// window-only script commands answer with an error line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

class IWindowDriver {
 public:
  virtual ~IWindowDriver() = default;

  // Writes the window's current frame to a PNG file; fails with a reason.
  virtual Result<Done> Screenshot(const std::string& path) = 0;
  // Resizes the window (pixels).
  virtual Result<Done> Resize(int width, int height) = 0;
  // A left-button drag in window pixels, delivered as real pointer events.
  virtual Result<Done> Drag(float fromX, float fromY, float toX, float toY) = 0;
  // Window-pixel position of a board square's centre (0 = a8 ... 63 = h1) as the
  // camera shows it now; empty when the square is not on screen.
  struct Point {
    float x = 0;
    float y = 0;
  };
  virtual std::optional<Point> SquareScreenPosition(int square) = 0;
  // Draws one frame (the script runner calls it after each loop step it advances).
  virtual void RenderFrame() = 0;
  // A left click at window pixels, as real button events (with a frame between press and
  // release, as a hand gives); fails outside the window.
  virtual Result<Done> Click(float x, float y) {
    (void)x;
    (void)y;
    return NotOffered();
  }
  // A key press and release by its name (Escape, Return, Tab, F1, Home, Space, Backspace, A,
  // B, ...); fails for a name no key has.
  virtual Result<Done> Key(const std::string& name) {
    (void)name;
    return NotOffered();
  }
  // Lets the window run by itself for `seconds` of real time, as it does with no script:
  // frames only when something changes, sleeping otherwise. The default steps and draws.
  virtual void Idle(double seconds) { (void)seconds; }
  // Frames shown (swapped to the screen) since the window opened.
  virtual std::uint64_t FramesShown() const { return 0; }
  // From now on each frame shown is kept, so that SaveShownFrame can write what the screen
  // shows without drawing a new frame (for checks that the window redraws by itself).
  virtual void KeepShownFrames() {}
  // Writes the last frame shown since KeepShownFrames to a PNG file; fails when none was kept.
  virtual Result<Done> SaveShownFrame(const std::string& path) {
    (void)path;
    return NotOffered();
  }
  // Typed text, as the text input events of a keyboard.
  virtual Result<Done> TypeText(const std::string& text) {
    (void)text;
    return NotOffered();
  }
  // The window's look, by name: "camera" white|black|custom|precustom|2d, "board" and
  // "pieces" Glass|Metal|Wood|SecondWood|Plastic, "room" Room|Library|...|ConferenceHall,
  // "dimension" 2d|3d, "shadows" on|off. Fails with a reason for an unknown name or value.
  virtual Result<Done> Customize(const std::string& what, const std::string& value) {
    (void)what;
    (void)value;
    return NotOffered();
  }

 protected:
  static Result<Done> NotOffered() { return Result<Done>::Fail("not offered by this window"); }
};

class GameRoot;

struct WindowAppOptions {
  std::string title = "Velmora Chess";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  // Multisample count (0 = none); the shadow map on or off.
  int msaa = 4;
  bool shadows = true;
  // The screens' drawing, run inside every frame's user-interface pass (after the board).
  std::function<void()> drawUi;
  // The room's music, from the third room choice on (the first two come from loading the
  // saved choices at start); the value is the room's TypeEnvironment number.
  std::function<void(int room)> playRoomMusic;
  // A key went down and the user interface does not want the keyboard (no text field has
  // it). The name is the key's as SDL writes it ("Escape", "Return", "Tab", "F1", "Home", "A");
  // true when the key was handled (the window's own keys are then skipped).
  std::function<bool(const std::string& keyName)> onKey;
  // True while the screens animate and need frames; the window otherwise draws only when
  // something changed (input, the board, a timer or tween of the game).
  std::function<bool()> uiNeedsFrame;
};

// The game's window over `root`: its screens, keys, room music and animations.
WindowAppOptions GameWindowOptions(GameRoot& root);

// The one-line reason a window cannot be opened here, when it is known before trying: no X11
// or Wayland display in the environment. Empty when a display is given.
std::string MissingDisplayReason();

// Tells a player who started the game from a desktop launcher, and sees no terminal, why the
// game did not start: an error box on the display, when there is one. Returns when the box is
// closed; false when no box could be shown.
bool ShowStartupError(const std::string& text);

// Opens the window over `root` (built with the real clock) and plays until the window is
// closed or the process gets SIGTERM. While nothing moves it waits for events and draws
// nothing. With `script` the window is opened and handed to it, and its result is returned
// (the script steps the loop and calls RenderFrame itself). Returns 1 when no window can be
// opened (no display, no GL 3.3). In a browser the page's frames run the game after this
// returns.
int RunWindowed(GameRoot& root, const WindowAppOptions& options,
                const std::function<int(IWindowDriver&)>& script = {});

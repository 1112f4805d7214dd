// The script driver of the window: what a script asks of the window (screenshots, sizes,
// drags, clicks, keys, text, the look) done the way a user would do it, through real events and
// frames in between.
#pragma once

#include <functional>
#include <string>

#include "app/window_app.h"

class BoardView;
class WindowEvents;
namespace platform {
class FrameLoop;
class Window;
struct Image;
}  // namespace platform

// The window's frames as its script driver uses them.
class IWindowFrames {
 public:
  virtual ~IWindowFrames() = default;
  // Draws one frame (handling queued events first); with a target, reads it back.
  virtual void DrawFrame(platform::Image* capture) = 0;
  // The viewport follows the window's size.
  virtual void FollowResize() = 0;
  // The window's own loop for a while (seconds of real time).
  virtual void RunFor(double seconds) = 0;
  // The last frame left something drawn roughly (while it moved, or a sharp frame that comes
  // a band at a time) for the next frames to finish.
  virtual bool DrewRoughly() const = 0;
  // Keeps every frame shown from now on; the last one kept (empty before the first).
  virtual void KeepShown() = 0;
  virtual std::uint64_t ShownFrameCount() const = 0;
  virtual const platform::Image& LastShownFrame() const = 0;
};

class WindowDriver : public IWindowDriver {
 public:
  struct Parts {
    platform::Window* window = nullptr;
    WindowEvents* events = nullptr;
    BoardView* view = nullptr;
    platform::FrameLoop* loop = nullptr;
    // Outlives the driver.
    IWindowFrames* frames = nullptr;
  };
  explicit WindowDriver(Parts parts) : _p(std::move(parts)) {}

  Result<Done> Screenshot(const std::string& path) override;
  Result<Done> Resize(int width, int height) override;
  Result<Done> Drag(float fromX, float fromY, float toX, float toY) override;
  std::optional<Point> SquareScreenPosition(int square) override;
  void RenderFrame() override { _p.frames->DrawFrame(nullptr); }
  Result<Done> Customize(const std::string& what, const std::string& value) override;
  Result<Done> Click(float x, float y) override;
  Result<Done> Key(const std::string& name) override;
  Result<Done> TypeText(const std::string& text) override;
  void Idle(double seconds) override { _p.frames->RunFor(seconds); }
  void KeepShownFrames() override { _p.frames->KeepShown(); }
  std::uint64_t FramesShown() const override { return _p.frames->ShownFrameCount(); }
  Result<Done> SaveShownFrame(const std::string& path) override;

 private:
  bool Inside(float x, float y) const;
  // One step of the loop and one frame, as between two events of a hand.
  void Beat();

  Parts _p;
};

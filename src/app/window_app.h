// The windowed front end: a real SDL2/GL window over the same composition root
// that the headless run uses. The script runner reaches the window through
// IWindowDriver; without a window (--headless) the driver is null and the
// window-only script commands answer with an error line.
#pragma once

#include <memory>
#include <optional>
#include <string>

class IWindowDriver {
 public:
  virtual ~IWindowDriver() = default;

  // Writes the window's current frame to a PNG file; false with a reason on failure.
  virtual bool Screenshot(const std::string& path, std::string& error) = 0;
  // Resizes the window (pixels).
  virtual bool Resize(int width, int height, std::string& error) = 0;
  // A left-button drag in window pixels, delivered as real pointer events.
  virtual bool Drag(float fromX, float fromY, float toX, float toY, std::string& error) = 0;
  // Window-pixel position of a board square's centre (0 = a8 ... 63 = h1) as the
  // camera shows it now; empty when the square is not on screen.
  struct Point {
    float x = 0;
    float y = 0;
  };
  virtual std::optional<Point> SquareScreenPosition(int square) = 0;
  // Draws one frame (the script runner calls it after each loop step it advances).
  virtual void RenderFrame() = 0;
};

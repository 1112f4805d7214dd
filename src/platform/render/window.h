// The SDL2 window and its OpenGL context (3.3 core, used within the OpenGL ES 3.0 subset).
#pragma once

#include <memory>
#include <string>

#include "core/result.h"

#include "platform/render/mesh_data.h"

struct SDL_Window;

namespace platform {

struct WindowOptions {
  std::string title = "Velmora Chess";
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool hidden = false;
  // Waits for the display's refresh on Swap (off for benchmarks and tests).
  bool vsync = true;
};

class Window {
 public:
  // Opens the window and makes its GL context current; fails with the reason (no display, no
  // GL 3.3).
  static Result<std::unique_ptr<Window>> Create(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Handle() const { return _window; }
  void* GLContext() const { return _context; }
  // Size in window coordinates (pointer events use these) and in drawable pixels.
  int Width() const;
  int Height() const;
  int DrawableWidth() const;
  int DrawableHeight() const;
  Result<Done> Resize(int width, int height);
  void Swap();
  // The back buffer as drawn so far this frame, rows from the top.
  Image ReadPixels() const;
  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string RendererName() const;

 private:
  Window() = default;
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
};

}  // namespace platform

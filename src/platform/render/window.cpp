/*
 * Opens an SDL window with an OpenGL context, forwards size queries and buffer swaps to SDL, and
 * reads the drawn frame back as an image. Create performs the whole set-up in order, and the other
 * methods rely on the two handles it stores. Sizes come in two units: Resize works in window
 * coordinates, ReadPixels in drawable pixels.
 */
#include "platform/render/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/render/gl.h"

namespace platform {

Result<std::unique_ptr<Window>> Window::Create(const WindowOptions& options) {
  using Made = Result<std::unique_ptr<Window>>;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Made::Fail(std::string("cannot start the video system: ") + SDL_GetError());
  }
  // SIGTERM and SIGINT arrive as SDL_QUIT, so the game can save before leaving.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
#ifdef __EMSCRIPTEN__
  // A phone's taps also reach the screens as a mouse (the board takes the fingers themselves,
  // and skips these).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
#else
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#endif
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
  // WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  // SDL reads the attributes while creating the window and context, so they must all be set before
  // either exists.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // Multisampling happens in the renderer's own framebuffer, which works the same on every
  // display server.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

  // With high DPI allowed the drawable can be larger than the window: at a scale of 2, a 1280x720
  // window has 2560x1440 pixels.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // From here an early return destroys the Window, whose destructor releases whichever handles
  // were already set. The private constructor rules out std::make_unique.
  std::unique_ptr<Window> window(new Window());
  window->_window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(1, options.width), std::max(1, options.height), flags);
  if (!window->_window) {
    return Made::Fail(std::string("cannot open the window: ") + SDL_GetError());
  }
  window->_context = SDL_GL_CreateContext(window->_window);
  if (!window->_context) {
    return Made::Fail(std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
  }
  SDL_GL_MakeCurrent(window->_window, window->_context);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  IMG_Init(IMG_INIT_PNG);
  return Made::Ok(std::move(window));
}

// The context goes before the window it was created for. Either handle may be null when Create
// failed halfway.
Window::~Window() {
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) SDL_DestroyWindow(_window);
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return h;
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return h;
}

// Sizes outside 1..16384 are refused before SDL is called. The wait is bounded at 50 rounds of 2
// ms, about 100 ms, and the result is Ok even if the window has another size by then.
Result<Done> Window::Resize(int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    return Result<Done>::Fail("window size out of range");
  }
  SDL_SetWindowSize(_window, width, height);
  // The resize is asynchronous on X11; let it land before the next frame measures.
  for (int i = 0; i < 50 && (Width() != width || Height() != height); ++i) {
    SDL_PumpEvents();
    SDL_Delay(2);
  }
  return Result<Done>::Ok({});
}

void Window::Swap() {
  SDL_GL_SwapWindow(_window);
}

// Call it before Swap, as the back buffer's contents are undefined afterwards. It leaves
// framebuffer 0 bound for reading.
Image Window::ReadPixels() const {
  const int w = DrawableWidth(), h = DrawableHeight();
  Image image(w, h);
  // A second buffer is needed to flip the rows: with h = 3, image row 0 is copied from GL row 2.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL rows start at the bottom.
  for (int y = 0; y < h; ++y)
    std::copy_n(&rows[static_cast<std::size_t>(h - 1 - y) * w * 4], w * 4, image.At(0, y));
  // The framebuffer's alpha is whatever drawing left there, so every fourth byte is set to opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

// glGetString returns null on error, which must not reach the std::string constructor.
std::string Window::RendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

}  // namespace platform

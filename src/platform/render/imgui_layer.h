// Dear ImGui over the SDL2 window and its GL context, styled for the game (gold accents, dark
// rounded panels) with the game's fonts loaded at a few sizes.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "platform/math.h"

union SDL_Event;
struct ImFont;

namespace platform {

class Window;

enum class UiFont { Body, BodyLarge, Title, TitleLarge, Glyphs, Mono };

class ImGuiLayer {
 public:
  ImGuiLayer() = default;
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Creates the context for `window`; `uiScale` scales fonts and sizes (1 at 1080 p).
  Result<Done> Init(Window& window, float uiScale);
  bool Ready() const { return _ready; }
  // True when ImGui used the event (the board must not see it).
  void ProcessEvent(const SDL_Event& event);
  void NewFrame();
  // Ends the frame's user interface (its draw lists are made, nothing is drawn yet).
  void EndFrame();
  // Draws the lists of the ended frame.
  void RenderDrawData();
  // EndFrame, then RenderDrawData.
  void Render();
  // A key of everything the ended frame draws (shapes, colours, texts, pictures, clipping): the
  // same key means the same picture.
  std::uint64_t DrawDataKey() const;
  ImFont* Font(UiFont font) const;
  // The user interface lies under `point` (window pixels) or holds the mouse: a press there
  // is not the board's.
  bool BlocksPointer(const Vec2& point) const;
  // A text field has the keyboard (keyboard navigation alone does not count).
  bool WantsTextInput() const;
  // The layer of the open window (null without one): the screens take their fonts from it.
  static ImGuiLayer* Current();

 private:
  bool _ready = false;
  Vec2 _eventMouse{0, 0};
  bool _haveEventMouse = false;
  bool _buttonHeld[3] = {false, false, false};
  ImFont* _fonts[6] = {};
};

// The gold of the game's texts and accents.
constexpr unsigned kGoldColor = 0xFF75BBD7;  // ImGui's ABGR for #D7BB75

}  // namespace platform

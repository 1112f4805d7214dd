// The banners over the board: check, checkmate, draw, win, tie-break, armageddon and the
// engine's "thinking" pill, drawn with the user interface from the board view's effects.
#pragma once

#include "app/board_view.h"

namespace platform {
class ImGuiLayer;
}

class BannerOverlay {
 public:
  BannerOverlay(const BoardView& view, platform::ImGuiLayer& imgui) : _view(view), _imgui(imgui) {}
  // Inside an ImGui frame, for a window of `width` x `height` pixels.
  void Draw(float width, float height);

 private:
  const BoardView& _view;
  platform::ImGuiLayer& _imgui;
};

/*
 * Turns the window's size into one layout scale and hands out the layer's fonts.
 */
#include "app/ui/theme.h"

#include <algorithm>

#include "platform/render/imgui_layer.h"

namespace ui {

void Theme::SetWindowSize(float width, float height, float pixelRatio) {
  _width = std::max(1.0f, width);
  _height = std::max(1.0f, height);
  // The ratio divides below, so it must stay above zero.
  _pixelRatio = std::max(pixelRatio, 0.01f);
  // The tighter side decides. A 400 x 800 page at ratio 3 has 1200 x 2400 pixels: min(2.22, 0.8) =
  // 0.8, divided by 3 gives 0.27 page units.
  _scale = std::clamp(std::min(_height * _pixelRatio / 1080.0f, _width * _pixelRatio / 1500.0f),
                      0.6f, 2.5f) /
           _pixelRatio;
}

ImFont* Theme::GetFont(Font font) const {
  platform::ImGuiLayer* layer = platform::ImGuiLayer::Current();
  if (!layer) return nullptr;
  switch (font) {
    case Font::Body:
      return layer->Font(platform::UiFont::Body);
    case Font::BodyLarge:
      return layer->Font(platform::UiFont::BodyLarge);
    case Font::Title:
      return layer->Font(platform::UiFont::Title);
    case Font::TitleLarge:
      return layer->Font(platform::UiFont::TitleLarge);
    case Font::Mono:
      return layer->Font(platform::UiFont::Mono);
    case Font::Glyphs:
      return layer->Font(platform::UiFont::Glyphs);
  }
  return nullptr;
}

float Theme::ButtonHeight() const {
  // Dividing by the ratio keeps the minimum at 48 real pixels.
  return std::max(48.0f / _pixelRatio, Px(58));
}

}  // namespace ui

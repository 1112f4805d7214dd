// The look of every screen: the palette, the fonts and the scale taken from the window size.
// Screens ask the theme, never hard-code a colour or a size.
#pragma once

#include <cstdint>

struct ImFont;

namespace ui {

// RGBA colours, 0xRRGGBBAA.
namespace colors {
inline constexpr std::uint32_t Gold = 0xD7BB75FF;
inline constexpr std::uint32_t GoldDim = 0xD7BB7599;
inline constexpr std::uint32_t Text = 0xFFFFFFFF;
inline constexpr std::uint32_t TextDim = 0xFFFFFF99;
inline constexpr std::uint32_t Panel = 0x0E1322E0;
inline constexpr std::uint32_t PanelLight = 0x1B2338E8;
inline constexpr std::uint32_t Button = 0x222B44FF;
inline constexpr std::uint32_t ButtonHover = 0x2E3A5AFF;
inline constexpr std::uint32_t ButtonActive = 0x3A4870FF;
inline constexpr std::uint32_t Primary = 0x8C6D2CFF;
inline constexpr std::uint32_t PrimaryHover = 0xA5843AFF;
inline constexpr std::uint32_t Danger = 0x7A2A2AFF;
inline constexpr std::uint32_t DangerHover = 0x943636FF;
inline constexpr std::uint32_t Backdrop = 0x05070DA0;
inline constexpr std::uint32_t Win = 0x7FD17FFF;
inline constexpr std::uint32_t Loss = 0xE07070FF;
// The colour packed as Dear ImGui's draw lists take it (0xAABBGGRR), for drawing by hand.
constexpr std::uint32_t Packed(std::uint32_t rgba) {
  return ((rgba & 0xFFu) << 24) | (((rgba >> 8) & 0xFFu) << 16) | (((rgba >> 16) & 0xFFu) << 8) |
         (rgba >> 24);
}
}  // namespace colors

enum class Font { Body, BodyLarge, Title, TitleLarge, Mono, Glyphs };

class Theme {
 public:
  // Scale 1 at a 1080-pixel-high window; phones and small windows get less, never under 0.6.
  // A window measured in units of `pixelRatio` pixels each (a browser page's) is scaled by its
  // pixels, so a phone's page is laid out as the phone's screen.
  void SetWindowSize(float width, float height, float pixelRatio = 1.0f);
  float Scale() const { return _scale; }
  float Width() const { return _width; }
  float Height() const { return _height; }
  // Pixels for a length designed at 1080 p.
  float Px(float designPixels) const { return designPixels * _scale; }
  // The font of the open window; null headless.
  ImFont* GetFont(Font font) const;
  // The tallest a screen's touch targets go: at least 48 px on a phone layout.
  float ButtonHeight() const;

 private:
  float _width = 1600;
  float _height = 900;
  float _scale = 900.0f / 1080.0f;
  float _pixelRatio = 1.0f;
};

}  // namespace ui

// Text and glyphs rasterised with FreeType into images (chess glyphs of the 2D view, board
// coordinate labels, banner text baked into textures).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace platform {

class FontRaster {
 public:
  // Loads a font file; fails when it cannot be read.
  static Result<std::unique_ptr<FontRaster>> Open(const std::string& path);
  ~FontRaster();
  FontRaster(const FontRaster&) = delete;
  FontRaster& operator=(const FontRaster&) = delete;

  bool HasGlyph(char32_t codepoint) const;
  // Draws one glyph into `image` with its em box `pixelSize` high and its centre at (cx, cy),
  // blended in `color` (coverage times the colour's alpha).
  void DrawGlyphCentered(Image& image, char32_t codepoint, int pixelSize, float cx, float cy,
                         const Vec4& color) const;
  // Draws UTF-8 text with its baseline starting at (x, baselineY).
  void DrawText(Image& image, std::string_view utf8, int pixelSize, float x, float baselineY,
                const Vec4& color) const;
  // Advance width of UTF-8 text in pixels.
  float TextWidth(std::string_view utf8, int pixelSize) const;

 private:
  FontRaster() = default;
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

// Standard font files of the system (fonts-dejavu-core, fonts-lato, fonts-ebgaramond).
std::string DejaVuSansPath();
std::string LatoPath(bool bold = false);
std::string GaramondPath();

}  // namespace platform

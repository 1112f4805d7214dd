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

  // Draws one glyph into `image` with its em box `pixelSize` high and its centre at (cx, cy),
  // blended in `color` (coverage times the colour's alpha).
  void DrawGlyphCentered(Image& image, char32_t codepoint, int pixelSize, float cx, float cy,
                         const Vec4& color) const;

 private:
  FontRaster() = default;
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Standard font files of the system (fonts-dejavu-core, fonts-lato, fonts-ebgaramond).
std::string DejaVuSansPath();
std::string LatoPath(bool bold = false);
std::string GaramondPath();

}  // namespace platform

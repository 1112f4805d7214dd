/*
 * Opens a font file with FreeType and blends single glyphs into an image. Open builds the library
 * and face that DrawGlyphCentered later renders with, and Blit turns the rendered coverage into
 * blended pixels. The path functions at the end supply font files to open.
 */
#include "platform/render/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <vector>

namespace platform {

struct FontRaster::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    // The face goes first, because closing the library also destroys its faces. The null checks
    // cover an Open that failed halfway.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Result<std::unique_ptr<FontRaster>> FontRaster::Open(const std::string& path) {
  using Opened = Result<std::unique_ptr<FontRaster>>;
  std::unique_ptr<FontRaster> font(new FontRaster());
  font->_impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&font->_impl->library) != 0) return Opened::Fail("cannot start FreeType");
  if (FT_New_Face(font->_impl->library, path.c_str(), 0, &font->_impl->face) != 0)
    return Opened::Fail("cannot read the font " + path);
  FT_Select_Charmap(font->_impl->face, FT_ENCODING_UNICODE);
  return Opened::Ok(std::move(font));
}

// Defined here because Impl is an incomplete type in the header.
FontRaster::~FontRaster() = default;

namespace {
void Blit(Image& image, const FT_Bitmap& bitmap, int left, int top, const Vec4& color) {
  for (unsigned row = 0; row < bitmap.rows; ++row)
    for (unsigned col = 0; col < bitmap.width; ++col) {
      // Rows lie pitch bytes apart, which can be more than the width. A byte of 128 gives about
      // 0.5, so a colour with alpha 0.5 blends at about 0.25.
      const float coverage = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
      if (coverage <= 0) continue;
      image.Blend(left + static_cast<int>(col), top + static_cast<int>(row),
                  Vec4(Vec3(color), color.a * coverage));
    }
}
}  // namespace

void FontRaster::DrawGlyphCentered(Image& image, char32_t codepoint, int pixelSize, float cx,
                                   float cy, const Vec4& color) const {
  FT_Face face = _impl->face;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixelSize)));
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0) return;
  const FT_GlyphSlot g = face->glyph;
  // Centres the rendered bitmap itself, not the baseline or advance: cx 50 and width 21 give 39.5,
  // cut to 39.
  const int left = static_cast<int>(cx - g->bitmap.width / 2.0f);
  const int top = static_cast<int>(cy - g->bitmap.rows / 2.0f);
  Blit(image, g->bitmap, left, top, color);
}

namespace {
// Falls back to the first path when none exists, so opening it fails with that name in the
// message. The list must not be empty.
std::string FirstExisting(std::initializer_list<const char*> paths) {
  for (const char* p : paths)
    if (std::filesystem::exists(p)) return p;
  return *paths.begin();
}
}  // namespace

std::string DejaVuSansPath() {
  return FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
}

std::string LatoPath(bool bold) {
  return bold ? FirstExisting({"/usr/share/fonts/truetype/lato/Lato-Bold.ttf"})
              : FirstExisting({"/usr/share/fonts/truetype/lato/Lato-Regular.ttf"});
}

std::string GaramondPath() {
  return FirstExisting({"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
                        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"});
}

}  // namespace platform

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

FontRaster::~FontRaster() = default;

bool FontRaster::HasGlyph(char32_t codepoint) const {
  return FT_Get_Char_Index(_impl->face, codepoint) != 0;
}

namespace {
void Blit(Image& image, const FT_Bitmap& bitmap, int left, int top, const Vec4& color) {
  for (unsigned row = 0; row < bitmap.rows; ++row)
    for (unsigned col = 0; col < bitmap.width; ++col) {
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
  const int left = static_cast<int>(cx - g->bitmap.width / 2.0f);
  const int top = static_cast<int>(cy - g->bitmap.rows / 2.0f);
  Blit(image, g->bitmap, left, top, color);
}

void FontRaster::DrawText(Image& image, std::string_view utf8, int pixelSize, float x,
                          float baselineY, const Vec4& color) const {
  FT_Face face = _impl->face;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixelSize)));
  float pen = x;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    Blit(image, g->bitmap, static_cast<int>(pen) + g->bitmap_left,
         static_cast<int>(baselineY) - g->bitmap_top, color);
    pen += g->advance.x / 64.0f;
  }
}

float FontRaster::TextWidth(std::string_view utf8, int pixelSize) const {
  FT_Face face = _impl->face;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixelSize)));
  float width = 0;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
    width += face->glyph->advance.x / 64.0f;
  }
  return width;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + k]);
      if ((n >> 6) != 2) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    out.push_back(ok ? c : 0xFFFD);
    i += ok ? extra + 1 : 1;
  }
  return out;
}

namespace {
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

/*
 * Registers the shared chess meshes, textures and materials with a catalogue, then uses their ids
 * to assemble boards, piece sets and rooms in a scene. The StandardAssets constructor does all the
 * registering; textures go in as painting functions, and the returned ids land in tables indexed
 * by TypeBoard, which the accessors read. BuildCustomizationObjects runs after it and hands those
 * ids to components. All boards share one list of squares and all sets one list of piece holders,
 * so showing another board repaints the same squares. Rooms receive just a builder function here,
 * and their contents come later.
 */
#include "presentation/standard_assets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/font_raster.h"
#include "presentation/mesh_builder.h"
#include "presentation/piece_meshes.h"
#include "presentation/procedural_textures.h"

namespace presentation {

using platform::Image;
using platform::Mat4;
using platform::Material;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;
using platform::Vec4;

namespace {

// Turns an sRGB-style colour into linear light with a plain 2.2 power, so 0.8 becomes about 0.61.
// The metal and plastic tints pass through it, while colours handed to the texture painters stay
// in sRGB.
Vec3 Lin(float r, float g, float b) {
  return Vec3(std::pow(r, 2.2f), std::pow(g, 2.2f), std::pow(b, 2.2f));
}

// Indexed directly by kind code 1 to 6; the empty entry fills slot 0. The names end up in both
// mesh names and sprite names, so changing one renames catalogue entries.
const char* kKindNames[] = {"", "Pawn", "Rook", "Knight", "Bishop", "Queen", "King"};

// The look name of a code ("WhiteQueen").
std::string LookName(int code) {
  // The sign picks the colour and the absolute value the kind: 5 gives WhiteQueen and -5 gives
  // BlackQueen. The code must lie between -6 and 6 to stay inside the table.
  return std::string(code > 0 ? "White" : "Black") + kKindNames[code > 0 ? code : -code];
}

// The chess glyph of a kind: white outlines from U+2654, solid ones from U+265A, in the
// order king, queen, rook, bishop, knight, pawn.
char32_t Glyph(int kind, bool solid) {
  // Turns a kind code into its offset within the Unicode run. A knight is kind 3, so order[3] = 4
  // and its solid glyph is U+265A + 4 = U+265E. Slot 0 is padding.
  static const int order[] = {0, 5, 2, 4, 3, 1, 0};
  return static_cast<char32_t>((solid ? 0x265A : 0x2654) + order[kind]);
}

// Alpha eroded by `radius` pixels (a square min filter).
Image Erode(const Image& src, int radius) {
  Image out(src.width, src.height);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      std::uint8_t m = 255;
      // Once the minimum is 0 no further row can lower it, so the outer loop ends early. A radius
      // of 3 looks at a 7 x 7 window.
      for (int dy = -radius; dy <= radius && m; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          // Positions past the image edge count as empty, so a shape touching the border is eroded
          // from that side too.
          const int sx = x + dx, sy = y + dy;
          const std::uint8_t a =
              sx < 0 || sy < 0 || sx >= src.width || sy >= src.height ? 0 : src.At(sx, sy)[3];
          m = std::min(m, a);
        }
      std::uint8_t* p = out.At(x, y);
      // The colour is a plain white filler, because Composite reads nothing but the alpha.
      p[0] = p[1] = p[2] = 255;
      p[3] = m;
    }
  return out;
}

// Paints `color` through the mask's alpha, which scales the colour's own alpha; the mask's RGB is
// ignored. A mask value of 128 with color.a = 0.35 blends at about 0.18. The offsets shift the
// painted copy by whole pixels.
void Composite(Image& dst, const Image& mask, const Vec4& color, int ox = 0, int oy = 0) {
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      const float a = mask.At(x, y)[3] / 255.0f;
      if (a > 0) dst.Blend(x + ox, y + oy, Vec4(Vec3(color), color.a * a));
    }
}

// Stacks three layers made from one filled silhouette: a shifted shadow, the full shape in the
// outline colour, and an eroded copy in the body colour. What the smaller copy leaves uncovered
// becomes the outline. If the font cannot be opened, the unpainted image is returned and the piece
// has no picture.
Image PaintSprite(int code) {
  const int size = 128;
  Image img(size, size);
  const auto opened = platform::FontRaster::Open(platform::DejaVuSansPath());
  if (!opened) return img;
  const platform::FontRaster* font = opened->get();
  const int kind = code > 0 ? code : -code;
  const bool white = code > 0;
  // The silhouette: both glyphs drawn together, then every pixel not reachable from the border
  // through empty ones (some faces leave counters open in the solid glyph).
  Image drawn(size, size);
  // Both glyphs must share size and centre, so that their strokes join into one wall for the fill
  // below.
  font->DrawGlyphCentered(drawn, Glyph(kind, true), 108, size / 2.0f, size / 2.0f + 2,
                          Vec4(1, 1, 1, 1));
  font->DrawGlyphCentered(drawn, Glyph(kind, false), 108, size / 2.0f, size / 2.0f + 2,
                          Vec4(1, 1, 1, 1));
  std::vector<std::uint8_t> outside(static_cast<std::size_t>(size) * size, 0);
  std::vector<int> stack;
  // Marks a pixel as it is pushed, not as it is popped, so each enters the stack at most once.
  // Alpha of 128 or more is a wall; fainter edge pixels count as outside and later keep their soft
  // alpha.
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= size || y >= size) return;
    const std::size_t i = static_cast<std::size_t>(y) * size + x;
    if (outside[i] || drawn.At(x, y)[3] >= 128) return;
    outside[i] = 1;
    stack.push_back(static_cast<int>(i));
  };
  // Seeds the fill along all four edges, so background that the glyph cuts into separate parts is
  // still reached. Corners are offered twice, and the second offer is refused.
  for (int i = 0; i < size; ++i) {
    push(i, 0);
    push(i, size - 1);
    push(0, i);
    push(size - 1, i);
  }
  // An explicit stack avoids recursion that could go thousands of calls deep. The index packs row
  // and column: 300 unpacks to x = 44, y = 2 at size 128.
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int x = i % size, y = i / size;
    push(x + 1, y);
    push(x - 1, y);
    push(x, y + 1);
    push(x, y - 1);
  }
  Image shape(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = shape.At(x, y);
      p[0] = p[1] = p[2] = 255;
      // Inside pixels are solid; the border keeps the glyph's own smooth edge.
      p[3] = outside[static_cast<std::size_t>(y) * size + x] ? drawn.At(x, y)[3] : 255;
    }
  // The radius is the outline's width in pixels: 3 for white pieces, 2 for black ones.
  const Image inner = Erode(shape, white ? 3 : 2);
  // The order matters, as each layer covers the one before. The shadow is shifted by 3 and 4
  // pixels, so a sliver of it shows beside the shape.
  Composite(img, shape, Vec4(0, 0, 0, 0.35f), 3, 4);
  Composite(img, shape, white ? Vec4(0.12f, 0.1f, 0.09f, 1) : Vec4(0.86f, 0.75f, 0.48f, 1));
  Composite(img, inner, white ? Vec4(0.98f, 0.95f, 0.88f, 1) : Vec4(0.1f, 0.09f, 0.1f, 1));
  return img;
}

// Gives each character its own 96-pixel cell, so eight characters make a strip of 768 x 96, or 96
// x 768 when vertical. A strip thus has one cell for each unit of the eight-unit label quads.
Image PaintLabels(const std::string& text, bool vertical, Vec3 color) {
  const int cell = 96;
  const int n = static_cast<int>(text.size());
  Image img(vertical ? cell : cell * n, vertical ? cell * n : cell);
  // Old-style figures read "1" as "I": the digits come from the sans face.
  const auto opened =
      platform::FontRaster::Open(vertical ? platform::LatoPath(false) : platform::GaramondPath());
  if (!opened) return img;
  const platform::FontRaster* font = opened->get();
  for (int i = 0; i < n; ++i) {
    // Centres the glyph in its cell: along the strip, character 0 sits at 48 and character 7 at
    // 720.
    const float cx = vertical ? cell / 2.0f : cell * (i + 0.5f);
    const float cy = vertical ? cell * (i + 0.5f) : cell / 2.0f;
    // Each byte is taken as one code point, so the text has to be plain ASCII.
    const char32_t c = static_cast<char32_t>(text[static_cast<std::size_t>(i)]);
    font->DrawGlyphCentered(img, c, vertical ? 58 : 70, cx, cy, Vec4(color, 1));
  }
  return img;
}

// The frame and base of a board: the base box first, so its corners lead the vertex list.
platform::MeshData FrameMeshData(float bevel) {
  // These are half-widths: the eight squares reach 4.0 from the centre and the frame 4.7, leaving
  // a rail 0.7 wide. The base box spans y from -0.54 to -0.12.
  const float outer = 4.7f, inner = 4.0f;
  platform::MeshData m = Box(Vec3(outer * 2, 0.42f, outer * 2), Vec3(0, -0.33f, 0));
  const float w = outer - inner;
  const float h = 0.16f + bevel;
  // Rails stand on the base's top at -0.12, so their own top is at 0.04 + bevel. With a bevel of
  // 0.06, h is 0.22, the centre is -0.01 and the top is 0.10.
  const float y = -0.12f + h / 2;
  // The two rails along x run the full 9.4 and include the corners; the other two are just 8 long,
  // so they butt against them without overlapping.
  m.Append(Box(Vec3(outer * 2, h, w), Vec3(0, y, inner + w / 2), 0.3f));
  m.Append(Box(Vec3(outer * 2, h, w), Vec3(0, y, -inner - w / 2), 0.3f));
  m.Append(Box(Vec3(w, h, inner * 2), Vec3(inner + w / 2, y, 0), 0.3f));
  m.Append(Box(Vec3(w, h, inner * 2), Vec3(-inner - w / 2, y, 0), 0.3f));
  return m;
}

}  // namespace

// Adds the zero-based file and rank; an odd sum is light. For "a8" that is 0 + 7 = 7, light; for
// "a1" it is 0, dark. Names shorter than two characters count as dark, and characters after the
// second are ignored.
bool IsLightSquareName(const std::string& name) {
  if (name.size() < 2) return false;
  const int file = name[0] - 'a', rank = name[1] - '1';
  return (file + rank) % 2 == 1;
}

// Keeps a reference to the catalogue, which must outlive this object. The order of registration
// decides nothing here, as long as a texture id exists before the material that uses it.
StandardAssets::StandardAssets(AssetCatalog& catalog) : _catalog(catalog) {
  // Seven slots let the kind code index the array directly. The namespace qualifier is needed,
  // since inside the class a bare PieceMesh means the accessor that returns an id.
  for (PieceType piece : kPieceKinds)
    _pieceMeshes[static_cast<std::size_t>(KindOf(piece))] = catalog.AddMesh(
        std::string("piece/") + kKindNames[KindOf(piece)], presentation::PieceMesh(piece));
  _spriteMesh = catalog.AddMesh("sprite", SpriteQuad(0.96f));
  {
    // The top face of a square sits at y = 0 (where the pieces stand).
    platform::MeshData square = Box(Vec3(1, 0.1f, 1), Vec3(0, -0.05f, 0));
    _squareMesh = catalog.AddMesh("square", square);
  }
  // The strips are 0.6 across, so they fit on the 0.7 wide rail with a margin of 0.05 on either
  // side.
  _lettersMesh = catalog.AddMesh("labels/letters", PlaneXZ(8, 0.6f));
  _digitsMesh = catalog.AddMesh("labels/digits", PlaneXZ(0.6f, 8));
  _glowMesh = catalog.AddMesh("glow", PlaneXZ(1.9f, 1.9f));
  {
    const int tex = catalog.AddTexture("glow", [] { return RadialGlow(128, 1.3f); });
    Material glow;
    glow.texture = tex;
    glow.unlit = true;
    glow.blend = platform::BlendMode::Transparent;
    // The glow texture is white with alpha, so the red comes entirely from this colour.
    glow.baseColor = Vec4(0.95f, 0.12f, 0.06f, 0.9f);
    _glowMaterial = catalog.AddMaterial("glow/check", glow);
  }

  // [Piece sets] white then black.
  auto pieceMat = [&](const std::string& name, Vec4 color, float rough, float metal, float rim,
                      bool glass, int texture) {
    // Glass is the one case that turns on blending; the alpha in `color` matters there. Sets that
    // pass -1 as texture rely on their colour alone.
    Material m;
    m.baseColor = color;
    m.roughness = rough;
    m.metallic = metal;
    m.rim = rim;
    m.texture = texture;
    if (glass) m.blend = platform::BlendMode::Transparent;
    return catalog.AddMaterial("pieces/" + name, m);
  };
  // Each painter call carries its own seed, so grains differ between materials yet come out the
  // same on every run.
  const int woodLight = catalog.AddTexture("pieces/wood-light", [] {
    return WoodTexture(256, Vec3(0.93f, 0.8f, 0.6f), Vec3(0.8f, 0.62f, 0.4f), 5, 101);
  });
  const int woodDark = catalog.AddTexture("pieces/wood-dark", [] {
    return WoodTexture(256, Vec3(0.42f, 0.24f, 0.14f), Vec3(0.26f, 0.13f, 0.07f), 6, 102);
  });
  const int rosewood = catalog.AddTexture("pieces/rosewood", [] {
    return WoodTexture(256, Vec3(0.62f, 0.34f, 0.2f), Vec3(0.42f, 0.2f, 0.1f), 7, 103);
  });
  const int ebony = catalog.AddTexture("pieces/ebony", [] {
    return WoodTexture(256, Vec3(0.16f, 0.12f, 0.1f), Vec3(0.06f, 0.05f, 0.04f), 9, 104);
  });
  // The near-white base lets one texture serve both metal colours, with the tint supplied by each
  // material.
  const int brushed = catalog.AddTexture("pieces/brushed",
                                         [] { return BrushedMetalTexture(256, Vec3(0.95f), 105); });
  // Filling the tables through Index keeps them right whatever order the assignments below are in.
  const std::size_t G = Index(TypeBoard::Glass), M = Index(TypeBoard::Metal),
                    W = Index(TypeBoard::Wood), S = Index(TypeBoard::SecondWood),
                    P = Index(TypeBoard::Plastic);
  // White goes first and black second in each pair, which PieceMaterial relies on. Black glass is
  // nearly opaque at 0.88, while white glass is at 0.36.
  _pieceMaterials[G] = {
      pieceMat("glass/white", Vec4(0.85f, 0.92f, 1.0f, 0.36f), 0.04f, 0, 1.2f, true, -1),
      pieceMat("glass/black", Vec4(0.02f, 0.02f, 0.03f, 0.88f), 0.05f, 0, 0.3f, true, -1)};
  _pieceMaterials[M] = {
      pieceMat("metal/white", Vec4(Lin(0.8f, 0.81f, 0.84f), 1), 0.24f, 1, 0, false, brushed),
      pieceMat("metal/black", Vec4(Lin(0.42f, 0.3f, 0.2f), 1), 0.3f, 1, 0, false, brushed)};
  // The wood sets use a base colour of 1, so the painted grain shows with its own colours.
  _pieceMaterials[W] = {pieceMat("wood/white", Vec4(1), 0.42f, 0, 0.1f, false, woodLight),
                        pieceMat("wood/black", Vec4(1), 0.42f, 0, 0.1f, false, woodDark)};
  _pieceMaterials[S] = {pieceMat("secondwood/white", Vec4(1), 0.35f, 0, 0.1f, false, rosewood),
                        pieceMat("secondwood/black", Vec4(1), 0.3f, 0, 0.1f, false, ebony)};
  _pieceMaterials[P] = {
      pieceMat("plastic/white", Vec4(Lin(0.95f, 0.93f, 0.88f), 1), 0.75f, 0, 0, false, -1),
      pieceMat("plastic/black", Vec4(Lin(0.16f, 0.16f, 0.17f), 1), 0.7f, 0, 0, false, -1)};

  // [Boards] light and dark squares, frame, labels.
  auto squareMat = [&](const std::string& name, int texture, Vec3 tint, float rough, float metal) {
    // Serves squares and frames alike; it leaves blending untouched, so even the glass board's
    // squares do not ask for transparency.
    Material m;
    m.texture = texture;
    m.baseColor = Vec4(tint, 1);
    m.roughness = rough;
    m.metallic = metal;
    return catalog.AddMaterial("board/" + name, m);
  };
  const int glassLight = catalog.AddTexture("board/glass-light", [] {
    return MarbleTexture(256, Vec3(0.86f, 0.9f, 0.94f), Vec3(0.7f, 0.78f, 0.85f), 111);
  });
  const int glassDark = catalog.AddTexture("board/glass-dark", [] {
    return MarbleTexture(256, Vec3(0.12f, 0.14f, 0.18f), Vec3(0.3f, 0.34f, 0.4f), 112);
  });
  const int steel =
      catalog.AddTexture("board/steel", [] { return BrushedMetalTexture(256, Vec3(0.9f), 113); });
  const int maple = catalog.AddTexture("board/maple", [] {
    return WoodTexture(256, Vec3(0.9f, 0.76f, 0.55f), Vec3(0.78f, 0.6f, 0.38f), 4, 114);
  });
  const int walnut = catalog.AddTexture("board/walnut", [] {
    return WoodTexture(256, Vec3(0.45f, 0.28f, 0.16f), Vec3(0.3f, 0.17f, 0.09f), 5, 115);
  });
  const int oak = catalog.AddTexture("board/oak", [] {
    return WoodTexture(256, Vec3(0.72f, 0.52f, 0.32f), Vec3(0.55f, 0.36f, 0.2f), 6, 116);
  });
  const int wenge = catalog.AddTexture("board/wenge", [] {
    return WoodTexture(256, Vec3(0.22f, 0.15f, 0.11f), Vec3(0.1f, 0.07f, 0.05f), 8, 117);
  });
  const int plasticTex =
      catalog.AddTexture("board/plastic", [] { return PlasticTexture(128, Vec3(1), 118); });
  const int frameWood = catalog.AddTexture("board/frame-walnut", [] {
    return WoodTexture(256, Vec3(0.36f, 0.2f, 0.11f), Vec3(0.2f, 0.1f, 0.05f), 10, 119);
  });
  const int frameMahogany = catalog.AddTexture("board/frame-mahogany", [] {
    return WoodTexture(256, Vec3(0.4f, 0.14f, 0.08f), Vec3(0.24f, 0.07f, 0.04f), 10, 120);
  });
  // Light goes first and dark second in each pair, the order SquareMaterial reads.
  _squareMaterials[G] = {squareMat("glass/light", glassLight, Vec3(1), 0.08f, 0),
                         squareMat("glass/dark", glassDark, Vec3(1), 0.06f, 0)};
  // One steel texture is tinted three ways: for light squares, dark squares and, further down, the
  // metal frame.
  _squareMaterials[M] = {squareMat("metal/light", steel, Lin(0.85f, 0.85f, 0.86f), 0.3f, 1),
                         squareMat("metal/dark", steel, Lin(0.3f, 0.31f, 0.33f), 0.35f, 1)};
  _squareMaterials[W] = {squareMat("wood/light", maple, Vec3(1), 0.45f, 0),
                         squareMat("wood/dark", walnut, Vec3(1), 0.45f, 0)};
  _squareMaterials[S] = {squareMat("secondwood/light", oak, Vec3(1), 0.4f, 0),
                         squareMat("secondwood/dark", wenge, Vec3(1), 0.4f, 0)};
  _squareMaterials[P] = {squareMat("plastic/light", plasticTex, Lin(0.94f, 0.93f, 0.86f), 0.7f, 0),
                         squareMat("plastic/dark", plasticTex, Lin(0.36f, 0.55f, 0.38f), 0.7f, 0)};
  auto frameMat = [&](const std::string& name, int texture, Vec3 tint, float rough, float metal) {
    return squareMat("frame/" + name, texture, tint, rough, metal);
  };
  _frameMaterials[G] = frameMat("glass", -1, Lin(0.75f, 0.76f, 0.8f), 0.12f, 1);
  _frameMaterials[M] = frameMat("metal", steel, Lin(0.45f, 0.46f, 0.5f), 0.25f, 1);
  _frameMaterials[W] = frameMat("wood", frameWood, Vec3(1), 0.35f, 0);
  _frameMaterials[S] = frameMat("secondwood", frameMahogany, Vec3(1), 0.3f, 0);
  _frameMaterials[P] = frameMat("plastic", -1, Lin(0.92f, 0.92f, 0.9f), 0.65f, 0);
  // Extra rail height per board, indexed by the TypeBoard value, so the entries must follow the
  // enum's order. Glass has 0.02, which puts its rail top at 0.06.
  const float bevels[] = {0.02f, 0.0f, 0.06f, 0.08f, 0.0f};
  for (int b = 0; b < kTypeBoardCount; ++b)
    _frameMeshes[static_cast<std::size_t>(b)] =
        catalog.AddMesh("board/frame/" + std::string(TypeBoardName(static_cast<TypeBoard>(b))),
                        FrameMeshData(bevels[b]));

  // Also in TypeBoard order. These colours are painted into the label textures, so they do not go
  // through Lin.
  const Vec3 labelColors[] = {Vec3(0.85f, 0.9f, 1.0f), Vec3(0.95f, 0.95f, 0.95f),
                              Vec3(0.84f, 0.73f, 0.46f), Vec3(0.84f, 0.73f, 0.46f),
                              Vec3(0.2f, 0.35f, 0.22f)};
  for (int b = 0; b < kTypeBoardCount; ++b) {
    const std::string name(TypeBoardName(static_cast<TypeBoard>(b)));
    const Vec3 color = labelColors[b];
    // The positions are fixed: 0 and 1 are letters, 2 and 3 digits, and the odd ones are reversed.
    // LettersMaterial, DigitsMaterial and the `i >= 2` test below depend on it.
    const char* texts[4] = {"abcdefgh", "hgfedcba", "87654321", "12345678"};
    for (int i = 0; i < 4; ++i) {
      const std::string text = texts[i];
      const bool vertical = i >= 2;
      // The painting function captures copies, so it stays valid after this iteration's locals are
      // gone.
      const int tex = catalog.AddTexture(
          "labels/" + name + std::to_string(i),
          [text, vertical, color] { return PaintLabels(text, vertical, color); });
      Material m;
      m.texture = tex;
      // Unlit and without received shadows, the labels keep the same brightness whatever the
      // room's light.
      m.unlit = true;
      m.blend = platform::BlendMode::Transparent;
      m.receiveShadows = false;
      _labelStrips[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)] =
          catalog.AddMaterial("labels/" + name + std::to_string(i), m);
    }
    // The single label material is the plain a to h strip.
    _labelMaterials[static_cast<std::size_t>(b)] = _labelStrips[static_cast<std::size_t>(b)][0];
  }

  // [2D sprites]
  _spriteByCode.fill(-1);
  // Positive codes are white and negative ones black, so both colours of all six kinds get a
  // sprite.
  for (int code : {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6}) {
    const std::string look = LookName(code);
    const int tex = catalog.AddTexture("sprites/" + look, [code] { return PaintSprite(code); });
    Material m;
    m.texture = tex;
    m.unlit = true;
    m.blend = platform::BlendMode::Transparent;
    m.receiveShadows = false;
    const int mat = catalog.AddMaterial("sprites/" + look, m);
    // The "2D" suffix belongs to the sprite's name alone; the catalogue entries use the bare look
    // name.
    _sprites.push_back({mat, look + "2D"});
    _spriteByCode[static_cast<std::size_t>(code + 6)] = mat;
  }
}

int StandardAssets::PieceMaterial(TypeBoard set, bool white) const {
  return _pieceMaterials[Index(set)][white ? 0 : 1];
}

int StandardAssets::SquareMaterial(TypeBoard board, bool light) const {
  return _squareMaterials[Index(board)][light ? 0 : 1];
}

int StandardAssets::LettersMaterial(TypeBoard board, bool reversed) const {
  return _labelStrips[Index(board)][reversed ? 1 : 0];
}

int StandardAssets::DigitsMaterial(TypeBoard board, bool reversed) const {
  return _labelStrips[Index(board)][reversed ? 3 : 2];
}

namespace {

// Shows the squares in the board model's materials.
class BoardSquares : public platform::Component {
 public:
  // Every board model holds the same squares, so the model activated last decides how they look.
  std::vector<SceneObject*> squares;
  int light = -1, dark = -1, mesh = -1;
  void Apply() {
    for (SceneObject* s : squares)
      if (auto* r = s->GetComponent<platform::Renderable>()) {
        r->meshId = mesh;
        // The colour comes from the object's name, so squares must be named by file and rank, such
        // as "a8".
        r->materialId = IsLightSquareName(s->Name()) ? light : dark;
        // The tiles lie flat on the board's base, which casts the board's shadow.
        r->castShadows = false;
      }
  }

 protected:
  void OnActiveChanged(bool active) override {
    // Hiding a model changes nothing on the squares; they keep its look until another model is
    // shown.
    if (active) Apply();
  }
};

// Places a flat label relative to its parent and turns it about the vertical axis only. The caller
// picks the strip, so the yaw and the text direction have to match.
SceneObject& Label(platform::Scene& scene, SceneObject& parent, const std::string& name, int mesh,
                   int material, Vec3 position, float yaw) {
  SceneObject& o = scene.CreateObject(name, &parent);
  o.SetLocalPosition(position);
  o.SetLocalEulerAngles(Vec3(0, yaw, 0));
  auto& r = o.AddComponent<platform::Renderable>();
  r.meshId = mesh;
  r.materialId = material;
  r.castShadows = false;
  return o;
}

}  // namespace

// Expects `squares` and `pieceHolders` to be filled already, because the components take the lists
// as they are now. The result holds plain pointers to the components and does not own them.
CustomizationObjects BuildCustomizationObjects(StandardAssets& assets, platform::Scene& scene,
                                               SceneObject& board,
                                               const std::vector<SceneObject*>& squares,
                                               const std::vector<SceneObject*>& pieceHolders) {
  CustomizationObjects out;
  // Object names indexed by the TypeBoard value, here and in the list below; a new board type
  // needs an entry in both.
  const char* boardNames[] = {"GlassBoardType", "MetalBoardType", "WoodBoardType",
                              "SecondWoodBoardType", "PlasticBoard"};
  const char* setNames[] = {"GlassFiguresType", "MetalFiguresType", "WoodFiguresType",
                            "SecondWoodFiguresType", "PlasticFigures"};
  AssetCatalog& catalog = assets.Catalog();
  for (int b = 0; b < kTypeBoardCount; ++b) {
    const auto type = static_cast<TypeBoard>(b);
    SceneObject& model = scene.CreateObject(boardNames[b], &board);
    SceneObject& meshObject = scene.CreateObject("Mesh", &model);
    auto& r = meshObject.AddComponent<platform::Renderable>();
    r.meshId = assets.FrameMesh(type);
    r.materialId = assets.FrameMaterial(type);
    const float y = 0.045f + (b == 2 || b == 3 ? 0.06f : b == 0 ? 0.02f : 0.0f);
    auto& bt = model.AddComponent<BoardType>();
    bt.Type = type;
    bt.MeshFilter = &meshObject;
    bt.Mesh = &catalog.Mesh(assets.FrameMesh(type));
    // Letters along white's edge and digits on white's left read from white's side (shown when
    // the camera looks from white); the "white" pair reads from black's side.
    bt.BlackLetters = &Label(scene, model, "BlackLetters", assets.LettersMesh(),
                             assets.LettersMaterial(type, false), Vec3(0, y, 4.35f), 0);
    // The offset 4.35 is the middle of the rail, halfway between 4.0 and 4.7.
    bt.BlackDigit = &Label(scene, model, "BlackDigit", assets.DigitsMesh(),
                           assets.DigitsMaterial(type, false), Vec3(-4.35f, y, 0), 0);
    // A half turn swaps the strip's ends, so the text is reversed to match: "hgfedcba" turned by
    // 180 degrees puts each letter back beside the same file as on the other edge.
    bt.WhiteLetters = &Label(scene, model, "WhiteLetters", assets.LettersMesh(),
                             assets.LettersMaterial(type, true), Vec3(0, y, -4.35f), 180);
    bt.WhiteDigit = &Label(scene, model, "WhiteDigit", assets.DigitsMesh(),
                           assets.DigitsMaterial(type, true), Vec3(4.35f, y, 0), 180);
    auto& sq = model.AddComponent<BoardSquares>();
    // These fields must be set before the model is next activated, since Apply reads them at that
    // moment.
    sq.squares = squares;
    sq.light = assets.SquareMaterial(type, true);
    sq.dark = assets.SquareMaterial(type, false);
    sq.mesh = assets.SquareMesh();
    model.SetActive(false);
    out.boards[static_cast<std::size_t>(b)] = &bt;

    SceneObject& setObject = scene.CreateObject(setNames[b], &board);
    auto& set = setObject.AddComponent<FiguresType>();
    set.Type = type;
    set._listFigures = pieceHolders;
    set.cashedPieces2D = assets.Sprites2D();
    // Indexed by kind code, like the id table in StandardAssets. White and black differ by
    // material, not by mesh.
    for (PieceType piece : kPieceKinds) set.meshes[KindOf(piece)] = assets.PieceMesh(piece);
    set.whiteMaterial = assets.PieceMaterial(type, true);
    set.blackMaterial = assets.PieceMaterial(type, false);
    set.spriteMesh = assets.SpriteMesh();
    out.sets[static_cast<std::size_t>(b)] = &set;
  }
  out.roomsRoot = &scene.CreateObject("Environments");
  const char* roomNames[] = {
      "RoomEnvironment",        "LibraryEnvironment",    "SecondLibraryEnvironment",
      "OfficeEnvironment",      "LoftOfficeEnvironment", "CaffeEnvironment",
      "ConcertHallEnvironment", "ClassRoomEnvironment",  "ConferenceHallEnvironment"};
  for (int e = 0; e < kTypeEnvironmentCount; ++e) {
    SceneObject& roomObject = scene.CreateObject(roomNames[e], out.roomsRoot);
    auto& env = roomObject.AddComponent<Environment>();
    env.Type = static_cast<TypeEnvironment>(e);
    // Captures the catalogue and the scene by reference, so both must outlive the room. BuildRoom
    // has to run first, because the reflection probe takes its two sky colours from the result.
    env.builder = [&catalog, &scene](Environment& room) {
      room.HDR = BuildRoom(room.Type, catalog, scene, room.Owner());
      room.reflectionProbe = {room.HDR.skyTop, room.HDR.skyHorizon};
    };
    // The room object is still empty when hidden; its builder adds the contents under this same
    // object.
    roomObject.SetActive(false);
    out.rooms[static_cast<std::size_t>(e)] = &env;
  }
  return out;
}

}  // namespace presentation

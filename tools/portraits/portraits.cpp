// Draws the opponents' portraits and scales their flags, at build time. Each portrait is a
// stylised face drawn from a seed made of the opponent's name, with the gender, age and look
// the catalogue gives (glasses, beard, jewellery); the flags come from the public-domain ISO
// flag set. With --sheet it also writes a contact sheet of all portraits.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Turns a JSON catalogue of opponents into PNG portraits and scaled flags. For each record main
// fills a Look, DrawPortrait paints it on a Canvas and returns RGBA bytes, and SavePng writes
// them; ScaleFlag handles the flag beside it. Canvas shapes are point tests passed to Fill, which
// blends over what is already there, so the order of drawing calls decides what covers what. The
// random traits come from one generator seeded by the name, so the order of draws matters as well.
// File failures are counted rather than fatal, and they decide the exit code and whether the stamp
// is written.
constexpr int kSize = 256;      // the portrait, as the game shows it
// With 3 the canvas is 768 by 768 and each output pixel averages 9 samples.
constexpr int kSamples = 3;     // supersampling per axis
constexpr int kFlagWidth = 96;  // flags scaled for the gallery (4:3)
constexpr int kFlagHeight = 72;

// Channels run from 0 to 1. Alpha acts as the strength of a paint stroke; the default is opaque
// black.
struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// Splits 0xRRGGBB into channels: 0xD7BB75 becomes 215/255, 187/255 and 117/255.
Colour Rgb(int hex, float alpha = 1) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}

// Linear blend: t = 0 gives x and t = 1 gives y. t is not clamped, so callers keep it within that
// range.
Colour Mix(Colour x, Colour y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

// Factors below 1 darken and above 1 lighten; the clamp keeps a light colour from passing 1. Alpha
// is left as it was.
Colour Shade(Colour c, float f) {
  return {std::clamp(c.r * f, 0.0f, 1.0f), std::clamp(c.g * f, 0.0f, 1.0f),
          std::clamp(c.b * f, 0.0f, 1.0f), c.a};
}

// A canvas in portrait units (0..256 across), stored supersampled.
class Canvas {
 public:
  // _n must stay declared before _pixels, because members are initialised in declaration order and
  // the size is computed from it.
  Canvas() : _n(kSize * kSamples), _pixels(static_cast<size_t>(_n * _n)) {}

  // Paints `colour` wherever `inside(x, y)` holds, within the box (portrait units).
  void Fill(float x0, float y0, float x1, float y1, Colour colour,
            const std::function<bool(float, float)>& inside) {
    const float s = kSamples;
    // The box only limits the loop, so a shape larger than its box is cut off at the edge.
    // Rounding goes outwards, and clamping to the canvas lets shapes hang over the border, as the
    // shoulders do.
    int ax = std::max(0, static_cast<int>(std::floor(x0 * s)));
    int ay = std::max(0, static_cast<int>(std::floor(y0 * s)));
    int bx = std::min(_n - 1, static_cast<int>(std::ceil(x1 * s)));
    int by = std::min(_n - 1, static_cast<int>(std::ceil(y1 * s)));
    for (int py = ay; py <= by; ++py)
      for (int px = ax; px <= bx; ++px) {
        // Tests the centre of the sample, so px = 0 stands for x = 0.167 and not for the border
        // itself.
        float x = (px + 0.5f) / s, y = (py + 0.5f) / s;
        if (!inside(x, y)) continue;
        Colour& d = _pixels[static_cast<size_t>(py * _n + px)];
        // The colour's alpha is used as the blend weight while the blended colour itself carries
        // alpha 1, so the canvas stays opaque under translucent strokes.
        d = Mix(d, {colour.r, colour.g, colour.b, 1}, colour.a);
      }
  }

  void Ellipse(float cx, float cy, float rx, float ry, Colour c, float angle = 0) {
    // The box takes the larger radius on both axes so that the ellipse fits at any angle.
    float ca = std::cos(angle), sa = std::sin(angle), r = std::max(rx, ry);
    Fill(cx - r, cy - r, cx + r, cy + r, c, [=](float x, float y) {
      // Turns the point into the ellipse's own axes, where the plain ellipse equation applies.
      float u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
      return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
    });
  }

  void Ring(float cx, float cy, float rx, float ry, float width, Colour c) {
    Fill(cx - rx - width, cy - ry - width, cx + rx + width, cy + ry + width, c,
         [=](float x, float y) {
           float a = (x - cx) / rx, b = (y - cy) / ry;
           // d is 1 on the outline. Multiplying the difference by the smaller radius turns it into
           // approximate units, so the stroke is exact along the short axis and wider along the
           // long one: radii 20 and 10 with width 2 give 2 units vertically and 4 horizontally.
           float d = std::sqrt(a * a + b * b);
           float scale = std::min(rx, ry);
           return std::abs(d - 1) * scale <= width / 2;
         });
  }

  // A thick segment with round ends.
  void Line(float x0, float y0, float x1, float y1, float width, Colour c) {
    float r = width / 2;
    Fill(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r, c,
         [=](float x, float y) {
           float dx = x1 - x0, dy = y1 - y0;
           // t is the nearest point along the segment, and clamping it to the ends is what makes
           // them round. The small term avoids dividing by zero when both ends coincide, which
           // then draws a dot.
           float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy + 1e-6f), 0.0f,
                                1.0f);
           float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
           return ex * ex + ey * ey <= r * r;
         });
  }

  // The part of an ellipse's outline between two angles (radians, 0 = right, y down).
  void Arc(float cx, float cy, float rx, float ry, float from, float to, float width, Colour c) {
    Fill(cx - rx - width, cy - ry - width, cx + rx + width, cy + ry + width, c,
         [=](float x, float y) {
           // atan2 yields -pi to pi, and with y down the negative angles are the upper half.
           // `from` must not exceed `to`, and an arc cannot run across the leftmost point, where
           // the angle jumps.
           float a = std::atan2((y - cy) / ry, (x - cx) / rx);
           if (a < from || a > to) return false;
           float u = (x - cx) / rx, v = (y - cy) / ry;
           return std::abs(std::sqrt(u * u + v * v) - 1) * std::min(rx, ry) <= width / 2;
         });
  }

  void Polygon(const std::vector<std::pair<float, float>>& points, Colour c) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto [x, y] : points)
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    Fill(x0, y0, x1, y1, c, [&](float x, float y) {
      bool in = false;
      // j trails i and starts at the last point, which closes the outline without repeating the
      // first point.
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        auto [xi, yi] = points[i];
        auto [xj, yj] = points[j];
        // Even-odd rule: each edge crossed to the right of the point flips the result. The first
        // test holds only when the edge's ends differ in height, so the division is never by zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
      }
      return in;
    });
  }

  // Overwrites the whole canvas without blending, so it has to come before any shape.
  void Gradient(Colour top, Colour bottom) {
    for (int py = 0; py < _n; ++py)
      for (int px = 0; px < _n; ++px)
        _pixels[static_cast<size_t>(py * _n + px)] = Mix(top, bottom, static_cast<float>(py) / _n);
  }

  // Box-filtered down to the portrait's size, as RGBA bytes.
  std::vector<uint8_t> Resolve() const {
    std::vector<uint8_t> out(static_cast<size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float r = 0, g = 0, b = 0;
        // Averages the 3 by 3 block behind one output pixel; this is what smooths the hard edges
        // left by the point tests.
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            const Colour& c =
                _pixels[static_cast<size_t>((y * kSamples + sy) * _n + x * kSamples + sx)];
            r += c.r, g += c.g, b += c.b;
          }
        float n = kSamples * kSamples;
        // Linear to sRGB-ish: the palette is authored in display colours already.
        uint8_t* p = &out[static_cast<size_t>((y * kSize + x) * 4)];
        p[0] = static_cast<uint8_t>(std::lround(std::clamp(r / n, 0.0f, 1.0f) * 255));
        p[1] = static_cast<uint8_t>(std::lround(std::clamp(g / n, 0.0f, 1.0f) * 255));
        p[2] = static_cast<uint8_t>(std::lround(std::clamp(b / n, 0.0f, 1.0f) * 255));
        p[3] = 255;
      }
    return out;
  }

 private:
  int _n;
  std::vector<Colour> _pixels;
};

// [SECTION] What a face is made of

struct Look {
  // Also seeds the generator, so renaming an opponent redraws the face.
  std::string name;
  bool female = false;
  int age = 30;
  bool glasses = false, beard = false, jewellery = false;
  // Matched against the codes in SkinRange; main takes it from the flag's file name.
  std::string country;
};

// Skin tones from light to deep.
constexpr std::array<int, 8> kSkins = {0xF6D7C3, 0xEEC1A2, 0xE0AC88, 0xC98E69,
                                       0xB07650, 0x8D5A3B, 0x6E4429, 0x54321F};

// The tones a country's players are drawn from (an index range into kSkins).
std::pair<int, int> SkinRange(const std::string& cc) {
  // Both ends of a range are inclusive and must be valid indexes into kSkins, 0 to 7.
  static const std::vector<std::pair<std::string, std::pair<int, int>>> ranges = {
      {"ng", {5, 7}}, {"gh", {5, 7}}, {"za", {4, 7}}, {"br", {1, 6}}, {"in", {3, 5}},
      {"ma", {2, 4}}, {"jo", {2, 4}}, {"ir", {1, 3}}, {"mx", {2, 4}}, {"co", {2, 4}},
      {"ar", {1, 3}}, {"cl", {1, 3}}, {"cn", {0, 2}}, {"jp", {0, 2}}, {"kr", {0, 2}},
      {"uz", {1, 3}}, {"es", {0, 2}}, {"it", {0, 2}}, {"pt", {0, 2}}, {"au", {0, 3}},
      {"ca", {0, 3}}, {"gb", {0, 2}}};
  for (const auto& [code, range] : ranges)
    if (code == cc) return range;
  // A country without an entry draws from the two lightest tones.
  return {0, 1};
}

// Room palettes of the game: walnut, navy, forest, burgundy, slate, plum.
constexpr std::array<std::pair<int, int>, 6> kBackgrounds = {{{0x5A3A22, 0x2A1A10},
                                                              {0x243450, 0x0F1626},
                                                              {0x2F4A36, 0x142218},
                                                              {0x5C2430, 0x2A0F16},
                                                              {0x3C4650, 0x1A1F24},
                                                              {0x4A3050, 0x201426}}};
constexpr std::array<int, 10> kClothes = {0x8C2F39, 0x2F5D8C, 0x3E7A4F, 0xD7BB75, 0x6B4E9B,
                                          0xC46A2F, 0x2C2C34, 0xE8E2D0, 0x1F6F78, 0x9B3E6B};
constexpr std::array<int, 7> kHair = {0x1B1410, 0x3B2616, 0x5E3B22, 0x8A5A2E,
                                      0xC89B5A, 0xA4472A, 0x2A2422};
constexpr std::array<int, 5> kIris = {0x4B3020, 0x6A4A2A, 0x3C6E8F, 0x4F7A4A, 0x2A2A2A};

// 32-bit FNV-1a hash: the multiplication wraps modulo 2^32, which unsigned arithmetic defines.
// Reading bytes as unsigned char gives accented letters the same value whether or not plain char
// is signed.
uint32_t Seed(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

// Paints from back to front: background, long hair, clothes and neck, ears, face, beard, features,
// front hair, glasses. Each pick or between call advances the same generator, so adding, removing
// or moving one changes the later traits of existing opponents.
std::vector<uint8_t> DrawPortrait(const Look& look) {
  std::mt19937 random(Seed(look.name));
  // Gives 0 to n - 1; n must be above zero.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  // The generator's sequence is fixed by the C++ standard, but the distribution's mapping is not,
  // so exact proportions can differ between standard libraries.
  auto between = [&](float a, float b) {
    return a + (b - a) * std::uniform_real_distribution<float>(0, 1)(random);
  };
  const bool child = look.age < 16;
  const bool old = look.age >= 55;
  Canvas c;

  // Background in a room palette, with a soft light behind the head.
  auto [bgTop, bgBottom] = kBackgrounds[static_cast<size_t>(pick(6))];
  c.Gradient(Rgb(bgTop), Rgb(bgBottom));
  c.Ellipse(128, 110, 120, 110, Rgb(0xFFF2D8, 0.10f));
  c.Ellipse(128, 110, 80, 75, Rgb(0xFFF2D8, 0.08f));

  auto [skinLow, skinHigh] = SkinRange(look.country);
  // The + 1 makes the upper end reachable: range 5 to 7 calls pick(3), giving 5, 6 or 7.
  Colour skin = Rgb(kSkins[static_cast<size_t>(skinLow + pick(skinHigh - skinLow + 1))]);
  Colour skinShade = Shade(skin, 0.82f);
  Colour clothes = Rgb(kClothes[static_cast<size_t>(pick(static_cast<int>(kClothes.size())))]);
  Colour hair = Rgb(kHair[static_cast<size_t>(pick(static_cast<int>(kHair.size())))]);
  // From 55 the hair goes 60 to 95 percent of the way to light grey, from 45 to 54 only 15 to 40
  // percent. The greyed colour is also used for brows and beard.
  if (old)
    hair = Mix(hair, Rgb(0xD8D8D4), between(0.6f, 0.95f));
  else if (look.age >= 45)
    hair = Mix(hair, Rgb(0xB8B8B4), between(0.15f, 0.4f));
  Colour iris = Rgb(kIris[static_cast<size_t>(pick(static_cast<int>(kIris.size())))]);

  // Proportions: children have rounder, smaller faces and larger eyes.
  const float scale = child ? 0.9f : 1.0f;
  const float faceW = (look.female ? between(46, 52) : between(50, 58)) * scale;
  const float faceH = between(62, 70) * scale;
  const float cx = 128, cy = child ? 118 : 112;
  // The share of the face's width left at the chin, so a smaller value gives a more pointed face.
  const float jaw = look.female || child ? between(0.55f, 0.75f) : between(0.7f, 0.9f);
  // Women get styles 0 to 3 and men 5 to 7. Style 4 goes to about half of the men aged 55 or more;
  // the others fall through to a second draw. The numbers are the cases of the switch below.
  const int hairStyle = look.female ? pick(4) : (old && pick(2) ? 4 : pick(3) + 5);

  // Long hair falls behind the shoulders.
  if (look.female && (hairStyle == 0 || hairStyle == 1)) {
    float length = hairStyle == 0 ? 120 : 80;
    c.Ellipse(cx, cy + 20, faceW + 18, faceH + 10, hair);
    // The strip narrows by 0.05 units per unit of height, so at 120 units down it is 6 units
    // slimmer on each side.
    c.Fill(cx - faceW - 18, cy, cx + faceW + 18, cy + length, hair,
           [=](float x, float y) { return std::abs(x - cx) <= faceW + 18 - (y - cy) * 0.05f; });
  }

  // Shoulders and clothes, with a collar.
  float shoulderY = cy + faceH + 22;
  // The centre lies 30 units below the picture, so only the top of the ellipse shows. A shorter
  // face puts shoulderY under 200 and gets the taller ellipse, which starts at y = 166 instead of
  // 186.
  c.Ellipse(cx, 256 + 30, 118, shoulderY < 200 ? 120 : 100, clothes);
  // The neck starts 20 units above the chin and is painted before the face, which then hides the
  // overlap.
  c.Fill(cx - 20, cy + faceH - 20, cx + 20, shoulderY + 10, skinShade,
         [=](float x, float) { return std::abs(x - cx) <= 17 * scale; });
  c.Polygon({{cx - 26, shoulderY - 4}, {cx, shoulderY + 28}, {cx + 26, shoulderY - 4}},
            Shade(clothes, 0.75f));
  // A smaller triangle of skin over the darker one leaves a narrow edge that reads as a neckline.
  c.Polygon({{cx - 19, shoulderY - 6}, {cx, shoulderY + 20}, {cx + 19, shoulderY - 6}}, skinShade);
  if (!look.female && pick(2)) {
    // A shirt collar under a jacket.
    c.Polygon({{cx - 24, shoulderY - 6}, {cx - 6, shoulderY + 22}, {cx - 30, shoulderY + 14}},
              Rgb(0xF0EEE8));
    c.Polygon({{cx + 24, shoulderY - 6}, {cx + 6, shoulderY + 22}, {cx + 30, shoulderY + 14}},
              Rgb(0xF0EEE8));
  }
  if (look.jewellery) {
    // Angles 0.3 to 2.84 are the lower part of the circle, so the chain hangs. Its lowest point is
    // shoulderY - 6 + 24, exactly where the pendant is centred.
    c.Arc(cx, shoulderY - 6, 24, 24, 0.3f, 2.84f, 2.2f, Rgb(0xD7BB75));
    c.Ellipse(cx, shoulderY + 18, 4, 5, Rgb(0xE8D08A));
  }

  // Ears, then the face: an ellipse whose lower half narrows toward the chin.
  c.Ellipse(cx - faceW + 2, cy + 4, 9, 14, skinShade);
  c.Ellipse(cx + faceW - 2, cy + 4, 9, 14, skinShade);
  // Tests the face outline enlarged by `grow` units; the beard passes 3 to stand out slightly from
  // the skin.
  auto faceShape = [=](float x, float y, float grow) {
    float v = (y - cy) / (faceH + grow);
    float w = faceW + grow;
    // Only below the centre, the width shrinks with the square of the distance. With jaw 0.6 it is
    // 0.9 of the full width halfway down and 0.6 at the chin.
    if (v > 0) w *= 1 - (1 - jaw) * v * v;
    float u = (x - cx) / w;
    return u * u + v * v <= 1;
  };
  c.Fill(cx - faceW - 2, cy - faceH - 2, cx + faceW + 2, cy + faceH + 2, skin,
         [=](float x, float y) { return faceShape(x, y, 0); });
  // A little shade down one side of the face.
  c.Fill(cx, cy - faceH, cx + faceW, cy + faceH, Rgb(0x000000, 0.06f),
         [=](float x, float y) { return faceShape(x, y, 0) && !faceShape(x + 8, y, 0); });
  if (look.jewellery) {
    c.Ellipse(cx - faceW + 1, cy + 20, 3.5f, 3.5f, Rgb(0xE8D08A));
    c.Ellipse(cx + faceW - 1, cy + 20, 3.5f, 3.5f, Rgb(0xE8D08A));
  }

  // Beard before the mouth, so the mouth sits on it.
  if (look.beard) {
    Colour beard = Shade(hair, 1.05f);
    // The upper edge rises by 0.15 per unit from the middle, so 40 units out the beard starts at
    // cy + 4 instead of cy + 10. The last condition leaves a gap around the mouth.
    c.Fill(cx - faceW - 2, cy + 2, cx + faceW + 2, cy + faceH + 8, beard, [=](float x, float y) {
      return faceShape(x, y, 3) && y > cy + 10 + std::abs(x - cx) * -0.15f &&
             !(std::abs(x - cx) < 16 && y > cy + 28 && y < cy + 40);
    });
    c.Ellipse(cx, cy + 30, 20, 7, beard);
  }

  // Eyes, brows, nose, mouth.
  const float eyeY = cy - 2, eyeDx = faceW * 0.42f;
  const float eyeR = child ? 9 : between(6.5f, 8);
  // The same strokes serve both eyes; multiplying an x offset by side mirrors it.
  for (int side : {-1, 1}) {
    float ex = cx + side * eyeDx;
    c.Ellipse(ex, eyeY, eyeR * 1.35f, eyeR * 0.95f, Rgb(0xFBF8F2));
    c.Ellipse(ex, eyeY + 0.5f, eyeR * 0.72f, eyeR * 0.8f, iris);
    c.Ellipse(ex, eyeY + 0.5f, eyeR * 0.34f, eyeR * 0.38f, Rgb(0x111111));
    // The highlight is not multiplied by side, so it sits to the right in both eyes, as if lit
    // from one place.
    c.Ellipse(ex + eyeR * 0.3f, eyeY - eyeR * 0.3f, eyeR * 0.2f, eyeR * 0.2f, Rgb(0xFFFFFF));
    // Negative angles trace the upper lid only.
    c.Arc(ex, eyeY + 1, eyeR * 1.4f, eyeR * 1.05f, -2.9f, -0.25f, 1.8f, Shade(skin, 0.55f));
    if (look.female && !child)
      c.Line(ex + side * eyeR * 1.1f, eyeY - eyeR * 0.6f, ex + side * eyeR * 1.6f,
             eyeY - eyeR * 0.95f, 1.6f, Rgb(0x222222));
    // Height and tilt are drawn anew for each side, so the two brows differ a little.
    float browY = eyeY - eyeR - between(6, 9);
    float tilt = between(-2.5f, 2.5f);
    c.Line(ex - side * eyeR * 1.2f, browY + tilt, ex + side * eyeR * 1.3f, browY - tilt - 1,
           look.female ? 2.6f : 4.2f, Shade(hair, 0.85f));
    // Two short lines spreading from the outer corner of each eye, for wrinkles.
    if (old) {
      c.Line(ex + side * eyeR * 1.6f, eyeY, ex + side * eyeR * 2.3f, eyeY - 3, 1.2f,
             Shade(skin, 0.7f));
      c.Line(ex + side * eyeR * 1.6f, eyeY + 3, ex + side * eyeR * 2.3f, eyeY + 5, 1.2f,
             Shade(skin, 0.7f));
    }
  }
  if (old) {
    // Forehead lines. They come before the front hair, which may cover part of them.
    c.Arc(cx, cy - faceH * 0.55f, 22, 6, -2.6f, -0.5f, 1.3f, Shade(skin, 0.72f));
    c.Arc(cx, cy - faceH * 0.45f, 18, 5, -2.6f, -0.5f, 1.3f, Shade(skin, 0.72f));
  }
  const float noseLen = between(14, 20) * scale;
  c.Line(cx + 2, eyeY + 6, cx + 4, eyeY + noseLen, 2.2f, Shade(skin, 0.72f));
  c.Ellipse(cx, eyeY + noseLen + 2, 7, 4, Shade(skin, 0.8f));
  c.Ellipse(cx - 4, eyeY + noseLen + 3, 2, 1.5f, Shade(skin, 0.55f));
  c.Ellipse(cx + 4, eyeY + noseLen + 3, 2, 1.5f, Shade(skin, 0.55f));
  if (look.female || child) {
    // The low alpha lets the skin show through, so this reads as a blush and not as a patch.
    c.Ellipse(cx - eyeDx - 4, cy + 16, 10, 6, Rgb(0xE0707A, 0.22f));
    c.Ellipse(cx + eyeDx + 4, cy + 16, 10, 6, Rgb(0xE0707A, 0.22f));
  }
  const float mouthY = cy + faceH * 0.45f;
  const float smile = between(9, 14);
  Colour lips = look.female ? Rgb(0xB8505A) : Shade(skin, 0.6f);
  // The moustache goes under the lips, so the mouth line stays visible.
  if (look.beard) c.Ellipse(cx, mouthY - 5, 18, 5, Shade(hair, 0.9f));
  // The lower part of an ellipse centred 6 units above mouthY, which curves the mouth upwards at
  // its corners. `smile` is half its width.
  c.Arc(cx, mouthY - 6, smile, 8, 0.45f, 2.7f, look.female ? 3.4f : 2.6f, lips);

  // Hair on top.
  const float top = cy - faceH;
  // Front hair is painted over the finished face, and each hairline is where its test stops
  // holding. Styles 0 and 1 share this part and differ only in the length painted behind the
  // shoulders.
  switch (hairStyle) {
    case 0:  // long, parted
    case 1:  // shoulder length
      c.Fill(cx - faceW - 14, top - 14, cx + faceW + 14, cy - 4, hair, [=](float x, float y) {
        float u = (x - cx) / (faceW + 12), v = (y - cy + 8) / (faceH + 10);
        // The hairline is highest 8 units right of the middle and falls away on both sides, which
        // forms the parting.
        bool cap = u * u + v * v <= 1 && y < cy - faceH * 0.35f + std::abs(x - cx - 8) * 0.35f;
        bool sides = std::abs(x - cx) > faceW - 8 && u * u + v * v <= 1;
        return cap || sides;
      });
      break;
    case 2:  // a bun on top
      c.Fill(cx - faceW - 6, top - 8, cx + faceW + 6, cy - 10, hair, [=](float x, float y) {
        float u = (x - cx) / (faceW + 5), v = (y - cy + 6) / (faceH + 6);
        return u * u + v * v <= 1 && y < cy - faceH * 0.5f + std::abs(x - cx) * 0.3f;
      });
      c.Ellipse(cx, top - 12, 22, 18, hair);
      break;
    case 3:  // short and curly
      for (int i = 0; i < 26; ++i) {
        // Spreads 26 overlapping circles from 1.05 pi to 1.95 pi, the upper half since y points
        // down. Dividing by 25 puts the last circle exactly at the end of the range.
        float a = 3.1416f * (1.05f + 0.9f * i / 25.0f);
        c.Ellipse(cx + std::cos(a) * (faceW + 2), cy - 10 + std::sin(a) * (faceH + 4), 12, 12,
                  hair);
      }
      c.Fill(cx - faceW, top - 6, cx + faceW, cy - 20, hair, [=](float x, float y) {
        float u = (x - cx) / faceW, v = (y - cy + 10) / (faceH + 2);
        return u * u + v * v <= 1 && y < cy - faceH * 0.55f;
      });
      break;
    case 4:  // receding: the sides only
      c.Fill(cx - faceW - 6, cy - 30, cx + faceW + 6, cy + 6, hair, [=](float x, float y) {
        float u = (x - cx) / (faceW + 5), v = (y - cy + 4) / (faceH + 4);
        // Keeps only the strip starting 6 units inside the face's edge, so the crown stays bare.
        return u * u + v * v <= 1 && std::abs(x - cx) > faceW - 6 && y < cy;
      });
      break;
    case 5:  // short, side parted
      c.Fill(cx - faceW - 6, top - 10, cx + faceW + 6, cy - 6, hair, [=](float x, float y) {
        float u = (x - cx) / (faceW + 5), v = (y - cy + 6) / (faceH + 8);
        // The hairline slants: 40 units to the right it is 4.8 lower than in the middle, and 40 to
        // the left as much higher.
        bool cap = y < cy - faceH * 0.55f + (x - cx) * 0.12f;
        bool sides = std::abs(x - cx) > faceW - 5 && y < cy - 8;
        return u * u + v * v <= 1 && (cap || sides);
      });
      break;
    case 6:  // cropped
      c.Fill(cx - faceW - 3, top - 5, cx + faceW + 3, cy - 10, hair, [=](float x, float y) {
        float u = (x - cx) / (faceW + 3), v = (y - cy + 6) / (faceH + 4);
        return u * u + v * v <= 1 && y < cy - faceH * 0.62f + std::abs(x - cx) * 0.25f;
      });
      break;
    default:  // swept back, with volume
      c.Fill(cx - faceW - 8, top - 22, cx + faceW + 8, cy - 6, hair, [=](float x, float y) {
        // The larger vertical radius is what lifts this style above the scalp compared with the
        // cropped one.
        float u = (x - cx) / (faceW + 7), v = (y - cy + 10) / (faceH + 16);
        bool cap = y < cy - faceH * 0.5f;
        bool sides = std::abs(x - cx) > faceW - 4 && y < cy - 6;
        return u * u + v * v <= 1 && (cap || sides);
      });
      break;
  }

  if (look.glasses) {
    // The last draw from the generator, so giving an opponent glasses leaves the other traits
    // unchanged.
    Colour frame = pick(2) ? Rgb(0x1E1E22) : Rgb(0xB08A3E);
    for (int side : {-1, 1}) c.Ring(cx + side * eyeDx, eyeY, eyeR * 1.9f, eyeR * 1.5f, 2.4f, frame);
    // The horizontal radius is the distance from the middle to a lens's inner edge, so the bridge
    // just spans the gap: 21 - 7 * 1.9 = 7.7 for eyeDx 21 and eyeR 7.
    c.Arc(cx, eyeY, eyeDx - eyeR * 1.9f, 3, -3.0f, -0.14f, 2.2f, frame);
  }
  return c.Resolve();
}

// [SECTION] Files

bool SavePng(const std::vector<uint8_t>& rgba, int w, int h, const std::filesystem::path& path) {
  // The surface borrows the vector's memory without copying, so the vector must outlive it. The
  // const_cast is only there because SDL takes a mutable pointer. RGBA32 means bytes in R, G, B, A
  // order on either endianness.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h,
                                                            32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
  // Frees the surface alone; the borrowed pixels still belong to the vector.
  SDL_FreeSurface(surface);
  return ok;
}

bool ScaleFlag(const std::filesystem::path& from, const std::filesystem::path& to) {
  SDL_Surface* source = IMG_Load(from.string().c_str());
  if (!source) return false;
  // Flag files may be palettised or lack alpha, while the stretch below works on 32-bit surfaces
  // of one format.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(source);
  if (!rgba) return false;
  SDL_Surface* scaled =
      SDL_CreateRGBSurfaceWithFormat(0, kFlagWidth, kFlagHeight, 32, SDL_PIXELFORMAT_RGBA32);
  // The chain stops at the first failure, so nothing is stretched into or saved from a surface
  // that was not created.
  bool ok = scaled && SDL_SoftStretchLinear(rgba, nullptr, scaled, nullptr) == 0 &&
            IMG_SavePNG(scaled, to.string().c_str()) == 0;
  SDL_FreeSurface(rgba);
  if (scaled) SDL_FreeSurface(scaled);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string catalogue, out, flags = "/usr/share/iso-flags-png-320x240", sheet, stamp;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--catalogue")
      catalogue = argv[i + 1];
    else if (a == "--out")
      out = argv[i + 1];
    else if (a == "--flags")
      flags = argv[i + 1];
    else if (a == "--sheet")
      sheet = argv[i + 1];
    else if (a == "--stamp")
      stamp = argv[i + 1];
    else {
      std::cerr << "usage: velmora-portraits --catalogue FILE --out ASSETS_DIR [--flags DIR] "
                   "[--sheet FILE.png] [--stamp FILE]\n";
      return 2;
    }
  }
  if (catalogue.empty() || out.empty()) {
    std::cerr << "velmora-portraits: --catalogue and --out are needed\n";
    return 2;
  }
  std::ifstream in(catalogue);
  // The false turns off exceptions, so bad JSON comes back as a discarded value. A catalogue that
  // cannot be opened ends the same way, since an empty stream does not parse.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("Opponents")) {
    std::cerr << "velmora-portraits: " << catalogue << " is not a catalogue\n";
    return 1;
  }
  int failures = 0;
  std::vector<std::vector<uint8_t>> portraits;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& record : doc["Opponents"]) {
    Look look;
    look.name = record.value("Name", "");
    // A missing field counts as male, and any value other than "Male" as female.
    look.female = record.value("Gender", "Male") != "Male";
    look.age = record.value("Age", 30);
    look.glasses = record.value("Glasses", false);
    look.beard = record.value("Beard", false);
    look.jewellery = record.value("Jewellery", false);
    std::string flag = record.value("Country", "");
    // The field is a path, and its stem serves twice: "flags/gb.png" gives "gb" for the skin range
    // and for finding the source flag.
    look.country = std::filesystem::path(flag).stem().string();
    std::filesystem::path icon = std::filesystem::path(out) / record.value("Icon", "");
    std::filesystem::create_directories(icon.parent_path());
    // Kept in memory after saving because the contact sheet is built from them.
    portraits.push_back(DrawPortrait(look));
    if (!SavePng(portraits.back(), kSize, kSize, icon)) {
      std::cerr << "velmora-portraits: cannot write " << icon << ": " << IMG_GetError() << "\n";
      // The loop goes on, so one run reports every file that failed.
      ++failures;
    }
    std::filesystem::path flagOut = std::filesystem::path(out) / flag;
    std::filesystem::create_directories(flagOut.parent_path());
    std::filesystem::path flagIn = std::filesystem::path(flags) / (look.country + ".png");
    if (!ScaleFlag(flagIn, flagOut)) {
      std::cerr << "velmora-portraits: no flag " << flagIn << " (install iso-flags-png-320x240)\n";
      ++failures;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "velmora-portraits: " << portraits.size() << " portraits and flags in " << seconds
            << " s\n";
  if (!sheet.empty() && !portraits.empty()) {
    // Eight across, at half size.
    const int cell = kSize / 2, across = 8;
    // Rounds up: 17 portraits give (17 + 7) / 8 = 3 rows.
    const int rows = static_cast<int>((portraits.size() + across - 1) / across);
    // Zero bytes include alpha, so unused cells in the last row stay transparent.
    std::vector<uint8_t> page(static_cast<size_t>(cell * across * cell * rows * 4), 0);
    for (size_t i = 0; i < portraits.size(); ++i) {
      int ox = static_cast<int>(i % across) * cell, oy = static_cast<int>(i / across) * cell;
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
          for (int ch = 0; ch < 4; ++ch) {
            int sum = 0;
            // d runs through a 2 by 2 block, d / 2 choosing the row and d % 2 the column; the
            // average halves the size.
            for (int d = 0; d < 4; ++d)
              sum += portraits[i][static_cast<size_t>(
                  ((2 * y + d / 2) * kSize + 2 * x + d % 2) * 4 + ch)];
            page[static_cast<size_t>(((oy + y) * cell * across + ox + x) * 4 + ch)] =
                static_cast<uint8_t>(sum / 4);
          }
    }
    if (!SavePng(page, cell * across, cell * rows, sheet)) ++failures;
  }
  // Written only when nothing failed, the sheet included, so the stamp's presence never vouches
  // for a partial set from this run.
  if (!stamp.empty() && failures == 0) std::ofstream(stamp) << "ok\n";
  return failures ? 1 : 0;
}

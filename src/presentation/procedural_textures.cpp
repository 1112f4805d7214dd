/*
 * Paints surface textures pixel by pixel from hashed noise and sine waves. Hash turns lattice
 * coordinates and a seed into repeatable numbers, Noise blends them smoothly, and Fbm stacks Noise
 * at doubling frequencies. Most painters hand Paint a function from u, v in [0, 1) to a colour,
 * with v growing down the image; the bookshelf and the glow fill their pixels in loops of their
 * own. Nothing is stored between calls, so equal arguments give equal images.
 */
#include "presentation/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace presentation {

using platform::Vec4;

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// The arithmetic is done in unsigned integers, where overflow wraps by definition, so negative
// coordinates and large seeds are valid input.
std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// 24 bits fit a float exactly. Both 0 and 1 can come out, so code that scales the result to a step
// number must allow for the top value.
float Hash01(int x, int y, std::uint32_t seed) {
  return static_cast<float>(Hash(x, y, seed) & 0xffffff) / static_cast<float>(0xffffff);
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease. For example,
// 0.25 becomes 0.156.
float Smooth(float t) {
  return t * t * (3 - 2 * t);
}

// The remainder of a negative number is negative in C++, hence the second step: Wrap(-1, 4) is 3.
// A period of 0 or less switches tiling off.
int Wrap(int v, int period) {
  return period > 0 ? ((v % period) + period) % period : v;
}

// The weight is clamped, so callers may add up several terms without shooting past b.
Vec3 Mix(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Dividing by w and h keeps u and v below 1, so an index such as int(v * boards) stays below
// boards.
template <class Fn>
Image Paint(int w, int h, Fn fn) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Vec3 c = fn(static_cast<float>(x) / w, static_cast<float>(y) / h, x, y);
      img.Set(x, y, Vec4(c, 1));
    }
  return img;
}
}  // namespace

float Noise(float x, float y, int period, std::uint32_t seed) {
  // floor, unlike a plain cast, rounds negative coordinates down, which keeps fx and fy in [0, 1).
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = Smooth(x - x0), fy = Smooth(y - y0);
  // The corners are wrapped before hashing. With period 4, x = 3.5 blends columns 3 and 0, which
  // makes the right edge run on into the left.
  const float a = Hash01(Wrap(x0, period), Wrap(y0, period), seed);
  const float b = Hash01(Wrap(x0 + 1, period), Wrap(y0, period), seed);
  const float c = Hash01(Wrap(x0, period), Wrap(y0 + 1, period), seed);
  const float d = Hash01(Wrap(x0 + 1, period), Wrap(y0 + 1, period), seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// The weights halve per octave, and dividing by their sum brings the result back to [0, 1]: three
// octaves weigh 0.5, 0.25 and 0.125, together 0.875. At least one octave is needed, or the sum is
// zero.
float Fbm(float x, float y, int octaves, int period, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += Noise(x, y, period, seed + o * 17u) * amp;
    norm += amp;
    x *= 2;
    y *= 2;
    // The period doubles along with the coordinates, so each octave repeats over the same stretch
    // of the input; a period of 0 stays 0.
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

Image WoodTexture(int size, const Vec3& light, const Vec3& dark, float rings, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    // Growth rings seen along the board: stretched along u, wavy across v.
    // Growth rings run along u, gently bent; fine fibres streak along them.
    const float warp = Fbm(u * 2, v * 3, 3, 2, seed) - 0.5f;
    const float ring = v * rings + warp * 1.1f + (Fbm(u * 1, v * 6, 2, 1, seed + 5) - 0.5f) * 0.35f;
    float t = 0.5f + 0.5f * std::sin(ring * 2 * kPi);
    // The power narrows the dark lines: a middle value of 0.5 drops to about 0.18, while 1 stays
    // 1.
    t = std::pow(t, 2.5f);
    const float fibre = Fbm(u * 3, v * 96, 2, 3, seed + 9) * 0.22f;
    // The weight reaches 0.82 at most, so the pure dark colour is not reached.
    return Mix(light, dark, t * 0.6f + fibre);
  });
}

Image MarbleTexture(int size, const Vec3& base, const Vec3& vein, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    const float turb = Fbm(u * 4, v * 4, 5, 4, seed);
    const float s = std::abs(std::sin((u + v * 0.6f) * 6 * kPi + turb * 9));
    // Veins lie where the sine crosses zero. The tenth power keeps them thin: s = 0.1 gives 0.35,
    // s = 0.5 only 0.001.
    const float veinAmt = std::pow(1 - s, 10.0f);
    const float cloud = Fbm(u * 3, v * 3, 3, 3, seed + 3) * 0.18f;
    return Mix(base * (0.9f + cloud), vein, veinAmt * 0.85f);
  });
}

Image BrushedMetalTexture(int size, const Vec3& base, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    // The noise runs 64 times faster across v than along u, which draws it out into long streaks.
    const float streak = Fbm(u * 2, v * 128, 3, 2, seed) - 0.5f;
    const float fine = Hash01(static_cast<int>(v * size), 0, seed) - 0.5f;
    return base * (1.0f + streak * 0.25f + fine * 0.06f);
  });
}

Image PlasticTexture(int size, const Vec3& base, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    return base * (0.97f + Fbm(u * 16, v * 16, 2, 16, seed) * 0.06f);
  });
}

Image PlanksTexture(int size, const Vec3& light, const Vec3& dark, int boards, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    const int board = static_cast<int>(v * boards);
    const float inBoard = v * boards - board;
    // Each board is shifted by its own amount, so the end joints of neighbouring boards do not
    // line up.
    const float offset = Hash01(board, 7, seed);
    const float uu = u + offset;
    const int segment = static_cast<int>(uu * 2);
    const float shade = 0.8f + Hash01(board, segment, seed) * 0.35f;
    const float grain = Fbm(uu * 2, inBoard * 6 + board * 3.0f, 4, 2, seed + board) * 1.3f;
    float t = 0.5f + 0.5f * std::sin((inBoard * 3 + grain * 2.5f) * 2 * kPi);
    Vec3 c = Mix(light, dark, t * 0.45f + Fbm(uu * 40, inBoard * 3, 2, 40, seed) * 0.25f) * shade;
    // Distances to the nearest seam and joint are turned into pixels, so the dark lines keep their
    // width at other sizes. With size 256 and 8 boards a board is 32 pixels, and inBoard 0.03 is
    // 0.96 pixels, inside the seam.
    const float seam = std::min(inBoard, 1 - inBoard) * size / boards;
    const float joint = std::abs(uu * 2 - std::round(uu * 2)) * size / 2;
    if (seam < 1.2f || joint < 1.0f) c *= 0.45f;
    return c;
  });
}

Image TilesTexture(int size, const Vec3& a, const Vec3& b, int tiles, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    const int tx = static_cast<int>(u * tiles), ty = static_cast<int>(v * tiles);
    const float fx = u * tiles - tx, fy = v * tiles - ty;
    // An even tile count keeps the checker going where the texture repeats; an odd one puts two
    // tiles of one colour side by side there.
    Vec3 c = ((tx + ty) % 2 == 0) ? a : b;
    c *= 0.92f + Fbm(u * 8, v * 8, 3, 8, seed) * 0.16f;
    const float grout = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy)) * size / tiles;
    if (grout < 1.5f) c = Mix(c, Vec3(0.6f, 0.58f, 0.55f), 0.7f);
    return c;
  });
}

Image CarpetTexture(int size, const Vec3& base, const Vec3& pattern, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int x, int y) {
    const float pile = Hash01(x, y, seed) * 0.12f;
    const float motif = 0.5f + 0.5f * std::sin(u * 8 * kPi) * std::sin(v * 8 * kPi);
    const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    // The sixth power leaves only the peaks of the sine pattern, as separate spots.
    Vec3 c = Mix(base, pattern, std::pow(motif, 6.0f) * 0.6f);
    if (border < 0.06f && border > 0.03f) c = pattern;
    return c * (0.9f + pile);
  });
}

Image StripedWallpaper(int size, const Vec3& a, const Vec3& b, int stripes, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    // One count of `stripes` is a pair, a then b; the thin lines lie where the colours change.
    const float s = u * stripes - std::floor(u * stripes);
    Vec3 c = s < 0.5f ? a : b;
    if (std::abs(s - 0.5f) < 0.03f || s < 0.03f) c = Mix(c, b * 1.2f, 0.5f);
    return c * (0.95f + Fbm(u * 6, v * 6, 3, 6, seed) * 0.1f);
  });
}

Image BricksTexture(int size, const Vec3& brick, const Vec3& mortar, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    const int rows = 8, cols = 4;
    const int row = static_cast<int>(v * rows);
    const float fy = v * rows - row;
    const float uu = u * cols + (row % 2 ? 0.5f : 0.0f);
    const int col = static_cast<int>(std::floor(uu));
    const float fx = uu - col;
    // A brick cell is twice as wide as it is high, so fx is doubled to give upright and level
    // mortar joints the same thickness.
    const float edge = std::min(std::min(fx * 2, (1 - fx) * 2), std::min(fy, 1 - fy));
    if (edge < 0.06f) return mortar * (0.9f + Fbm(u * 30, v * 30, 2, 30, seed) * 0.2f);
    // Odd rows start half a brick in, so their last column is 4. Wrapping it to 0 gives the two
    // halves of the cut brick one tone.
    const float tone = 0.75f + Hash01(Wrap(col, cols), row, seed) * 0.45f;
    return brick * tone * (0.9f + Fbm(u * 20, v * 20, 3, 20, seed + 1) * 0.2f);
  });
}

Image ConcreteTexture(int size, const Vec3& base, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int x, int y) {
    return base * (0.85f + Fbm(u * 6, v * 6, 5, 6, seed) * 0.25f + Hash01(x, y, seed) * 0.04f);
  });
}

Image BookshelfTexture(int size, std::uint32_t seed) {
  const Vec3 palette[] = {{0.45f, 0.1f, 0.08f}, {0.1f, 0.22f, 0.15f}, {0.12f, 0.14f, 0.3f},
                          {0.55f, 0.42f, 0.2f}, {0.3f, 0.18f, 0.1f},  {0.5f, 0.48f, 0.42f},
                          {0.2f, 0.08f, 0.12f}, {0.6f, 0.25f, 0.1f}};
  const Vec3 wood(0.26f, 0.15f, 0.08f);
  Image img(size, size);
  const int shelves = 4;
  const int shelfH = size / shelves;
  for (int s = 0; s < shelves; ++s) {
    const int top = s * shelfH;
    const int board = std::max(3, shelfH / 10);
    int x = 0, book = 0;
    while (x < size) {
      // The width is at least 3 pixels, so x always advances and the loop ends. At size 256 the
      // books are 3 to 8 pixels wide.
      const int w = std::max(3, static_cast<int>(size / 48.0f * (0.6f + Hash01(book, s, seed))));
      const int h = static_cast<int>((shelfH - board) * (0.7f + 0.28f * Hash01(book, s + 9, seed)));
      const Vec3 col =
          palette[Hash(book, s, seed) % 8] * (0.75f + 0.5f * Hash01(book, s + 3, seed));
      for (int yy = top; yy < top + shelfH; ++yy)
        for (int xx = x; xx < std::min(size, x + w); ++xx) {
          Vec3 c = wood * 0.35f;
          // Counted upwards from the shelf board, so books stand on it and the space above a short
          // one keeps the dark back colour.
          const int fromBottom = top + shelfH - board - yy;
          if (yy >= top + shelfH - board) {
            c = wood * (0.9f + Fbm(xx * 0.05f, yy * 0.3f, 2, 0, seed) * 0.2f);
          } else if (fromBottom < h) {
            const float edge = std::min(xx - x, x + w - 1 - xx) / static_cast<float>(w);
            c = col * (0.7f + edge * 0.9f);
            // Gilt bands on the spine.
            const int band = fromBottom * 10 / std::max(1, h);
            if (band == 7 || band == 2) c = Mix(c, Vec3(0.75f, 0.6f, 0.3f), 0.6f);
          }
          img.Set(xx, yy, Vec4(c, 1));
        }
      x += w;
      ++book;
    }
  }
  return img;
}

Image ChalkboardTexture(int width, int height, std::uint32_t seed) {
  Image img = Paint(width, height, [&](float u, float v, int x, int y) {
    const float border =
        std::min(std::min(u * width, (1 - u) * width), std::min(v * height, (1 - v) * height));
    // The frame is measured in pixels, with 3% of the width used on all four sides, so it is even
    // on a board that is not square.
    if (border < width * 0.03f) return Vec3(0.35f, 0.22f, 0.12f);
    return Vec3(0.12f, 0.2f, 0.16f) * (0.9f + Fbm(u * 5, v * 3, 4, 5, seed) * 0.25f) +
           Vec3(Hash01(x, y, seed) * 0.02f);
  });
  // Scribbled lines of chalk.
  for (int line = 0; line < 5; ++line) {
    const float y0 = height * (0.2f + line * 0.13f);
    const float len = width * (0.35f + 0.45f * Hash01(line, 1, seed));
    for (int x = static_cast<int>(width * 0.1f); x < width * 0.1f + len; ++x) {
      const float wave = std::sin(x * 0.35f + line) * height * 0.012f +
                         (Noise(x * 0.08f, line * 3.0f, 0, seed) - 0.5f) * height * 0.03f;
      // Low noise lifts the chalk, which breaks the line into strokes like words.
      if (Noise(x * 0.05f, line * 7.0f, 0, seed + 1) < 0.25f) continue;
      for (int t = -1; t <= 1; ++t)
        img.Blend(x, static_cast<int>(y0 + wave) + t, Vec4(0.9f, 0.92f, 0.88f, 0.6f));
    }
  }
  return img;
}

Image WindowTexture(int size, const Vec3& sky, const Vec3& frame, int panes, std::uint32_t seed) {
  return Paint(size, size, [&](float u, float v, int, int) {
    const float fx = u * panes - std::floor(u * panes);
    const float fy = v * panes - std::floor(v * panes);
    const float bar = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy)) * size / panes;
    const float outer = std::min(std::min(u, 1 - u), std::min(v, 1 - v)) * size;
    if (bar < 3 || outer < 8) return frame;
    // Sky brighter near the horizon, a skyline of buildings below.
    const float skyline =
        0.72f - 0.18f * std::floor(Hash01(static_cast<int>(u * 14), 0, seed) * 4) / 4;
    if (v > skyline) return Mix(sky * 0.35f, sky * 0.5f, Fbm(u * 20, v * 20, 2, 20, seed));
    return Mix(sky * 1.15f, sky * 0.8f, 1 - v);
  });
}

Image RadialGlow(int size, float hardness) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampling at pixel centres keeps the spot symmetric. The distance is 1 at the middle of an
      // edge and about 1.4 in the corners, where the clamp gives alpha 0.
      const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::pow(std::clamp(1 - d, 0.0f, 1.0f), hardness);
      img.Set(x, y, Vec4(1, 1, 1, a));
    }
  return img;
}

Image PaintingTexture(int width, int height, std::uint32_t seed) {
  return Paint(width, height, [&](float u, float v, int, int) {
    const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    if (border < 0.06f) return Vec3(0.55f, 0.42f, 0.18f) * (0.8f + border * 4);
    const float hill1 = 0.62f + 0.08f * std::sin(u * 7 + seed) + Fbm(u * 4, 0, 3, 0, seed) * 0.08f;
    const float hill2 = 0.75f + 0.05f * std::sin(u * 11 + 2);
    // The near hill is tested first, so it covers the far one where they overlap.
    if (v > hill2) return Vec3(0.22f, 0.3f, 0.12f) * (0.8f + Fbm(u * 9, v * 9, 2, 0, seed) * 0.4f);
    if (v > hill1) return Vec3(0.35f, 0.42f, 0.2f) * (0.8f + Fbm(u * 9, v * 9, 2, 0, seed) * 0.4f);
    return Mix(Vec3(0.85f, 0.7f, 0.5f), Vec3(0.35f, 0.5f, 0.7f), 1 - v / hill1);
  });
}

}  // namespace presentation

/*
 * Scales pictures in two ways. ResampleAndCrop cuts to a given aspect and blends the four source
 * pixels around each sampling point, which passes over some pixels in a strong reduction.
 * ShrinkToMaxSize and ShrinkPixels keep the aspect, up to rounding, and average whole blocks
 * through one template for 3 or 4 bytes a pixel. Unusable input comes back as an empty image, so
 * callers test Empty rather than an error.
 */
#include "profile/rgba_image.h"

#include <algorithm>
#include <cmath>

namespace {

// One step of the filter, truncated back to a byte as 8-bit colours are.
std::uint8_t Lerp(std::uint8_t a, std::uint8_t b, double t) {
  // b - a is computed as int, so a falling step works: 200 to 100 at 0.25 gives 175. Fractions are
  // cut: 10 to 13 at 0.5 gives 11.
  return static_cast<std::uint8_t>(static_cast<double>(a) + static_cast<double>(b - a) * t);
}

}  // namespace

RgbaImage ResampleAndCrop(const RgbaImage& source, int width, int height) {
  if (source.Empty() || width <= 0 || height <= 0) return {};
  if (source.width == width && source.height == height) return source;

  const double w = source.width;
  const double h = source.height;
  const double r = static_cast<double>(width) / height;
  double xOffset = 0;
  double yOffset = 0;
  // Source pixels per target pixel (1 / scale), kept as a ratio of whole numbers so that
  // target pixels that fall on a source pixel land on it exactly.
  double num = 0;
  double den = 0;
  // The source is too wide, so its sides are cut and its full height is used. For 800 x 600 to 256
  // x 256, xOffset is 100, the step is 600 / 256, and target column 128 reads source column 400.
  if (w / h > r) {
    xOffset = std::floor((w - r * h) / 2.0);
    num = h;
    den = height;
  } else {
    yOffset = std::floor((h - w / r) / 2.0);
    num = w;
    den = width;
  }

  RgbaImage out(width, height);
  std::vector<int> x0s(static_cast<std::size_t>(width));
  std::vector<int> x1s(static_cast<std::size_t>(width));
  std::vector<double> txs(static_cast<std::size_t>(width));
  for (int j = 0; j < width; ++j) {
    // The clamp matters when enlarging: going from 100 columns to 256 would put the last one at
    // 99.6, whose ceiling lies outside the source.
    const double x = std::clamp(xOffset + j * num / den, 0.0, w - 1);
    x0s[static_cast<std::size_t>(j)] = static_cast<int>(std::floor(x));
    x1s[static_cast<std::size_t>(j)] = static_cast<int>(std::ceil(x));
    txs[static_cast<std::size_t>(j)] = x - std::floor(x);
  }
  for (int i = 0; i < height; ++i) {
    const double y = std::clamp(yOffset + i * num / den, 0.0, h - 1);
    const int y0 = static_cast<int>(std::floor(y));
    const int y1 = static_cast<int>(std::ceil(y));
    const double ty = y - std::floor(y);
    for (int j = 0; j < width; ++j) {
      const std::size_t jj = static_cast<std::size_t>(j);
      const std::uint8_t* a = source.At(x0s[jj], y0);
      const std::uint8_t* b = source.At(x0s[jj], y1);
      const std::uint8_t* c = source.At(x1s[jj], y0);
      const std::uint8_t* d = source.At(x1s[jj], y1);
      std::uint8_t* o = out.At(j, i);
      // Blended down each column first, then across. Each step truncates, so swapping the order
      // can change the resulting bytes.
      for (int k = 0; k < 4; ++k) o[k] = Lerp(Lerp(a[k], b[k], ty), Lerp(c[k], d[k], ty), txs[jj]);
    }
  }
  return out;
}

RgbaImage ShrinkToMaxSize(const RgbaImage& source, int maxSize) {
  if (source.Empty() || maxSize <= 0 || std::max(source.width, source.height) <= maxSize)
    return source;
  return ShrinkPixels(source.pixels.data(), source.width, source.height,
                      static_cast<std::size_t>(source.width) * 4, 4, maxSize);
}

namespace {

template <int Bpp>
RgbaImage ShrinkPixelsOf(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                         int maxSize) {
  const int longest = std::max(width, height);
  // A maxSize of zero or less means no limit, so the picture is only converted.
  if (maxSize <= 0 || longest <= maxSize) {
    RgbaImage out(width, height);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
      std::uint8_t* o = out.At(0, y);
      for (int x = 0; x < width; ++x, row += Bpp, o += 4) {
        o[0] = row[0];
        o[1] = row[1];
        o[2] = row[2];
        o[3] = Bpp == 4 ? row[3] : 255;
      }
    }
    return out;
  }
  const double f = static_cast<double>(maxSize) / longest;
  // 1000 x 300 with maxSize 256 gives 256 x 77. The short side of a very thin picture could round
  // to 0, so it is held at 1.
  const int w = std::max(1, static_cast<int>(std::lround(width * f)));
  const int h = std::max(1, static_cast<int>(std::lround(height * f)));
  RgbaImage out(w, h);
  // Each new pixel averages the block of source pixels it covers; the column bounds are the
  // same for every row.
  std::vector<int> xStart(static_cast<std::size_t>(w) + 1);
  // Neighbouring blocks share a bound, so they meet without gaps or overlap: 10 columns to 4 give
  // 0, 2, 5, 7, 10. The product is long long because it can exceed int.
  for (int j = 0; j <= w; ++j)
    xStart[static_cast<std::size_t>(j)] = static_cast<int>(static_cast<long long>(j) * width / w);
  // Four totals for each new pixel, reused for each row of blocks. 32 bits hold a block of up to
  // about 16.8 million pixels.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(w) * 4);
  for (int i = 0; i < h; ++i) {
    const int y0 = static_cast<int>(static_cast<long long>(i) * height / h);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(i + 1) * height / h));
    std::fill(sums.begin(), sums.end(), 0u);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
      for (int j = 0; j < w; ++j) {
        const int xa = xStart[static_cast<std::size_t>(j)];
        const int xb = std::max(xa + 1, xStart[static_cast<std::size_t>(j) + 1]);
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        for (const std::uint8_t* p = row + static_cast<std::size_t>(xa) * Bpp;
             p < row + static_cast<std::size_t>(xb) * Bpp; p += Bpp) {
          r += p[0];
          g += p[1];
          b += p[2];
          // With three bytes a pixel, p[3] would be the next pixel's red or lie past the end of
          // the row.
          if constexpr (Bpp == 4) a += p[3];
        }
        std::uint32_t* s = &sums[static_cast<std::size_t>(j) * 4];
        s[0] += r;
        s[1] += g;
        s[2] += b;
        s[3] += a;
      }
    }
    for (int j = 0; j < w; ++j) {
      const int xa = xStart[static_cast<std::size_t>(j)];
      const int xb = std::max(xa + 1, xStart[static_cast<std::size_t>(j) + 1]);
      const std::uint32_t count = static_cast<std::uint32_t>((xb - xa) * (y1 - y0));
      std::uint8_t* o = out.At(j, i);
      const std::uint32_t* s = &sums[static_cast<std::size_t>(j) * 4];
      // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives 3, not
      // 2.
      for (int k = 0; k < 3; ++k) o[k] = static_cast<std::uint8_t>((s[k] + count / 2) / count);
      o[3] = Bpp == 4 ? static_cast<std::uint8_t>((s[3] + count / 2) / count) : 255;
    }
  }
  return out;
}

}  // namespace

// A bytesPerPixel other than 3 is read as 4. Rows are found by pitch alone, so padded rows work.
RgbaImage ShrinkPixels(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                       int bytesPerPixel, int maxSize) {
  if (!pixels || width <= 0 || height <= 0) return {};
  return bytesPerPixel == 3 ? ShrinkPixelsOf<3>(pixels, width, height, pitch, maxSize)
                            : ShrinkPixelsOf<4>(pixels, width, height, pitch, maxSize);
}

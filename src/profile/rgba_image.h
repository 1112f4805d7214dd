// A picture in memory: 8-bit RGBA, rows top to bottom, no padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4) {}

  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const RgbaImage&) const = default;
  std::uint8_t* At(int x, int y) {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
  const std::uint8_t* At(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

// The portrait's size.
inline constexpr int kImageWidth = 256;
inline constexpr int kImageHeight = 256;

// Cuts the centre of `source` to the aspect of width x height and scales it there with
// bilinear filtering, 8 bits a channel. A source of the target size is copied.
RgbaImage ResampleAndCrop(const RgbaImage& source, int width, int height);

// Shrinks `source` so that neither side exceeds `maxSize`, averaging the pixels each new pixel
// covers; a picture that already fits is returned as it is.
RgbaImage ShrinkToMaxSize(const RgbaImage& source, int maxSize);

// The same from rows of 8-bit pixels in R, G, B(, A) byte order, `pitch` bytes apart, with 3
// or 4 bytes a pixel (3: opaque). Also a plain conversion to RGBA when the picture fits.
RgbaImage ShrinkPixels(const std::uint8_t* pixels, int width, int height, std::size_t pitch,
                       int bytesPerPixel, int maxSize);

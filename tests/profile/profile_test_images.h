// Pictures for the profile tests: a patterned RGBA image and files in each format.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "profile/rgba_image.h"

// Every pixel different from its neighbours, so that a wrong sample or weight shows.
inline RgbaImage PatternImage(int width, int height, int seed = 0) {
  RgbaImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.At(x, y);
      // The casts wrap the sums modulo 256. One column to the right adds 7 to red and the odd
      // number 2x + 1 to green; one row down adds 13 to red. Another seed shifts the three colours
      // but not alpha: seeds 1 and 2 start with 1, 3, 1 and 2, 6, 2, which lets a test tell two
      // pictures of one size apart.
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 13 + seed);
      p[1] = static_cast<std::uint8_t>(x * x + y + seed * 3);
      p[2] = static_cast<std::uint8_t>((x ^ y) + seed);
      p[3] = static_cast<std::uint8_t>(255 - (x + y) % 200);
    }
  return image;
}

inline RgbaImage SolidImage(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbaImage image(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
    image.pixels[i + 3] = 255;
  }
  return image;
}

// Writes `image` as PNG, JPEG (quality 90) or BMP, by the file's extension.
inline bool SavePictureFile(const RgbaImage& image, const std::filesystem::path& file) {
  // The surface borrows the image's pixels without copying them, so the image must outlive it. The
  // const_cast is there because SDL takes a non-const pointer, though saving only reads.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32,
      image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An extension that matches no branch leaves -1, so the function returns false.
  int rc = -1;
  if (ext == ".png") rc = IMG_SavePNG(s, file.c_str());
  if (ext == ".jpg" || ext == ".jpeg") rc = IMG_SaveJPG(s, file.c_str(), 90);
  if (ext == ".bmp") rc = SDL_SaveBMP(s, file.c_str());
  SDL_FreeSurface(s);
  return rc == 0;
}

// A file that cannot be opened gives an empty vector, the same result as an empty file.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  std::vector<std::uint8_t> out;
  if (!f) return out;
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return out;
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  // A failed open is silent here; a test notices it only when it uses the file.
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The bytes of `image` written as a file of the given extension (".png", ".jpg", ".bmp").
inline std::vector<std::uint8_t> PictureBytes(const RgbaImage& image, const std::string& ext) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("velmora-picture-" + std::to_string(static_cast<long>(::getpid())) + ext);
  std::vector<std::uint8_t> bytes;
  if (SavePictureFile(image, file)) bytes = ReadBytes(file);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return bytes;
}

// The first `fraction` of `bytes`, or all but the last `dropLast` when `fraction` is 0.
inline std::vector<std::uint8_t> CutBytes(std::vector<std::uint8_t> bytes, double fraction,
                                          std::size_t dropLast = 0) {
  const std::size_t keep = fraction > 0 ? static_cast<std::size_t>(bytes.size() * fraction)
                                        : bytes.size() - std::min(dropLast, bytes.size());
  bytes.resize(keep);
  return bytes;
}

// The signature and header of a PNG of `w` x `h` pixels, with no picture data.
inline std::vector<std::uint8_t> PngHeader(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return b;
}

// Reading pictures the player brings (a file from the chooser, a camera frame, the stored
// portrait). They are outside input: the size of the file and of the picture are checked from
// the header before anything is decoded, and a damaged file is an error, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "profile/rgba_image.h"

enum class PictureFormat { Png, Jpeg, Bmp, WebP };

struct PictureLimits {
  std::uint64_t maxFileBytes = 64ull * 1024 * 1024;
  int maxSide = 16384;
  // Width times height: a small file can claim a picture of gigabytes.
  std::uint64_t maxPixels = 50'000'000;
};

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int width = 0;
  int height = 0;
};

// Tells the format and size from the first bytes alone; an error for anything that is not a
// PNG, JPEG, BMP or WebP picture with a readable size.
Result<PictureHeader> ProbePicture(std::span<const std::uint8_t> bytes);

// The file name extensions the chooser lists (lower case, with the dot).
bool IsPictureFileName(const std::filesystem::path& file);

// Checks the limits on the header, then decodes to RGBA; a file the decoder finds cut short or
// damaged is an error, not a picture with a grey part. With `maxSize` > 0 the picture is
// shrunk while it is converted so that neither side exceeds it (as ShrinkToMaxSize).
Result<RgbaImage> DecodePicture(std::span<const std::uint8_t> bytes,
                                const PictureLimits& limits = {}, int maxSize = 0);
// Checks the file's size before reading it, then DecodePicture.
Result<RgbaImage> LoadPicture(const std::filesystem::path& file, const PictureLimits& limits = {},
                              int maxSize = 0);
// The header of a file (reads only its first bytes).
Result<PictureHeader> ProbePictureFile(const std::filesystem::path& file);

// PNG bytes of an image.
Result<std::vector<std::uint8_t>> EncodePng(const RgbaImage& image);

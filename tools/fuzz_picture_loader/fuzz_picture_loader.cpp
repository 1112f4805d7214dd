// libFuzzer entry for the picture loader: any bytes must be refused or decoded without a crash
// or a sanitizer report, and whatever decodes must cut and encode to a sound portrait.

#include <cstddef>
#include <cstdint>
#include <span>

#include <SDL.h>
#include <SDL_image.h>

#include "profile/picture_loader.h"
#include "profile/rgba_image.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Smaller than the game's limits so that each input stays quick; the checks are the same code.
const PictureLimits kLimits{64ull * 1024 * 1024, 2048};

}  // namespace

// The image library's one-time set-up (its error text buffer, the format decoders it loads on
// first use) happens here, before any input: kept for the whole run, it is no leak of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_SetError("start");
  SDL_ClearError();
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  Result<PictureHeader> header = ProbePicture(bytes);
  Result<RgbaImage> image = DecodePicture(bytes, kLimits);
  if (!image) {
    Require(!image.error().empty());
    return 0;
  }
  Require(header.ok());
  Require(image->width > 0 && image->height > 0);
  Require(image->width <= kLimits.maxSide && image->height <= kLimits.maxSide);
  Require(image->pixels.size() == static_cast<std::size_t>(image->width) * image->height * 4);

  const RgbaImage small = ShrinkToMaxSize(*image, 256);
  Require(small.width <= 256 && small.height <= 256 && !small.Empty());
  const RgbaImage portrait = ResampleAndCrop(small, kImageWidth, kImageHeight);
  Require(portrait.width == kImageWidth && portrait.height == kImageHeight);

  // The portrait written as PNG must read back unchanged.
  auto png = EncodePng(portrait);
  Require(png.ok());
  auto back = DecodePicture(*png, kLimits);
  Require(back.ok() && back->pixels == portrait.pixels);
  return 0;
}

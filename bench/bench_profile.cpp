// The portrait pipeline on a 4000 x 3000 JPEG (the size of a phone photo) and the file chooser
// listing a folder of 2,000 pictures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include "profile/file_chooser.h"
#include "profile/picture_loader.h"
#include "profile/portrait_file.h"
#include "profile/rgba_image.h"

namespace {

std::filesystem::path TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// A photo-like picture: smooth gradients with some texture, so the JPEG is of a usual size.
RgbaImage Photo(int w, int h) {
  RgbaImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.At(x, y);
      p[0] = static_cast<std::uint8_t>((x * 255) / w + ((x * y) >> 9 & 15));
      p[1] = static_cast<std::uint8_t>((y * 255) / h + ((x ^ y) & 7));
      p[2] = static_cast<std::uint8_t>(128 + ((x + y) >> 4 & 31));
      p[3] = 255;
    }
  return image;
}

bool SaveJpeg(const RgbaImage& image, const std::filesystem::path& file) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32,
      image.width * 4, SDL_PIXELFORMAT_RGBA32);
  const int rc = s ? IMG_SaveJPG(s, file.c_str(), 90) : -1;
  if (s) SDL_FreeSurface(s);
  return rc == 0;
}

struct PhotoFixture {
  std::filesystem::path folder = TempFolder();
  std::filesystem::path jpeg = folder / "photo.jpg";
  RgbaImage decoded;
  PhotoFixture() {
    SaveJpeg(Photo(4000, 3000), jpeg);
    decoded = *LoadPicture(jpeg);
  }
  ~PhotoFixture() { std::filesystem::remove_all(folder); }
};

PhotoFixture& Fixture() {
  static PhotoFixture fixture;
  return fixture;
}

// What the photo scene does with a picked file: decode, shrink, cut, encode, write.
void BM_PortraitFromJpeg4000x3000(benchmark::State& state) {
  PhotoFixture& f = Fixture();
  const auto portrait = f.folder / "playerPhoto";
  for (auto _ : state) {
    auto image = LoadPicture(f.jpeg, {}, 256);
    if (!image) state.SkipWithError(image.error().c_str());
    RgbaImage cut = ResampleAndCrop(*image, kImageWidth, kImageHeight);
    auto written = WritePortrait(portrait, cut);
    if (!written) state.SkipWithError(written.error().c_str());
  }
}
BENCHMARK(BM_PortraitFromJpeg4000x3000)->Unit(benchmark::kMillisecond);

// The same without the decoding: shrink, cut, encode and write from the decoded picture.
void BM_CropAndWriteFromDecoded4000x3000(benchmark::State& state) {
  PhotoFixture& f = Fixture();
  const auto portrait = f.folder / "playerPhoto";
  for (auto _ : state) {
    RgbaImage cut = ResampleAndCrop(ShrinkToMaxSize(f.decoded, 256), kImageWidth, kImageHeight);
    auto written = WritePortrait(portrait, cut);
    if (!written) state.SkipWithError(written.error().c_str());
  }
}
BENCHMARK(BM_CropAndWriteFromDecoded4000x3000)->Unit(benchmark::kMillisecond);

// The cut alone, straight from the full picture as the cut is written.
void BM_ResampleAndCropFull4000x3000(benchmark::State& state) {
  PhotoFixture& f = Fixture();
  for (auto _ : state)
    benchmark::DoNotOptimize(ResampleAndCrop(f.decoded, kImageWidth, kImageHeight));
}
BENCHMARK(BM_ResampleAndCropFull4000x3000)->Unit(benchmark::kMillisecond);

// Opening a folder of 2,000 pictures in the chooser (the listing the player waits for; the
// thumbnails follow on the worker thread).
void BM_ChooserLists2000Files(benchmark::State& state) {
  const std::filesystem::path folder = TempFolder();
  for (int i = 0; i < 2000; ++i) {
    std::FILE* f =
        std::fopen((folder / ("IMG_" + std::to_string(10000 + i) + ".jpg")).c_str(), "wb");
    if (f) std::fclose(f);
  }
  FileChooser chooser;
  for (auto _ : state) {
    auto opened = chooser.Open(folder);
    if (!opened || chooser.Entries().size() != 2000) state.SkipWithError("listing failed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ChooserLists2000Files)->Unit(benchmark::kMillisecond);

}  // namespace

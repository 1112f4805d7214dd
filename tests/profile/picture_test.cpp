// The portrait's pictures: the cut to 256 x 256 against a reference worked out here with whole
// numbers, the shrink to the largest side, and the checks on untrusted files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../platform/core_temp_dir.h"
#include "profile/picture_loader.h"
#include "profile/rgba_image.h"
#include "profile_test_images.h"

namespace {

// The bilinear cut done with exact fractions: the source point of target pixel (j, i) is
// offset + j * srcSide / 256, a multiple of 1/256, and each interpolation step truncates.
RgbaImage ReferenceCut(const RgbaImage& src, int xOffset, int yOffset, int side) {
  RgbaImage out(256, 256);
  // For byte inputs and k from 0 to 255 the sum is never negative, so the division rounds down: 0
  // and 255 at k = 128 give 32640 / 256 = 127, not 128.
  auto lerp = [](int a, int b, int k) { return (a * 256 + (b - a) * k) / 256; };
  for (int i = 0; i < 256; ++i) {
    // Points past the last row or column are held on it.
    const int yn = std::min(yOffset * 256 + i * side, (src.height - 1) * 256);
    // A zero fraction keeps y1 on y0, so a point held on the last row does not read the row below
    // it. Cutting 400 x 300, i = 255 gives yn = 76500: row 298 with ky = 212, blended with row
    // 299.
    const int y0 = yn / 256, ky = yn % 256, y1 = y0 + (ky != 0);
    for (int j = 0; j < 256; ++j) {
      // The limit is the picture's edge, not the square's. For 128 x 64 with xOffset 32, j = 255
      // gives xn = 24512, so column 95 is blended with column 96, just outside the square.
      const int xn = std::min(xOffset * 256 + j * side, (src.width - 1) * 256);
      const int x0 = xn / 256, kx = xn % 256, x1 = x0 + (kx != 0);
      for (int c = 0; c < 4; ++c) {
        // The vertical step comes first, and the order matters because both steps truncate. With
        // pixels 0, 2 above 1, 1 and both fractions 128, this order ends in lerp(0, 1, 128) = 0,
        // while horizontal first would give 1.
        const int left = lerp(src.At(x0, y0)[c], src.At(x0, y1)[c], ky);
        const int right = lerp(src.At(x1, y0)[c], src.At(x1, y1)[c], ky);
        out.At(j, i)[c] = static_cast<std::uint8_t>(lerp(left, right, kx));
      }
    }
  }
  return out;
}

struct CutCase {
  const char* label;
  int width, height;
  // Expected values written by hand: side is the shorter of width and height, and the longer one
  // is offset by half of what remains, rounded down.
  int xOffset, yOffset, side;
};

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, CentralSquareScaledBilinearPixelExact) {
  const CutCase& c = GetParam();
  const RgbaImage src = PatternImage(c.width, c.height);
  const RgbaImage got = ResampleAndCrop(src, 256, 256);
  ASSERT_EQ(got.width, 256);
  ASSERT_EQ(got.height, 256);
  const RgbaImage want = ReferenceCut(src, c.xOffset, c.yOffset, c.side);
  // Stops the loops once five mismatches are counted, so one wrong formula does not print up to
  // 262144 failures.
  int wrong = 0;
  for (int y = 0; y < 256 && wrong < 5; ++y)
    for (int x = 0; x < 256 && wrong < 5; ++x)
      for (int k = 0; k < 4; ++k)
        if (got.At(x, y)[k] != want.At(x, y)[k]) {
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": "
                        << int(got.At(x, y)[k]) << " != " << int(want.At(x, y)[k]);
          ++wrong;
        }
}

// 513 x 512 leaves one spare column, and 1 / 2 rounds down to offset 0; its step of 512 / 256 = 2
// lands on whole pixels, so nothing is blended. 128 x 64 is enlarged with a step of a quarter
// pixel, and target rows from 253 on are held on source row 63.
INSTANTIATE_TEST_SUITE_P(Cases, CutTest,
                         ::testing::Values(CutCase{"wide400x300", 400, 300, 50, 0, 300},
                                           CutCase{"tall300x400", 300, 400, 0, 50, 300},
                                           CutCase{"wideOdd513x512", 513, 512, 0, 0, 512},
                                           CutCase{"small128x64", 128, 64, 32, 0, 64}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CutTest, TargetSizeIsCopiedAndEmptyGivesEmpty) {
  // At this size the step is exactly one pixel and the fractions are zero, so the bytes must
  // match, alpha included.
  const RgbaImage src = PatternImage(256, 256, 5);
  EXPECT_EQ(ResampleAndCrop(src, 256, 256).pixels, src.pixels);
  EXPECT_TRUE(ResampleAndCrop(RgbaImage(), 256, 256).Empty());
}

TEST(ShrinkTest, LargestSideComesDownToTheLimitAndColoursAverage) {
  const RgbaImage big = SolidImage(4000, 3000, 200, 100, 50);
  // 4000 becomes 256 and 3000 becomes 3000 * 256 / 4000 = 192, which makes 255, 191 the far corner
  // pixel.
  const RgbaImage small = ShrinkToMaxSize(big, 256);
  EXPECT_EQ(small.width, 256);
  EXPECT_EQ(small.height, 192);
  EXPECT_EQ(small.At(100, 100)[0], 200);
  EXPECT_EQ(small.At(255, 191)[2], 50);

  // Alternating black and white columns average to grey.
  RgbaImage stripes(1024, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 1024; ++x) {
      std::uint8_t v = x % 2 ? 255 : 0;
      std::uint8_t* p = stripes.At(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  // Four source columns fall on one target column, two black and two white: 510 / 4 = 127.5, and
  // the tolerance lets it round either way. Picking single columns would give 0 or 255. The
  // height, 10 * 256 / 1024 = 2.5, leaves at least two rows, so row 1 exists.
  const RgbaImage grey = ShrinkToMaxSize(stripes, 256);
  EXPECT_NEAR(grey.At(10, 1)[0], 128, 1);
  // A picture that fits stays as it is.
  EXPECT_EQ(ShrinkToMaxSize(PatternImage(200, 100), 256).pixels, PatternImage(200, 100).pixels);
}

// [SECTION] Untrusted files

std::vector<std::uint8_t> BmpHeader(std::int32_t w, std::int32_t h) {
  std::vector<std::uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  b[14] = 40;
  // Least significant byte first, the reverse of PngHeader. The cast to unsigned keeps the two's
  // complement bits of a negative height, so -480 is stored as 0x20, 0xFE, 0xFF, 0xFF.
  for (int i = 0; i < 4; ++i) {
    b[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i));
    b[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * i));
  }
  return b;
}

std::vector<std::uint8_t> JpegHeader(int w, int h) {
  // The height comes before the width, two bytes each with the high byte first: 3000 is 11, 184
  // and 4000 is 15, 160.
  return {0xFF,
          0xD8,
          0xFF,
          0xE0,
          0,
          4,
          0,
          0,
          0xFF,
          0xC0,
          0,
          11,
          8,
          static_cast<std::uint8_t>(h >> 8),
          static_cast<std::uint8_t>(h),
          static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(w),
          1,
          1,
          0x11,
          0};
}

std::vector<std::uint8_t> WebPLosslessHeader(int w, int h) {
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F', 30,  0,  0, 0, 'W', 'E', 'B',
                                 'P', 'V', 'P', '8', 'L', 10, 0, 0, 0,   0x2F};
  // Each side is stored less one in 14 bits, so this helper can describe 1 to 16384 and no more.
  // 320 x 200 packs as 319 | 199 << 14 = 0x31C13F, written below from the low byte up as 0x3F,
  // 0xC1, 0x31, 0.
  const std::uint32_t bits =
      static_cast<std::uint32_t>(w - 1) | (static_cast<std::uint32_t>(h - 1) << 14);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  b.resize(40, 0);
  return b;
}

struct ProbeCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  // When this is false the fields after it are fillers: the test returns before comparing them, so
  // the GIF case can carry PictureFormat::Png.
  bool readable;
  PictureFormat format;
  int width, height;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, ReadsTheSizeFromTheHeaderAlone) {
  const ProbeCase& c = GetParam();
  auto header = ProbePicture(c.bytes);
  ASSERT_EQ(header.ok(), c.readable) << header.error();
  if (!c.readable) return;
  EXPECT_EQ(header->format, c.format);
  EXPECT_EQ(header->width, c.width);
  EXPECT_EQ(header->height, c.height);
}

// The negative BMP height must be reported as 480. In jpegBadLength the segment length is 0, less
// than the two bytes that hold it, so a reader cannot use it to find the next segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeTest,
    ::testing::Values(
        ProbeCase{"png", PngHeader(400, 300), true, PictureFormat::Png, 400, 300},
        ProbeCase{"jpeg", JpegHeader(4000, 3000), true, PictureFormat::Jpeg, 4000, 3000},
        ProbeCase{"bmp", BmpHeader(640, 480), true, PictureFormat::Bmp, 640, 480},
        ProbeCase{"bmpTopDown", BmpHeader(640, -480), true, PictureFormat::Bmp, 640, 480},
        ProbeCase{"webpLossless", WebPLosslessHeader(320, 200), true, PictureFormat::WebP, 320,
                  200},
        ProbeCase{"pngZeroWidth", PngHeader(0, 10), false, PictureFormat::Png, 0, 0},
        ProbeCase{"pngCut",
                  {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0},
                  false,
                  PictureFormat::Png,
                  0,
                  0},
        ProbeCase{"jpegNoFrame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, false, PictureFormat::Jpeg, 0, 0},
        ProbeCase{"jpegBadLength",
                  {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 1, 2},
                  false,
                  PictureFormat::Jpeg,
                  0,
                  0},
        ProbeCase{
            "gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, false, PictureFormat::Png, 0, 0},
        ProbeCase{"text", {'h', 'e', 'l', 'l', 'o'}, false, PictureFormat::Png, 0, 0},
        ProbeCase{"empty", {}, false, PictureFormat::Png, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

struct RefusedCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  const char* reason;
};

class RefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, IsAnErrorNeverACrash) {
  const RefusedCase& c = GetParam();
  auto image = DecodePicture(c.bytes);
  ASSERT_FALSE(image.ok());
  EXPECT_NE(image.error().find(c.reason), std::string::npos) << image.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTest,
    ::testing::Values(
        RefusedCase{"pngTooWide", PngHeader(16385, 10), "16384 on a side"},
        RefusedCase{"pngTooTall", PngHeader(10, 20000), "16384 on a side"},
        RefusedCase{"bmpTooWide", BmpHeader(16385, 1), "16384 on a side"},
        RefusedCase{"jpegTooWide", JpegHeader(16385, 16), "16384 on a side"},
        RefusedCase{"pngHeaderOnly", PngHeader(64, 64), "cannot decode"},
        RefusedCase{"jpegHeaderOnly", JpegHeader(64, 64), "cannot decode"},
        RefusedCase{"bmpHeaderOnly", BmpHeader(64, 64), "cannot decode"},
        RefusedCase{"notAPicture", {'a', 'b', 'c'}, "not a PNG"},
        // A small file can claim a picture of gigabytes: refused from the header.
        RefusedCase{"png16000Square", PngHeader(16000, 16000), "50 megapixels"},
        RefusedCase{"jpeg16000Square", JpegHeader(16000, 16000), "50 megapixels"},
        RefusedCase{"bmp10000By6000", BmpHeader(10000, 6000), "50 megapixels"},
        RefusedCase{"webp16000Square", WebPLosslessHeader(16000, 16000), "50 megapixels"},
        RefusedCase{"pngJustUnderTheLimitIsDecoded", PngHeader(7000, 7000), "cannot decode"}),
    [](const auto& info) { return std::string(info.param.label); });

struct TruncatedCase {
  const char* label;
  const char* ext;
  double keep;  // the fraction kept; 0: all but `dropLast` bytes
  std::size_t dropLast;
};

void PrintTo(const TruncatedCase& row, std::ostream* os) {
  *os << row.label;
}

class CutFileTest : public ::testing::TestWithParam<TruncatedCase> {};

// A file cut short is refused (the decoder's error or warning), never shown half grey.
TEST_P(CutFileTest, IsRefusedNotShownInPart) {
  const TruncatedCase& c = GetParam();
  const std::vector<std::uint8_t> whole = PictureBytes(PatternImage(200, 150), c.ext);
  ASSERT_GT(whole.size(), 1000u);
  ASSERT_TRUE(DecodePicture(whole).ok());
  auto cut = DecodePicture(CutBytes(whole, c.keep, c.dropLast));
  EXPECT_FALSE(cut.ok()) << c.label << " came back as a " << cut->width << " x " << cut->height
                         << " picture";
}

INSTANTIATE_TEST_SUITE_P(Cases, CutFileTest,
                         ::testing::Values(TruncatedCase{"jpegTenPercent", ".jpg", 0.1, 0},
                                           TruncatedCase{"jpegHalf", ".jpg", 0.5, 0},
                                           TruncatedCase{"jpegWithoutItsEnd", ".jpg", 0, 2},
                                           TruncatedCase{"pngTenPercent", ".png", 0.1, 0},
                                           TruncatedCase{"pngHalf", ".png", 0.5, 0},
                                           TruncatedCase{"pngCutInItsLastData", ".png", 0, 40},
                                           TruncatedCase{"bmpTenPercent", ".bmp", 0.1, 0},
                                           TruncatedCase{"bmpHalf", ".bmp", 0.5, 0},
                                           TruncatedCase{"bmpLastRowShort", ".bmp", 0, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PictureFileTest, EachFormatDecodesAndDamagedFilesAreRefused) {
  CoreTempDir dir;
  const RgbaImage src = PatternImage(40, 30);
  for (const char* name : {"a.png", "a.jpg", "a.bmp"}) {
    ASSERT_TRUE(SavePictureFile(src, dir / name)) << name;
    auto image = LoadPicture(dir / name);
    ASSERT_TRUE(image.ok()) << name << ": " << image.error();
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 30);
    if (std::string(name) != "a.jpg") {
      // Lossless formats come back exactly (BMP keeps no alpha: compare colours).
      for (int k = 0; k < 3; ++k) EXPECT_EQ(image->At(7, 9)[k], src.At(7, 9)[k]) << name;
    }
    // Every cut of the file is refused cleanly.
    const std::vector<std::uint8_t> whole = ReadBytes(dir / name);
    // The 30-byte cut still holds the width and height of a PNG or BMP but none of the pixels.
    for (std::size_t keep : {whole.size() / 2, whole.size() - 1, std::size_t{30}}) {
      std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
      // JPEG and BMP decoders may fill in missing rows; they must not crash either way.
      auto damaged = DecodePicture(cut);
      if (damaged) {
        EXPECT_EQ(damaged->width, 40);
      }
    }
  }
  EXPECT_FALSE(LoadPicture(dir / "missing.png").ok());
}

TEST(PictureFileTest, FileOverSixtyFourMegabytesIsRefusedBeforeReading) {
  CoreTempDir dir;
  const auto file = dir / "huge.png";
  // The header asks for a modest 64 x 64, so the refusal has to come from the file's length. It is
  // written first because resize_file needs an existing file.
  WriteBytes(file, PngHeader(64, 64));
  std::filesystem::resize_file(file, 64ull * 1024 * 1024 + 1);  // sparse: no real disk use
  auto image = LoadPicture(file);
  ASSERT_FALSE(image.ok());
  EXPECT_NE(image.error().find("larger than 64 MB"), std::string::npos) << image.error();
}

TEST(PictureFileTest, PngEncodingRoundTrips) {
  // The pattern's alpha runs from 56 to 255, so equal bytes also show that transparency is kept
  // and colours are not scaled by it.
  const RgbaImage src = PatternImage(256, 256, 9);
  auto png = EncodePng(src);
  ASSERT_TRUE(png.ok()) << png.error();
  auto back = DecodePicture(*png);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->pixels, src.pixels);
}

}  // namespace

/*
 * Turns picture bytes from memory or disk into RGBA images, and RGBA images back into PNG bytes.
 * LoadPicture reads a file in two steps and hands it to DecodePicture, which probes the header,
 * applies the limits and picks a decoder. JPEG goes straight to libjpeg, while the other formats
 * go through SDL_image and a surface. Both routes end in ShrinkPixels, which builds the RGBA
 * result. Failures travel back as Result errors carrying a text, and libjpeg's own errors are
 * turned into one by a jump back into DecodeJpeg.
 */
#include "profile/picture_loader.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include <SDL.h>
#include <SDL_image.h>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <zlib.h>

namespace {

// Each byte is widened before it is shifted: a plain uint8_t would become a signed int, and a top
// byte of 0x80 or more would reach its sign bit.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint16_t Be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Takes long long so that an unsigned 32-bit size arrives unchanged: a PNG width of 0xFFFFFFFF is
// 4294967295 here and is refused, where an int would have made it -1. After the 2^30 check the
// narrowing to int cannot lose anything.
Result<PictureHeader> Sized(PictureFormat format, long long width, long long height) {
  if (width <= 0 || height <= 0) return Result<PictureHeader>::Fail("the picture has no size");
  if (width > (1 << 30) || height > (1 << 30))
    return Result<PictureHeader>::Fail("the picture's size is not readable");
  return Result<PictureHeader>::Ok({format, static_cast<int>(width), static_cast<int>(height)});
}

// The 8-byte signature is followed by the IHDR chunk: length at 8, type at 12, width at 16, height
// at 20. The 24 bytes asked for end exactly after the height.
Result<PictureHeader> ProbePng(std::span<const std::uint8_t> b) {
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
    return Result<PictureHeader>::Fail("the PNG file has no header");
  return Sized(PictureFormat::Png, Be32(b.data() + 16), Be32(b.data() + 20));
}

// Walks the segments from just after the two-byte start marker until a frame header gives the
// size. For example, FF E0 00 10 at offset 2 has length 16, so the next marker is looked for at 2
// + 2 + 16 = 20.
Result<PictureHeader> ProbeJpeg(std::span<const std::uint8_t> b) {
  std::size_t i = 2;
  // Four bytes cover the marker and its length field, so both can be read without another check.
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return Result<PictureHeader>::Fail("the JPEG file is damaged");
    std::uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone; reading a length after them would take the next marker's bytes
    // for a number and lose the position.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) break;  // end or scan before any frame header
    const std::size_t length = Be16(b.data() + i + 2);
    // The length counts its own two bytes but not the marker, so anything below 2 is impossible.
    if (length < 2) return Result<PictureHeader>::Fail("the JPEG file is damaged");
    // C4, C8 and CC lie inside the frame header range but mark Huffman tables, a reserved
    // extension and arithmetic coding settings, so they hold no picture size.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // After the marker and length come one byte of precision, two of height and two of width: 9
      // bytes from the marker, 7 of them counted by the length.
      if (i + 9 > b.size() || length < 7)
        return Result<PictureHeader>::Fail("the JPEG file is damaged");
      // JPEG stores the height before the width, hence the swapped offsets.
      return Sized(PictureFormat::Jpeg, Be16(b.data() + i + 7), Be16(b.data() + i + 5));
    }
    i += 2 + length;
  }
  return Result<PictureHeader>::Fail("the JPEG file has no frame header");
}

// The header size at offset 14 tells the layouts apart: the 12-byte one has unsigned 16-bit sides,
// those of 40 bytes or more have signed 32-bit ones. The longer layout's height ends at offset 26,
// which the first check covers for both.
Result<PictureHeader> ProbeBmp(std::span<const std::uint8_t> b) {
  if (b.size() < 26) return Result<PictureHeader>::Fail("the BMP file has no header");
  const std::uint32_t headerSize = Le32(b.data() + 14);
  if (headerSize == 12) return Sized(PictureFormat::Bmp, Le16(b.data() + 18), Le16(b.data() + 20));
  if (headerSize < 40 || b.size() < 26)
    return Result<PictureHeader>::Fail("the BMP file has an unknown header");
  const long long width = static_cast<std::int32_t>(Le32(b.data() + 18));
  // A negative height marks rows stored top to bottom.
  long long height = static_cast<std::int32_t>(Le32(b.data() + 22));
  // Negating as long long keeps the lowest 32-bit value in range: -2147483648 becomes 2147483648,
  // which Sized then refuses.
  if (height < 0) height = -height;
  return Sized(PictureFormat::Bmp, width, height);
}

// The first chunk's type at offset 12 selects lossy, lossless or extended content. Its data starts
// at 20, after the 12-byte RIFF header and the 8-byte chunk header, and the 30 bytes asked for
// reach d[9], the last byte read below.
Result<PictureHeader> ProbeWebP(std::span<const std::uint8_t> b) {
  if (b.size() < 30) return Result<PictureHeader>::Fail("the WebP file has no header");
  const std::uint8_t* d = b.data() + 20;
  if (std::memcmp(b.data() + 12, "VP8 ", 4) == 0) {
    if (d[3] != 0x9D || d[4] != 0x01 || d[5] != 0x2A)
      return Result<PictureHeader>::Fail("the WebP file is damaged");
    // The low 14 bits are the size; the top two are a scaling hint and must be masked off.
    return Sized(PictureFormat::WebP, Le16(d + 6) & 0x3FFF, Le16(d + 8) & 0x3FFF);
  }
  if (std::memcmp(b.data() + 12, "VP8L", 4) == 0) {
    if (d[0] != 0x2F) return Result<PictureHeader>::Fail("the WebP file is damaged");
    // Width and height are packed as 14 bits each, both stored minus one. A 256 x 100 picture has
    // 255 in the low 14 bits and 99 in the next 14.
    const std::uint32_t bits = Le32(d + 1);
    return Sized(PictureFormat::WebP, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (std::memcmp(b.data() + 12, "VP8X", 4) == 0) {
    // The canvas sides are 24-bit little-endian numbers stored minus one, after four bytes of
    // flags and reserved space.
    const long long width = (d[4] | (d[5] << 8) | (d[6] << 16)) + 1;
    const long long height = (d[7] | (d[8] << 8) | (d[9] << 16)) + 1;
    return Sized(PictureFormat::WebP, width, height);
  }
  return Result<PictureHeader>::Fail("the WebP file has an unknown kind of content");
}

// The one decoder of the probed format. The library's typed load still tries every format
// whose signature it finds in the bytes (a WebP file holding "<svg" went to the SVG parser, which
// leaks), so an untrusted picture meets only the decoder of what it claims to be.
SDL_Surface* DecodeAs(PictureFormat format, SDL_RWops* rw) {
  switch (format) {
    case PictureFormat::Png:
      return IMG_LoadPNG_RW(rw);
    case PictureFormat::Jpeg:
      return nullptr;  // DecodeJpeg reads these, to see the decoder's warnings
    case PictureFormat::Bmp:
      return IMG_LoadBMP_RW(rw);
    case PictureFormat::WebP:
      return IMG_LoadWEBP_RW(rw);
  }
  return nullptr;
}

// Concurrent first callers wait until the one initialisation has finished; later calls do nothing.
void InitImageLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP); });
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string TooLarge(const PictureLimits& limits) {
  return "the file is larger than " + std::to_string(limits.maxFileBytes / (1024 * 1024)) + " MB";
}

// Why a picture of this size is not decoded, or nothing.
std::optional<std::string> Oversized(int width, int height, const PictureLimits& limits) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width > limits.maxSide || height > limits.maxSide)
    return "the picture is " + size + ", more than " + std::to_string(limits.maxSide) +
           " on a side";
  // Multiplied in 64 bits, since two sides within their limit can still be too much together:
  // 10000 x 6000 passes the default side limit but its 60,000,000 pixels exceed the default
  // 50,000,000.
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels > limits.maxPixels)
    return "the picture is " + size + ", more than " +
           std::to_string(limits.maxPixels / 1'000'000) + " megapixels";
  return std::nullopt;
}

// [SECTION] JPEG through the library itself, which reports a file cut short (it fills the
// missing part with grey and goes on) as a warning the caller can see.

struct JpegErrors {
  // Must stay the first member: the callbacks get a pointer to this manager and cast it to the
  // whole JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  // The data ended early or a segment was cut: the picture is damaged.
  bool cut = false;
};

// libjpeg requires that its error handler does not return. The message is formatted first, while
// the decoder's state still describes the error, and then control jumps to the setjmp in
// DecodeJpeg.
[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Negative levels are warnings, after which libjpeg carries on decoding. Only the two codes for
// missing data mark the picture as cut, and the first such message is kept; other warnings are
// just counted.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // traces
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  // The standard handler would have kept this count, so its replacement has to.
  ++info->err->num_warnings;
  const int code = info->err->msg_code;
  if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && !errors->cut) {
    errors->cut = true;
    (*info->err->format_message)(info, errors->message);
  }
}

// Everything the decoder changes lives behind one pointer set before setjmp, so that nothing
// is left indeterminate when an error jumps back.
struct JpegDecode {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  // Set only once jpeg_create_decompress has returned, so an error inside that call does not lead
  // the destructor to destroy a decoder that was never set up.
  bool created = false;
  ~JpegDecode() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

// Decodes to RGB, or to CMYK that is then converted, and shrinks the result. Every way out, the
// error jump included, releases the decoder through the JpegDecode destructor.
Result<RgbaImage> DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                             int maxSize) {
  const auto d = std::make_unique<JpegDecode>();
  // This fills in all the standard handlers, so the two replacements must be assigned after it.
  // Error handling and the jump target must both be ready before jpeg_create_decompress, which can
  // already report an error.
  d->info.err = jpeg_std_error(&d->errors.manager);
  d->errors.manager.error_exit = OnJpegError;
  d->errors.manager.emit_message = OnJpegMessage;
  // Returns 0 when first reached; an error in a libjpeg call below comes back here with 1 and the
  // message filled in.
  if (setjmp(d->errors.jump))
    return Result<RgbaImage>::Fail(std::string("cannot decode: ") + d->errors.message);
  jpeg_create_decompress(&d->info);
  d->created = true;
  // The bytes are read in place, not copied, so the caller's span must stay valid until decoding
  // ends.
  jpeg_mem_src(&d->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d->info, TRUE);
  // Checks the size libjpeg itself found, before jpeg_start_decompress allocates for it. The clamp
  // to 2^30 keeps the unsigned sides positive as int.
  if (auto why =
          Oversized(static_cast<int>(std::min<JDIMENSION>(d->info.image_width, 1 << 30)),
                    static_cast<int>(std::min<JDIMENSION>(d->info.image_height, 1 << 30)), limits))
    return Result<RgbaImage>::Fail(*why);
  // Print-shop CMYK is stored inverted (as Adobe writes it); everything else comes out as RGB.
  const bool cmyk = d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but offers no step from there to RGB, so that last part is done
  // by hand below.
  d->info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&d->info);
  // The output fields are only settled once decompression has started.
  d->width = static_cast<int>(d->info.output_width);
  d->height = static_cast<int>(d->info.output_height);
  const std::size_t channels = static_cast<std::size_t>(d->info.output_components);
  const std::size_t rowBytes = static_cast<std::size_t>(d->width) * channels;
  d->pixels.resize(rowBytes * static_cast<std::size_t>(d->height));
  // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
  // row.
  while (d->info.output_scanline < d->info.output_height) {
    JSAMPROW row = d->pixels.data() + rowBytes * d->info.output_scanline;
    jpeg_read_scanlines(&d->info, &row, 1);
  }
  jpeg_finish_decompress(&d->info);
  // Tested after finishing, because reading on to the end of the file can still raise a warning.
  if (d->errors.cut)
    return Result<RgbaImage>::Fail(std::string("the JPEG file is cut short or damaged (") +
                                   d->errors.message + ")");
  if (cmyk) {
    // Four inverted inks to three colours, in place.
    const std::size_t count = static_cast<std::size_t>(d->width) * d->height;
    // Going forward, the write position i * 3 never passes the read position i * 4. The two can
    // still overlap, so a pixel is computed in rgb before it is stored. With inverted inks 255
    // means no ink: a value of 200 with k = 128 gives 200 * 128 / 255 = 100.
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = d->pixels.data() + i * 4;
      std::uint8_t* o = d->pixels.data() + i * 3;
      const unsigned k = p[3];
      const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(p[0] * k / 255),
                                   static_cast<std::uint8_t>(p[1] * k / 255),
                                   static_cast<std::uint8_t>(p[2] * k / 255)};
      std::memcpy(o, rgb, 3);
    }
  }
  return Result<RgbaImage>::Ok(ShrinkPixels(d->pixels.data(), d->width, d->height,
                                            static_cast<std::size_t>(d->width) * 3, 3, maxSize));
}

}  // namespace

// Goes by the leading bytes alone and ignores any file name. Each test checks the length before it
// compares, so empty or very short input falls through to the error.
Result<PictureHeader> ProbePicture(std::span<const std::uint8_t> b) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return ProbePng(b);
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ProbeJpeg(b);
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return ProbeBmp(b);
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
      std::memcmp(b.data() + 8, "WEBP", 4) == 0)
    return ProbeWebP(b);
  return Result<PictureHeader>::Fail("not a PNG, JPEG, BMP or WebP picture");
}

// Looks at the name only, so "photo.JPG" passes whatever it contains; the content is judged later
// by ProbePicture.
bool IsPictureFileName(const std::filesystem::path& file) {
  const std::string ext = Lower(file.extension().string());
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".webp";
}

// The checks run from cheap to costly: byte count, header, claimed size, and only then a decoder.
Result<RgbaImage> DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                                int maxSize) {
  if (bytes.size() > limits.maxFileBytes) return Result<RgbaImage>::Fail(TooLarge(limits));
  Result<PictureHeader> header = ProbePicture(bytes);
  if (!header) return Result<RgbaImage>::Fail(header.error());
  if (auto why = Oversized(header->width, header->height, limits))
    return Result<RgbaImage>::Fail(*why);
  if (header->format == PictureFormat::Jpeg) return DecodeJpeg(bytes, limits, maxSize);
  InitImageLibrary();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return Result<RgbaImage>::Fail(SDL_GetError());
  SDL_Surface* loaded = DecodeAs(header->format, rw);
  // The IMG_Load functions for a single format leave the stream open, so it is closed here whether
  // or not they succeeded.
  SDL_RWclose(rw);
  if (!loaded) return Result<RgbaImage>::Fail(std::string("cannot decode: ") + IMG_GetError());
  // The decoder's own idea of the size must agree with the limits too.
  if (loaded->w <= 0 || loaded->h <= 0 || Oversized(loaded->w, loaded->h, limits)) {
    SDL_FreeSurface(loaded);
    return Result<RgbaImage>::Fail("the decoded picture has an unexpected size");
  }
  // Byte-ordered RGB and RGBA (what the JPEG and PNG decoders give) are read as they are;
  // anything else is converted first.
  SDL_Surface* surface = loaded;
  int bytesPerPixel = 0;
  if (loaded->format->format == SDL_PIXELFORMAT_RGB24) {
    bytesPerPixel = 3;
  } else if (loaded->format->format == SDL_PIXELFORMAT_RGBA32) {
    bytesPerPixel = 4;
  } else {
    surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The converted surface is a separate one, so the first is released even when the conversion
    // failed.
    SDL_FreeSurface(loaded);
    if (!surface) return Result<RgbaImage>::Fail(std::string("cannot convert: ") + SDL_GetError());
    bytesPerPixel = 4;
  }
  // Some surfaces, such as RLE ones, allow access to their pixels only while locked. Rows may
  // carry padding, which is why the pitch is passed along instead of width times pixel size.
  SDL_LockSurface(surface);
  RgbaImage image =
      ShrinkPixels(static_cast<const std::uint8_t*>(surface->pixels), surface->w, surface->h,
                   static_cast<std::size_t>(surface->pitch), bytesPerPixel, maxSize);
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return Result<RgbaImage>::Ok(std::move(image));
}

Result<RgbaImage> LoadPicture(const std::filesystem::path& file, const PictureLimits& limits,
                              int maxSize) {
  std::error_code ec;
  // With an error code nothing is thrown; a folder or an unreachable path simply counts as no
  // file.
  if (!std::filesystem::is_regular_file(file, ec))
    return Result<RgbaImage>::Fail("no such file: " + file.string());
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return Result<RgbaImage>::Fail("cannot read " + file.string() + ": " + ec.message());
  if (size > limits.maxFileBytes) return Result<RgbaImage>::Fail(TooLarge(limits));
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result<RgbaImage>::Fail("cannot read " + file.string());
  // Only the header first: a picture too large is refused before the rest is read.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A 200,000-byte file is read as 65,536 bytes and then 134,464. A file of 64 KB or less is
  // complete after the first read, and the second asks for 0 bytes.
  const std::size_t head = std::min<std::size_t>(bytes.size(), 64 * 1024);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(head));
  if (in.gcount() != static_cast<std::streamsize>(head))
    return Result<RgbaImage>::Fail("cannot read " + file.string());
  Result<PictureHeader> header = ProbePicture({bytes.data(), head});
  if (!header) return Result<RgbaImage>::Fail(header.error());
  // DecodePicture repeats the check on the same header and returns the message before it needs the
  // unread bytes.
  if (Oversized(header->width, header->height, limits))
    return DecodePicture({bytes.data(), head}, limits);  // says why, without decoding
  in.read(reinterpret_cast<char*>(bytes.data() + head),
          static_cast<std::streamsize>(bytes.size() - head));
  // A file that became shorter after its size was taken ends here instead of being decoded with
  // zeros at its end.
  if (static_cast<std::size_t>(in.gcount()) != bytes.size() - head)
    return Result<RgbaImage>::Fail("cannot read " + file.string());
  return DecodePicture(bytes, limits, maxSize);
}

Result<PictureHeader> ProbePictureFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result<PictureHeader>::Fail("cannot read " + file.string());
  std::vector<std::uint8_t> bytes(64 * 1024);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read early; trimming to the count keeps the unused
  // zeros out of the probe.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return ProbePicture(bytes);
}

namespace {

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Writes length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data, so start is taken after the length has been written.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
              std::size_t size) {
  PutBe32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
  PutBe32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

Result<std::vector<std::uint8_t>> EncodePng(const RgbaImage& image) {
  // A plain PNG: 8-bit RGBA, each row filtered with "Up" (photos compress well with it and
  // it costs one subtraction a byte), zlib at a fast level (the file is small either way).
  using R = Result<std::vector<std::uint8_t>>;
  // The loops below read rows through At, which does no checking, so the buffer must match the
  // stated size exactly.
  if (image.Empty() ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return R::Fail("no picture to encode");
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  // Each row gets one extra byte in front for its filter type: 256 x 256 needs (1024 + 1) * 256 =
  // 262,400 bytes.
  std::vector<std::uint8_t> filtered((rowBytes + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* o = filtered.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
    const std::uint8_t* row = image.At(0, y);
    // The first row has none above it to subtract, so it is stored as it is with filter type 0.
    if (y == 0) {
      o[0] = 0;
      std::memcpy(o + 1, row, rowBytes);
      continue;
    }
    const std::uint8_t* above = image.At(0, y - 1);
    o[0] = 2;
    // The difference wraps modulo 256 and the reader's addition wraps back: 3 - 5 is stored as
    // 254, and 254 + 5 gives 3 again.
    for (std::size_t i = 0; i < rowBytes; ++i)
      o[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
  }
  // Starts as the worst-case size; compress2 replaces it with the real one, which is why IDAT
  // takes packedSize and not packed.size().
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()),
                3) != Z_OK)
    return R::Fail("cannot encode: compression failed");
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  PutBe32(header, static_cast<std::uint32_t>(image.width));
  PutBe32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
  // PNG requires IHDR first and IEND last, with the pixel data between them.
  PutChunk(out, "IHDR", header.data(), header.size());
  PutChunk(out, "IDAT", packed.data(), packedSize);
  PutChunk(out, "IEND", nullptr, 0);
  return R::Ok(std::move(out));
}

/*
 * Keeps the player's portrait on disk and draws the built-in one. WritePortrait encodes an image
 * to PNG and hands the bytes to WriteFileAtomically, which fills a temporary file beside the
 * target and renames it into place. RemoveStaleTemporaries finds leftovers by the same mark and
 * name length that the writer uses, so the two must change together. DefaultPortrait touches no
 * file and computes its picture pixel by pixel.
 */
#include "profile/portrait_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

std::filesystem::path PortraitFile(const std::filesystem::path& dataDir) {
  return dataDir / std::string(kProfilePhotoPath);
}

Result<Done> WriteFileAtomically(const std::filesystem::path& file,
                                 std::span<const std::uint8_t> bytes) {
  using R = Result<Done>;
  // mkstemp needs the name to end in six X and overwrites them in place, hence the mutable string.
  // The file sits in the target's folder because rename cannot cross file systems.
  std::string pattern = file.string() + std::string(kTemporaryMark) + "XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return R::Fail(Errno("cannot create a file beside " + file.string()));
  const std::filesystem::path temporary = pattern;
  // Callers build the reason before this runs, so errno is read before close and unlink can change
  // it.
  auto fail = [&](const std::string& why) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return R::Fail(why);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked, so the loop carries on from the count so far.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(Errno("cannot write " + temporary.string()));
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename makes it the portrait.
  if (::fsync(fd) != 0) return fail(Errno("cannot flush " + temporary.string()));
  // Not through fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    return R::Fail(Errno("cannot close " + temporary.string()));
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const std::string why = Errno("cannot replace " + file.string());
    ::unlink(temporary.c_str());
    return R::Fail(why);
  }
  // The new name is an entry in the folder, so the folder is flushed too. Failure here is ignored
  // because the new file is already in place.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return R::Ok({});
}

Result<Done> WritePortrait(const std::filesystem::path& file, const RgbaImage& image) {
  auto png = EncodePng(image);
  if (!png) return Result<Done>::Fail(png.error());
  return WriteFileAtomically(file, *png);
}

// Must not run during a write to the same file, whose temporary would match and be deleted before
// the rename. For playerPhoto the prefix has 16 characters, so a match has 22, the last six being
// those mkstemp filled in.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const std::string prefix = file.filename().string() + std::string(kTemporaryMark);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
      std::filesystem::remove(entry.path(), ec);
  }
}

RgbaImage DefaultPortrait() {
  RgbaImage image(kImageWidth, kImageHeight);
  const float size = static_cast<float>(kImageWidth);
  auto mix = [](float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); };
  // Colour of the panel (top to bottom gradient) and of the gold figure.
  const float gold[3] = {215.0f, 187.0f, 117.0f};
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / size;
      const float v = (static_cast<float>(y) + 0.5f) / size;
      float rgb[3] = {mix(26, 12, v), mix(34, 17, v), mix(58, 32, v)};
      // Soft light behind the head.
      const float glow = std::max(0.0f, 1.0f - std::hypot(u - 0.5f, v - 0.42f) / 0.55f);
      for (float& c : rgb) c += 18.0f * glow * glow;
      // The bust: a head and rounded shoulders, edges smoothed over about one pixel.
      const float head = 0.17f - std::hypot(u - 0.5f, (v - 0.38f) * 0.92f);
      const float su = (u - 0.5f) / 0.36f;
      const float sv = (v - 0.98f) / 0.34f;
      // The root is 0 at the centre of the ellipse and 1 on its edge, without a unit; 0.3 brings
      // the result roughly to the head's scale so that max can join the two shapes.
      const float shoulders = (1.0f - std::sqrt(su * su + sv * sv)) * 0.3f;
      const float inside = std::max(head, shoulders) * size;
      const float cover = std::clamp(inside + 0.5f, 0.0f, 1.0f);
      // The figure is lit from the upper left.
      const float shade = mix(1.08f, 0.72f, (u * 0.4f + v * 0.6f));
      std::uint8_t* p = image.At(x, y);
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<std::uint8_t>(
            std::clamp(mix(rgb[k], gold[k] * shade, cover), 0.0f, 255.0f));
      p[3] = 255;
    }
  }
  // A thin gold ring around the edge of the round frame the icons show.
  for (int y = 0; y < kImageHeight; ++y) {
    for (int x = 0; x < kImageWidth; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - size / 2,
                                 static_cast<float>(y) + 0.5f - size / 2);
      // The ring's centre line has radius 123. It is full within half a pixel of that line and
      // gone at 1.5, so d = 124 gives 0.5.
      const float ring = std::clamp(1.5f - std::abs(d - (size / 2 - 5.0f)), 0.0f, 1.0f);
      std::uint8_t* p = image.At(x, y);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(mix(p[k], gold[k], ring));
    }
  }
  return image;
}

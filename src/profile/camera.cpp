/*
 * Finds webcams through V4L2 and delivers their pictures as RGBA images. The provider probes
 * device nodes, then tries to open each capture device in turn; a successful open negotiates RGB24
 * through libv4l2 and yields a camera that owns the descriptor. The caller then polls that camera,
 * which reads without blocking and converts complete frames. Browser builds keep just the pixel
 * conversion.
 */
#include "profile/camera.h"

#include <cerrno>
#include <cstring>
#include <system_error>

// The browser reaches the webcam through the page (webcam_web.cpp).
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Bounds the driver's reported size. Even 16384 x 16384 at 3 bytes a pixel is 805306368 bytes,
// which still fits in 32 bits.
constexpr int kMaxFrameSide = 16384;

// Repeats a call that a signal interrupted; any other failure returns with errno set for the
// caller.
int Ioctl(int fd, unsigned long request, void* arg) {
  int rc;
  do {
    rc = v4l2_ioctl(fd, request, arg);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

// Whether the device (opened plainly, without libv4l) captures video.
bool IsCaptureDevice(const std::filesystem::path& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability cap{};
  bool capture = false;
  if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
    // When the flag is set, device_caps describes this very node, while capabilities covers the
    // whole device. Without the distinction, a webcam's metadata node could pass for a video
    // source.
    const std::uint32_t caps =
        (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    capture = (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
  }
  ::close(fd);
  return capture;
}

class V4l2Camera final : public ICamera {
 public:
  // Takes over the descriptor and reserves room for one whole frame.
  V4l2Camera(int fd, std::string name, v4l2_pix_format format)
      : _fd(fd), _name(std::move(name)), _format(format), _buffer(format.sizeimage) {}
  ~V4l2Camera() override { v4l2_close(_fd); }

  std::optional<RgbaImage> PollFrame() override {
    std::optional<RgbaImage> newest;
    // Drain what is waiting so the preview shows the latest frame, not a backlog.
    for (int i = 0; i < 4; ++i) {
      // The descriptor is non-blocking, so a read with nothing waiting fails at once and ends the
      // loop. Other errors end it the same way, and the caller gets no frame.
      const ssize_t n = v4l2_read(_fd, _buffer.data(), _buffer.size());
      if (n <= 0) break;
      // A reported line length of 0 is taken as tightly packed: 640 pixels make 1920 bytes.
      const std::size_t stride =
          _format.bytesperline ? _format.bytesperline : static_cast<std::size_t>(_format.width) * 3;
      if (static_cast<std::size_t>(n) < stride * _format.height) continue;  // a torn frame
      newest = RgbToRgba(_buffer.data(), static_cast<int>(_format.width),
                         static_cast<int>(_format.height), stride);
    }
    return newest;
  }
  std::string Name() const override { return _name; }

 private:
  int _fd;
  std::string _name;
  v4l2_pix_format _format;
  std::vector<std::uint8_t> _buffer;
};

}  // namespace
#endif  // __EMSCRIPTEN__

// `stride` is the distance between row starts and may exceed width * 3. With 640 pixels and a
// stride of 2048, the last 128 bytes of each row are skipped. Alpha is set to opaque.
RgbaImage RgbToRgba(const std::uint8_t* rgb, int width, int height, std::size_t stride) {
  RgbaImage out(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgb + static_cast<std::size_t>(y) * stride;
    std::uint8_t* o = out.At(0, y);
    for (int x = 0; x < width; ++x) {
      o[0] = row[0];
      o[1] = row[1];
      o[2] = row[2];
      o[3] = 255;
      row += 3;
      o += 4;
    }
  }
  return out;
}

#ifndef __EMSCRIPTEN__
Result<std::unique_ptr<ICamera>> OpenV4l2Camera(const std::filesystem::path& device, int width,
                                                int height) {
  using R = Result<std::unique_ptr<ICamera>>;
  const int fd = v4l2_open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return R::Fail("cannot open " + device.string() + ": " + std::strerror(errno));
  // Closes the descriptor on each failure after the open. The message is built before the call, so
  // closing cannot disturb the errno it quotes.
  auto fail = [fd](std::string why) {
    v4l2_close(fd);
    return R::Fail(std::move(why));
  };
  v4l2_capability cap{};
  if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0)
    return fail(device.string() + " is not a video device");
  const std::uint32_t caps =
      (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) return fail(device.string() + " does not capture video");
  // Streaming alone is enough, because libv4l2 can emulate read() on top of it.
  if (!(caps & (V4L2_CAP_READWRITE | V4L2_CAP_STREAMING)))
    return fail(device.string() + " offers no way to read frames");

  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = static_cast<std::uint32_t>(width);
  format.fmt.pix.height = static_cast<std::uint32_t>(height);
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  format.fmt.pix.field = V4L2_FIELD_ANY;
  // The driver may change the requested values and writes back what it chose, so the code below
  // uses the returned size, not the arguments.
  if (Ioctl(fd, VIDIOC_S_FMT, &format) != 0)
    return fail(std::string("cannot set the capture format: ") + std::strerror(errno));
  const v4l2_pix_format& pix = format.fmt.pix;
  if (pix.pixelformat != V4L2_PIX_FMT_RGB24 || pix.width == 0 || pix.height == 0 ||
      pix.width > kMaxFrameSide || pix.height > kMaxFrameSide)
    return fail("the camera offers no usable picture format");
  // PollFrame drops reads shorter than stride times height, so a smaller buffer could never yield
  // a picture. At 640 x 480 packed, that is 921600 bytes.
  if (pix.sizeimage < pix.height * (pix.bytesperline ? pix.bytesperline : pix.width * 3))
    return fail("the camera reports an inconsistent frame size");
  // The length is bounded by the field's size in case the name fills it without a terminator.
  std::string name(reinterpret_cast<const char*>(cap.card),
                   strnlen(reinterpret_cast<const char*>(cap.card), sizeof(cap.card)));
  return R::Ok(std::make_unique<V4l2Camera>(fd, name, pix));
}

V4l2CameraProvider::V4l2CameraProvider(std::filesystem::path device, std::filesystem::path folder)
    : _device(std::move(device)), _folder(std::move(folder)) {}

// A configured device replaces the scan entirely; otherwise video0 to video63 are probed in number
// order, and gaps are skipped.
std::vector<std::filesystem::path> V4l2CameraProvider::CaptureDevices() const {
  std::vector<std::filesystem::path> out;
  if (!_device.empty()) {
    if (IsCaptureDevice(_device)) out.push_back(_device);
    return out;
  }
  for (int i = 0; i < 64; ++i) {
    const std::filesystem::path device = _folder / ("video" + std::to_string(i));
    std::error_code ec;
    if (std::filesystem::exists(device, ec) && IsCaptureDevice(device)) out.push_back(device);
  }
  return out;
}

// Probes the nodes afresh on each call. A true result does not promise that Open succeeds, since
// no format is negotiated here.
bool V4l2CameraProvider::HasCamera() {
  return !CaptureDevices().empty();
}

// Returns the first camera that opens. If none does, the reasons are joined with "; ", and an
// empty list of devices gives the general message instead.
Result<std::unique_ptr<ICamera>> V4l2CameraProvider::Open() {
  std::string errors;
  for (const auto& device : CaptureDevices()) {
    auto camera = OpenV4l2Camera(device);
    if (camera) return camera;
    errors += (errors.empty() ? "" : "; ") + camera.error();
  }
  return Result<std::unique_ptr<ICamera>>::Fail(errors.empty() ? "no camera was found" : errors);
}
#endif  // __EMSCRIPTEN__

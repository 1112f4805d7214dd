// The webcam of the browser build: getUserMedia into a video element the page keeps, each
// frame read back through a canvas. The browser asks the player for the camera the first time.
#include <emscripten.h>

#include "profile/camera.h"

namespace {

// Bounds the frame's area rather than each side: 1920 * 1920 * 4 gives 14,745,600 bytes, so a 2560
// x 1440 frame just fits, while web_camera_frame returns 0 for anything larger.
constexpr int kMaxSide = 1920;

// clang-format off
EM_JS(int, web_camera_available, (), {
  return (navigator.mediaDevices && navigator.mediaDevices.getUserMedia) ? 1 : 0;
});

// Returns before the camera is ready, because the promise settles later on the browser's event
// loop. Until then, and after a refusal, web_camera_frame finds no decoded picture and returns 0.
// An existing element makes a second call a no-op.
EM_JS(void, web_camera_start, (), {
  if (Module.velmoraVideo) return;
  const video = document.createElement("video");
  video.muted = true;
  video.playsInline = true;
  Module.velmoraVideo = video;
  Module.velmoraVideoError = "";
  navigator.mediaDevices.getUserMedia({video: {width: 640, height: 480}, audio: false})
    .then(function(stream) { video.srcObject = stream; return video.play(); })
    .catch(function(e) { Module.velmoraVideoError = String(e); console.error("camera: " + e); });
});

// Stopping the tracks ends the capture; dropping the element alone would not do so at once.
// Deleting the property lets the next web_camera_start build a new element, while the canvas stays
// for reuse.
EM_JS(void, web_camera_stop, (), {
  const video = Module.velmoraVideo;
  if (!video) return;
  if (video.srcObject) video.srcObject.getTracks().forEach(function(t) { t.stop(); });
  delete Module.velmoraVideo;
});

// 1 when a frame of width x height was written to `out` (RGBA, `capacity` bytes at most).
EM_JS(int, web_camera_frame, (uint8_t* out, int capacity, int* width, int* height), {
  const video = Module.velmoraVideo;
  if (!video || video.readyState < 2 || !video.videoWidth) return 0;
  const w = video.videoWidth, h = video.videoHeight;
  if (w * h * 4 > capacity) return 0;
  const canvas = Module.velmoraVideoCanvas || (Module.velmoraVideoCanvas = document.createElement("canvas"));
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext("2d", {willReadFrequently: true});
  context.drawImage(video, 0, 0);
  HEAPU8.set(context.getImageData(0, 0, w, h).data, out);
  HEAP32[width >> 2] = w;
  HEAP32[height >> 2] = h;
  return 1;
});
// clang-format on

class BrowserCamera final : public ICamera {
 public:
  BrowserCamera() : _buffer(static_cast<std::size_t>(kMaxSide) * kMaxSide * 4) {
    web_camera_start();
  }
  ~BrowserCamera() override { web_camera_stop(); }

  std::optional<RgbaImage> PollFrame() override {
    int width = 0, height = 0;
    // An empty result means "no frame now", whether the stream is still starting, was refused or
    // is too large. The buffer's 14,745,600 bytes fit an int.
    if (!web_camera_frame(_buffer.data(), static_cast<int>(_buffer.size()), &width, &height))
      return std::nullopt;
    RgbaImage image(width, height);
    // The pixels lie packed from the start of the buffer, so only the part this frame fills is
    // copied.
    std::copy_n(_buffer.begin(), image.pixels.size(), image.pixels.begin());
    return image;
  }
  std::string Name() const override { return "browser camera"; }

 private:
  std::vector<std::uint8_t> _buffer;
};

}  // namespace

V4l2CameraProvider::V4l2CameraProvider(std::filesystem::path device, std::filesystem::path folder)
    : _device(std::move(device)), _folder(std::move(folder)) {}

std::vector<std::filesystem::path> V4l2CameraProvider::CaptureDevices() const {
  return {};
}

bool V4l2CameraProvider::HasCamera() {
  return web_camera_available() != 0;
}

// Success means only that the browser has the camera interface. The player may still refuse, which
// shows up later as PollFrame returning nothing.
Result<std::unique_ptr<ICamera>> V4l2CameraProvider::Open() {
  if (!HasCamera()) return Result<std::unique_ptr<ICamera>>::Fail("this browser offers no camera");
  return Result<std::unique_ptr<ICamera>>::Ok(std::make_unique<BrowserCamera>());
}

Result<std::unique_ptr<ICamera>> OpenV4l2Camera(const std::filesystem::path&, int, int) {
  return V4l2CameraProvider().Open();
}

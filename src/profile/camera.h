// The webcam behind a small interface: the photo scene shows its frames as a live preview and
// keeps one when the player presses capture. The real one speaks V4L2; tests use their own.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "profile/rgba_image.h"

class ICamera {
 public:
  virtual ~ICamera() = default;
  // The newest frame since the last call, or nullopt when none has arrived; never blocks.
  virtual std::optional<RgbaImage> PollFrame() = 0;
  // What the device calls itself.
  virtual std::string Name() const = 0;
};

class ICameraProvider {
 public:
  virtual ~ICameraProvider() = default;
  // Whether a capture device is present at all.
  virtual bool HasCamera() = 0;
  // Opens the first usable camera.
  virtual Result<std::unique_ptr<ICamera>> Open() = 0;
};

// Capture devices under /dev (video0 ... video63), or the one device given by path.
class V4l2CameraProvider final : public ICameraProvider {
 public:
  // `device` empty: scan /dev; otherwise only that device (a setting, or a test's loopback).
  explicit V4l2CameraProvider(std::filesystem::path device = {},
                              std::filesystem::path folder = "/dev");
  bool HasCamera() override;
  Result<std::unique_ptr<ICamera>> Open() override;
  // The device files that answer as video capture devices.
  std::vector<std::filesystem::path> CaptureDevices() const;

 private:
  std::filesystem::path _device;
  std::filesystem::path _folder;
};

// Opens one V4L2 device for capture in RGB (libv4l converts what the device sends).
Result<std::unique_ptr<ICamera>> OpenV4l2Camera(const std::filesystem::path& device,
                                                int width = 640, int height = 480);

// Converts a frame of packed RGB rows (`stride` bytes apart) into RGBA.
RgbaImage RgbToRgba(const std::uint8_t* rgb, int width, int height, std::size_t stride);

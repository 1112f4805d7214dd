// The photo scene: gets a picture from the camera (live preview, then capture) or from the
// file chooser, cuts it to the portrait's size, stores it and goes back to the board scene.
// Every way out returns to the board scene; a picture that cannot be used is explained with
// the "Load Image" alert and the old portrait is kept.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "profile/camera.h"
#include "profile/photo_loader.h"
#include "profile/picture_loader.h"

// What the chooser answers: an error text, or the picked files (none: cancelled).
struct PickResult {
  std::string error;
  std::vector<std::filesystem::path> items;
};

class IPhotoSceneHost {
 public:
  virtual ~IPhotoSceneHost() = default;
  virtual void ShowAlert(const std::string& title, const std::string& message) = 0;
  // Opens the file chooser; `done` runs once with the answer, on the main loop.
  virtual void OpenPicker(std::function<void(PickResult)> done) = 0;
  virtual void ReturnToBoardScene() = 0;
};

inline constexpr std::string_view kLoadImageTitle = "Load Image";
// The largest side of a picture before it is cut to the portrait.
inline constexpr int kPhotoMaxSize = 256;

class PhotoScene {
 public:
  enum class State { Idle, CameraPreview, Picking, Done };

  PhotoScene(std::filesystem::path portraitFile, IPhotoSceneHost& host, ICameraProvider* cameras,
             PictureLimits limits = {});

  // The scene is shown.
  void Enable();
  // The first update: starts the camera or the chooser.
  void Start(SourcePhoto source);
  // Each frame while the preview runs: takes the camera's newest frame.
  void Update();

  // The newest preview frame (null before the first one).
  const RgbaImage* Preview() const { return _preview ? &*_preview : nullptr; }
  int PreviewVersion() const { return _previewVersion; }
  const std::string& CameraName() const { return _cameraName; }
  // The capture button: keeps the newest frame as the portrait.
  void Capture();
  // The back button under the preview.
  void CancelCamera();

  // The chooser's answer (also what the script's "photo FILE" gives).
  void OnPicked(PickResult result);

  State GetState() const { return _state; }
  // Whether the last trip stored a new portrait.
  bool Saved() const { return _saved; }

  // Step 6 on one picture: crop, encode, write; alerts on failure. True when written.
  bool Save(const Result<RgbaImage>& picture);

 private:
  void Alert(const std::string& message);
  void Return();

  std::filesystem::path _portraitFile;
  IPhotoSceneHost& _host;
  ICameraProvider* _cameras;
  PictureLimits _limits;
  std::unique_ptr<ICamera> _camera;
  std::optional<RgbaImage> _preview;
  int _previewVersion = 0;
  std::string _cameraName;
  std::string _lastAlert;
  State _state = State::Idle;
  bool _saved = false;
};

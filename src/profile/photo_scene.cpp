/*
 * Runs one trip to fetch a portrait, as a small state machine. Start opens the camera or the file
 * chooser; Capture, CancelCamera or OnPicked then finishes the trip, and Return marks it done and
 * hands control back to the board scene. Pictures from both sources pass through Save, which
 * crops, writes and reports failures. The state check at the top of each handler makes late or
 * repeated events harmless to the trip.
 */
#include "profile/photo_scene.h"

#include <stdexcept>

#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"
#include "profile/portrait_file.h"

PhotoScene::PhotoScene(std::filesystem::path portraitFile, IPhotoSceneHost& host,
                       ICameraProvider* cameras, PictureLimits limits)
    : _portraitFile(std::move(portraitFile)), _host(host), _cameras(cameras), _limits(limits) {}

void PhotoScene::Enable() {
  spdlog::info(ChessExtensions::Color("OPEN CAMERA SCENE", LogColor::Red()));
}

void PhotoScene::Start(SourcePhoto source) {
  spdlog::info("Start take photo");
  // Clears the results of the previous trip. _previewVersion is left alone, so it keeps growing
  // and a new frame cannot repeat an old number.
  _saved = false;
  _lastAlert.clear();
  _preview.reset();
  if (source == SourcePhoto::Camera) {
    // A missing provider becomes a failed result, so it takes the same alert and return as a
    // camera that would not open.
    auto camera =
        _cameras ? _cameras->Open() : Result<std::unique_ptr<ICamera>>::Fail("no camera was found");
    spdlog::info("Permission result: {}", camera ? "Granted" : "Denied");
    if (!camera) {
      // Nothing to show: say why and go back.
      Alert("Error: " + camera.error());
      Return();
      return;
    }
    _camera = std::move(*camera);
    _cameraName = _camera->Name();
    _state = State::CameraPreview;
    return;
  }
  if (source == SourcePhoto::Gallery) {
    // The state must be set before the chooser opens, or an answer given straight away would be
    // dropped by OnPicked.
    _state = State::Picking;
    _host.OpenPicker([this](PickResult result) { OnPicked(std::move(result)); });
    return;
  }
  throw std::invalid_argument("PhotoScene: unknown SourcePhoto");
}

void PhotoScene::Update() {
  if (_state != State::CameraPreview || !_camera) return;
  if (auto frame = _camera->PollFrame()) {
    _preview = std::move(*frame);
    ++_previewVersion;
  }
}

void PhotoScene::Capture() {
  if (_state != State::CameraPreview) return;
  // Takes a frame that arrived since the last update, so the picture is as recent as possible.
  Update();
  spdlog::info("Image path: {}", _cameraName);
  if (!_preview) {
    // A camera that gave no picture must not leave the player stuck here.
    spdlog::warn("Couldn't load texture from {}", _cameraName);
    Alert("Error: the camera gave no picture");
  } else {
    Save(Result<RgbaImage>::Ok(ShrinkToMaxSize(*_preview, kPhotoMaxSize)));
  }
  _camera.reset();
  Return();
}

void PhotoScene::CancelCamera() {
  if (_state != State::CameraPreview) return;
  spdlog::info("Image path: none");
  _camera.reset();
  Return();
}

void PhotoScene::OnPicked(PickResult result) {
  if (_state != State::Picking) return;
  spdlog::info("Take Photo from gallery");
  // With neither an error nor items, the choice was cancelled: no alert, just the return.
  if (!result.error.empty()) {
    Alert("Error: " + result.error);
  } else if (!result.items.empty()) {
    // Several picks would each replace the last: only the last one is kept, written once.
    const std::filesystem::path& file = result.items.back();
    Save(LoadPicture(file, _limits, kPhotoMaxSize));
  }
  Return();
}

bool PhotoScene::Save(const Result<RgbaImage>& picture) {
  if (!picture) {
    Alert("Error: " + picture.error());
    return false;
  }
  if (picture->Empty()) {
    Alert("Null");
    return false;
  }
  // The crop fixes the stored size whatever the source, so even a small picture ends up at
  // kImageWidth by kImageHeight.
  RgbaImage portrait = ResampleAndCrop(*picture, kImageWidth, kImageHeight);
  spdlog::info("CROPED!!!");
  auto written = WritePortrait(_portraitFile, portrait);
  if (!written) {
    spdlog::error("The portrait could not be stored: {}", written.error());
    Alert("Error: " + written.error());
    return false;
  }
  // Set only after the write succeeded, so Saved() stays false on each failure path above.
  _saved = true;
  return true;
}

void PhotoScene::Alert(const std::string& message) {
  _lastAlert = std::string(kLoadImageTitle) + ": " + message;
  _host.ShowAlert(std::string(kLoadImageTitle), message);
}

void PhotoScene::Return() {
  // Done is set before the host is called, so a further button press or answer is ignored.
  _state = State::Done;
  _camera.reset();
  _host.ReturnToBoardScene();
}

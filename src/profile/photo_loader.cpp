/*
 * Turns the stored portrait into a shared sprite for the registered icons and guides the player to
 * a new one. SetPlayerIcons loads or accepts an image, falls back to the default and hands the
 * same sprite to the icons. ChooseVartiantPhoto leads to LoadFromGallery or TakePhoto, which ask
 * for permissions and end in LoadScene, an alert or, for some ShouldAsk answers, nothing.
 */
#include "profile/photo_loader.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include <spdlog/spdlog.h>

#include "profile/camera.h"
#include "profile/picture_loader.h"
#include "profile/portrait_file.h"

std::string_view PermissionStateName(PermissionState state) {
  switch (state) {
    case PermissionState::Denied:
      return "Denied";
    case PermissionState::Granted:
      return "Granted";
    case PermissionState::ShouldAsk:
      return "ShouldAsk";
  }
  return "Denied";
}

void Icon::SetIcon(std::shared_ptr<const Sprite> sprite) {
  // Checked before the member changes, so an icon keeps its former sprite when this throws.
  if (!sprite || !sprite->texture || sprite->texture->Empty())
    throw std::invalid_argument("Icon.SetIcon: the sprite is empty");
  _sprite = std::move(sprite);
  _preserveAspect = true;
  isInitialized = true;
}

PhotoLoader::PhotoLoader(std::filesystem::path portraitFile, IPhotoHost& host,
                         IPermissions& permissions, ICameraProvider* cameras)
    : _portraitFile(std::move(portraitFile)),
      _host(host),
      _permissions(permissions),
      _cameras(cameras) {}

void PhotoLoader::SetUserPhoto(std::optional<RgbaImage> texture) {
  // Icons hold their own reference to the old sprite, so it lives on until they are given another.
  _userSprite.reset();
  if (!texture || texture->Empty()) return;
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<const RgbaImage>(std::move(*texture));
  // Counts up from 1 and is not reset when the photo is removed, so a later sprite does not repeat
  // an earlier version.
  sprite->version = ++_version;
  _userSprite = std::move(sprite);
}

std::optional<RgbaImage> PhotoLoader::LoadPlayerIcon() {
  RemoveStaleTemporaries(_portraitFile);
  std::error_code ec;
  // A file system error counts as no portrait here, without a warning; a file that exists but
  // fails to load is logged below.
  if (!std::filesystem::exists(_portraitFile, ec)) return std::nullopt;
  auto image = LoadPicture(_portraitFile);
  if (!image) {
    spdlog::warn("The stored portrait cannot be read ({}); the default one is shown",
                 image.error());
    return std::nullopt;
  }
  return std::move(*image);
}

void PhotoLoader::SetPlayerIcons() {
  SetPlayerIcons(LoadPlayerIcon());
}

void PhotoLoader::SetPlayerIcons(std::optional<RgbaImage> texture) {
  // Decided before the default is put in place, since afterwards the two cases look alike.
  _isDefault = !texture || texture->Empty();
  if (_isDefault) texture = DefaultPortrait();
  SetUserPhoto(std::move(texture));
  for (Icon* icon : _icons) icon->SetIcon(_userSprite);
}

void PhotoLoader::AddIcon(Icon& icon) {
  _icons.push_back(&icon);
  // An icon added before the first SetPlayerIcons stays bare until that call reaches it through
  // the list.
  if (_userSprite) icon.SetIcon(_userSprite);
}

void PhotoLoader::ChooseVartiantPhoto() {
  // The answers capture this object, so it must outlive the popup.
  _host.AskQuestion("CHOOSE", "Choose source photo!",
                    {"UPLOAD IMAGE", [this] { LoadFromGallery(); }},
                    {"TAKE A PHOTO", [this] { TakePhoto(); }});
}

void PhotoLoader::LoadFromGallery() {
  spdlog::info("FROM GALLERY");
  const auto result = _permissions.Request({std::string(kStoragePermission)});
  // An empty reply counts as a refusal. ShouldAsk matches neither branch below, so the player
  // stays where they are.
  const PermissionState state = result.empty() ? PermissionState::Denied : result[0];
  if (state == PermissionState::Denied) {
    ShowPopupAccess(false, true);
  } else if (state == PermissionState::Granted) {
    LoadScene(SourcePhoto::Gallery);
  }
}

void PhotoLoader::TakePhoto() {
  const auto result =
      _permissions.Request({std::string(kCameraPermission), std::string(kStoragePermission)});
  // Answers are read by position, in the order of the names requested, and a missing one counts as
  // denied.
  const PermissionState camera = result.size() > 0 ? result[0] : PermissionState::Denied;
  const PermissionState storage = result.size() > 1 ? result[1] : PermissionState::Denied;
  spdlog::info("{}:{}\n{}: {}", kCameraPermission, PermissionStateName(camera), kStoragePermission,
               PermissionStateName(storage));
  if (camera == PermissionState::Denied) {
    ShowPopupAccess(true, storage == PermissionState::Denied);
  } else if (camera == PermissionState::Granted && storage == PermissionState::Granted) {
    // Granted is not enough on a desktop: there must be a camera to open.
    if (!_cameras || !_cameras->HasCamera()) {
      spdlog::info("No camera was found");
      _host.ShowAlert(std::string(kNoCameraTitle), std::string(kNoCameraMessage));
      return;
    }
    LoadScene(SourcePhoto::Camera);
  } else if (storage == PermissionState::Denied) {
    ShowPopupAccess(false, true);
  }
}

void PhotoLoader::VerifyPermissionCallback(std::string_view permissionWasGranted) {
  spdlog::info("Callback.permissionWasGranted = {}", permissionWasGranted);
  // Only the exact text "true" counts as consent; "True" takes the other branch.
  if (permissionWasGranted == "true") {
    LoadScene(SourcePhoto::Camera);
  } else {
    _permissions.RequestCameraAuthorization();
    ShowPopupAccess(true, false);
  }
}

void PhotoLoader::ShowPopupAccess(bool isCamera, bool isGallery) {
  if (isCamera && isGallery) {
    _host.ShowAlert("Camera and Media files access was denied.",
                    "Please check the permissions in settings on your device. ");
  } else if (isCamera) {
    _host.ShowAlert("Camera access was denied.",
                    "Please change camera access in settings on your device.");
  } else if (isGallery) {
    _host.ShowAlert("Access to Media files is required.",
                    "To save the photo in profile, please give an access to Media files in "
                    "settings on your device.");
  }
}

void PhotoLoader::LoadScene(SourcePhoto photo) {
  // The host has to note the current popup and screen while they are still shown, and
  // `sourcePhoto` is set before the switch so that the new scene can already read it.
  _host.StoreStartOptions();
  sourcePhoto = photo;
  _host.LoadPhotoScene(photo);
}

// The player's portrait in the board scene: shows it on every registered icon, offers the two
// sources (a picture file or the camera), checks what the platform allows and hands over to
// the photo scene. The screens and the scene flow are reached through IPhotoHost.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/rgba_image.h"

class ICameraProvider;

enum class SourcePhoto { Gallery = 0, Camera = 1 };

enum class PermissionState { Denied, Granted, ShouldAsk };
std::string_view PermissionStateName(PermissionState state);

inline constexpr std::string_view kStoragePermission = "android.permission.READ_EXTERNAL_STORAGE";
inline constexpr std::string_view kCameraPermission = "android.permission.CAMERA";

// The platform's runtime permissions.
class IPermissions {
 public:
  virtual ~IPermissions() = default;
  // One answer per name, in order.
  virtual std::vector<PermissionState> Request(const std::vector<std::string>& names) = 0;
  // Asks the platform to show its own camera authorisation.
  virtual void RequestCameraAuthorization() {}
};

// On the desktop every permission is granted.
class DesktopPermissions final : public IPermissions {
 public:
  std::vector<PermissionState> Request(const std::vector<std::string>& names) override {
    return std::vector<PermissionState>(names.size(), PermissionState::Granted);
  }
};

// A texture as the screens show it. `version` grows with every new portrait, so a screen
// knows when to upload it again.
struct Sprite {
  std::shared_ptr<const RgbaImage> texture;
  float pivotX = 0.5f;
  float pivotY = 0.5f;
  float pixelsPerUnit = 1.0f;
  int version = 0;
};

// An image widget that shows the portrait, keeping its aspect.
class Icon {
 public:
  // An empty sprite is an argument error (std::invalid_argument).
  void SetIcon(std::shared_ptr<const Sprite> sprite);
  const std::shared_ptr<const Sprite>& CurrentSprite() const { return _sprite; }
  bool PreserveAspect() const { return _preserveAspect; }
  bool isInitialized = false;

 private:
  std::shared_ptr<const Sprite> _sprite;
  bool _preserveAspect = false;
};

// What the loader asks of the screens and of the scene flow.
class IPhotoHost {
 public:
  struct Choice {
    std::string text;
    std::function<void()> action;
  };
  virtual ~IPhotoHost() = default;
  // The question popup with a title, a text and two answers.
  virtual void AskQuestion(const std::string& title, const std::string& text, Choice first,
                           Choice second) = 0;
  // An alert with a title and a message, over whatever is shown.
  virtual void ShowAlert(const std::string& title, const std::string& message) = 0;
  // Remembers the popup and the screen shown now, to reopen them after the photo scene.
  virtual void StoreStartOptions() = 0;
  // Leaves the board scene for the photo scene, which reads `source`.
  virtual void LoadPhotoScene(SourcePhoto source) = 0;
};

// The alert shown when the camera is wanted but the machine has none.
inline constexpr std::string_view kNoCameraTitle = "No camera was found.";
inline constexpr std::string_view kNoCameraMessage =
    "Please connect a camera to your computer and try again.";

class PhotoLoader {
 public:
  // `cameras` may be null: then the camera path always finds no camera.
  PhotoLoader(std::filesystem::path portraitFile, IPhotoHost& host, IPermissions& permissions,
              ICameraProvider* cameras);

  // The portrait as a sprite; the built-in default until the player provides one.
  const std::shared_ptr<const Sprite>& UserSprite() const { return _userSprite; }
  // Whether the sprite shows the built-in default.
  bool ShowsDefault() const { return _isDefault; }
  // Replaces the texture and makes a new sprite covering all of it (none: no sprite).
  void SetUserPhoto(std::optional<RgbaImage> texture);
  // The stored portrait decoded, or nullopt when there is none or it cannot be read.
  std::optional<RgbaImage> LoadPlayerIcon();
  void SetPlayerIcons();
  // Without a texture the built-in default is used; every registered icon gets the sprite.
  void SetPlayerIcons(std::optional<RgbaImage> texture);
  // The first update.
  void Start() { SetPlayerIcons(); }

  void AddIcon(Icon& icon);

  // The question popup: "UPLOAD IMAGE" or "TAKE A PHOTO".
  void ChooseVartiantPhoto();
  void LoadFromGallery();
  void TakePhoto();
  void VerifyPermissionCallback(std::string_view permissionWasGranted);
  void ShowPopupAccess(bool isCamera, bool isGallery);
  void LoadScene(SourcePhoto photo);

  // What the photo scene is to do; set by LoadScene.
  SourcePhoto sourcePhoto = SourcePhoto::Gallery;

 private:
  std::filesystem::path _portraitFile;
  IPhotoHost& _host;
  IPermissions& _permissions;
  ICameraProvider* _cameras;
  std::shared_ptr<const Sprite> _userSprite;
  std::vector<Icon*> _icons;
  int _version = 0;
  bool _isDefault = true;
};

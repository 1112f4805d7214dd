// The player's profile in the running game: the name and its fields, the portrait, the trip to
// the photo scene (scene 2) and back, and the alert popup that explains what went wrong. The
// composition root owns one; the screens and the script runner reach the profile through it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/ui_state_machine.h"
#include "profile/camera.h"
#include "profile/file_chooser.h"
#include "profile/name_controller.h"
#include "profile/photo_loader.h"
#include "profile/photo_scene.h"

class PrefsStore;

// Scene indices of the game.
enum class GameScene { Loading = 0, Board = 1, Photo = 2 };

// One message of the game's alert popup.
struct AlertMessage {
  std::string title;
  std::string message;
};

// The question popup's request as the profile makes it (title, text, two answers).
struct ProfileQuestion {
  std::string title;
  std::string text;
  std::vector<IPhotoHost::Choice> answers;
};

// The game around the profile: its question and alert popups, and the menu controller that
// keeps the popup and screen to come back to from the photo scene.
class IProfileHost {
 public:
  virtual ~IProfileHost() = default;
  virtual void AskProfileQuestion(const ProfileQuestion& question) = 0;
  virtual void ShowProfileAlert(const AlertMessage& alert) = 0;
  virtual void StoreStartOptions(PopupType popup, UIViewState state) = 0;
  virtual void ClearStartOptions() = 0;
};

struct PlayerProfileOptions {
  // The game around the profile (outlives it); null: questions stay in Question() and alerts
  // in Alert() for the caller to read.
  IProfileHost* host = nullptr;
  // The folder of the portrait file; empty: the default data folder.
  std::filesystem::path dataDir;
  // The camera provider; null: V4L2 devices of this machine (VELMORA_CAMERA names one).
  std::unique_ptr<ICameraProvider> cameras;
  // The permissions; null: the desktop's (all granted).
  std::unique_ptr<IPermissions> permissions;
};

class PlayerProfile final : public IPhotoHost, public IPhotoSceneHost {
 public:
  PlayerProfile(PrefsStore& prefs, IStateMachine<IView, UIViewState>& views,
                IStateMachine<IPopup, PopupType>& popups, PlayerProfileOptions options = {});
  PlayerProfile(const PlayerProfile&) = delete;
  PlayerProfile& operator=(const PlayerProfile&) = delete;

  NameController& Names() { return _names; }
  PhotoLoader& Photos() { return _photos; }
  PhotoScene& Scene() { return _scene; }
  FileChooser& Chooser() { return _chooser; }
  GameScene ActiveScene() const { return _activeScene; }

  // [Name fields] The login popup's name field; fields are found by their widget id.
  TextField& LoginNameField() { return _loginName; }
  TextField* FindField(std::string_view id);
  // Enters a field, types `text` character by character through its filter (the first
  // accepted one replaces what the field showed), then leaves it; returns how many characters
  // were accepted.
  int TypeInto(TextField& field, std::string_view utf8);

  // [Login popup] The popup's buttons.
  void Play();

  // [Question and alert] What the popups show.
  const std::optional<ProfileQuestion>& Question() const { return _question; }
  const std::optional<AlertMessage>& Alert() const { return _alert; }
  // Every alert shown, oldest first (the script's replies and tests read them).
  const std::vector<AlertMessage>& AlertHistory() const { return _alertHistory; }

  // [Photo scene] The chooser's answer while it is open (the screen or the script gives it).
  bool PickerOpen() const { return static_cast<bool>(_pickerDone); }
  void AnswerPicker(PickResult result);
  // Once a frame: the camera's preview, the chooser's thumbnails.
  void Update();

  // The popup and screen the player left for the photo scene.
  PopupType StartOptionPopup = PopupType::None;
  UIViewState StartOptionState = UIViewState::Menu;

  // [IPhotoHost, IPhotoSceneHost]
  void AskQuestion(const std::string& title, const std::string& text, Choice first,
                   Choice second) override;
  void ShowAlert(const std::string& title, const std::string& message) override;
  void StoreStartOptions() override;
  void LoadPhotoScene(SourcePhoto source) override;
  void OpenPicker(std::function<void(PickResult)> done) override;
  void ReturnToBoardScene() override;

  // What `print profile` prints: name, FirstOpen, portrait size or "default", tab-separated.
  std::string Summary();

 private:
  PrefsStore& _prefs;
  IStateMachine<IView, UIViewState>& _views;
  IStateMachine<IPopup, PopupType>& _popups;
  IProfileHost* _host;
  std::filesystem::path _dataDir;
  std::unique_ptr<ICameraProvider> _cameras;
  std::unique_ptr<IPermissions> _permissions;
  NameController _names;
  PhotoLoader _photos;
  PhotoScene _scene;
  FileChooser _chooser;
  TextField _loginName;
  SetName _loginShowsName;
  ClearPlaceholder _loginClearsPlaceholder;
  std::vector<platform::Disposable> _subscriptions;
  std::optional<ProfileQuestion> _question;
  std::optional<AlertMessage> _alert;
  std::vector<AlertMessage> _alertHistory;
  std::function<void(PickResult)> _pickerDone;
  GameScene _activeScene = GameScene::Board;
};

// The widget id of the login popup's name field.
inline constexpr std::string_view kLoginNameFieldId = "Login/_inputName";

/*
 * Holds the player's name and portrait and moves between the board scene and the photo scene.
 * Typed text is stored when the login field ends its edit. For a portrait, the current screen and
 * popup are noted, the photo scene takes over the popups, and returning fires the noted pair
 * again. Questions and alerts go to a host when one is given, and picker answers come back through
 * a stored callback.
 */
#include "app/player_profile.h"

#include <cstdlib>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/paths.h"
#include "platform/prefs.h"
#include "profile/name_filter.h"
#include "profile/portrait_file.h"

namespace {

// An unset or empty VELMORA_CAMERA gives the provider an empty path.
std::unique_ptr<ICameraProvider> DefaultCameras() {
  const char* device = std::getenv("VELMORA_CAMERA");
  return std::make_unique<V4l2CameraProvider>(device && *device ? std::filesystem::path(device)
                                                                : std::filesystem::path());
}

}  // namespace

// Members are initialised in the order the class declares them, so the cameras, permissions, names
// and login field must be declared before the members here that receive them. The photo members
// get a raw camera pointer, which _cameras must outlive.
PlayerProfile::PlayerProfile(PrefsStore& prefs, IStateMachine<IView, UIViewState>& views,
                             IStateMachine<IPopup, PopupType>& popups, PlayerProfileOptions options)
    : _prefs(prefs),
      _views(views),
      _popups(popups),
      _host(options.host),
      _dataDir(options.dataDir.empty() ? DefaultDataDir() : options.dataDir),
      _cameras(options.cameras ? std::move(options.cameras) : DefaultCameras()),
      _permissions(options.permissions ? std::move(options.permissions)
                                       : std::make_unique<DesktopPermissions>()),
      _names(prefs),
      _photos(PortraitFile(_dataDir), *this, *_permissions, _cameras.get()),
      _scene(PortraitFile(_dataDir), *this, _cameras.get()),
      _loginShowsName(_names, _loginName),
      _loginClearsPlaceholder(_loginName) {
  _loginName.SetValidator(ValidateInput);
  // Leaving the field (Enter, focus elsewhere, play) stores what was typed.
  _subscriptions.push_back(_loginName.EndEditEvent.Subscribe(
      [this](const std::string& text) { _names.InputNameHandler(text); }));
  _photos.Start();
}

TextField* PlayerProfile::FindField(std::string_view id) {
  if (id == kLoginNameFieldId) return &_loginName;
  return nullptr;
}

// Counts accepted characters, not bytes: an accepted "é" is two bytes but adds 1. Refused
// characters are skipped and the rest still typed. Ending the edit stores the name.
int PlayerProfile::TypeInto(TextField& field, std::string_view utf8) {
  field.Focus();
  int accepted = 0;
  for (char32_t ch : DecodeUtf8(utf8)) accepted += field.Type(ch) ? 1 : 0;
  field.EndEdit();
  return accepted;
}

void PlayerProfile::Play() {
  // Ends the edit first, so a name still being typed is stored before the popup closes.
  _loginName.EndEdit();
  _names.SetFirstOpen();
  _popups.Fire(PopupType::None);
}

void PlayerProfile::AskQuestion(const std::string& title, const std::string& text, Choice first,
                                Choice second) {
  ProfileQuestion q{title, text, {std::move(first), std::move(second)}};
  // With a host the question is handed over and _question stays as it was.
  if (_host) {
    _host->AskProfileQuestion(q);
    return;
  }
  _question = std::move(q);
}

void PlayerProfile::ShowAlert(const std::string& title, const std::string& message) {
  spdlog::info("Alert: {} / {}", title, message);
  _alert = AlertMessage{title, message};
  _alertHistory.push_back(*_alert);
  if (_host) _host->ShowProfileAlert(*_alert);
}

// Must run before LoadPhotoScene closes the popup, or the return would restore None instead of the
// popup the player left. With no current popup or view, None and Menu are noted.
void PlayerProfile::StoreStartOptions() {
  IPopup* popup = _popups.CurrentState();
  IView* view = _views.CurrentState();
  StartOptionPopup = popup ? popup->Type() : PopupType::None;
  StartOptionState = view ? view->Type() : UIViewState::Menu;
  if (_host) _host->StoreStartOptions(StartOptionPopup, StartOptionState);
}

void PlayerProfile::LoadPhotoScene(SourcePhoto source) {
  // The photo scene stands in for the board scene's popups until it returns.
  _activeScene = GameScene::Photo;
  _popups.Fire(PopupType::None);
  _scene.Enable();
  _scene.Start(source);
  // Start may already have left the photo scene or reached another state, so both are checked
  // again; otherwise this popup would replace the one just shown.
  if (_activeScene == GameScene::Photo && _scene.GetState() == PhotoScene::State::CameraPreview)
    _popups.Fire(PopupType::PhotoScene);
}

// Holds one callback at a time: opening again before an answer drops the earlier one uncalled.
void PlayerProfile::OpenPicker(std::function<void(PickResult)> done) {
  _pickerDone = std::move(done);
  _popups.Fire(PopupType::FileChooser);
  // The Pictures folder is opened when the chooser has none yet, so a later visit keeps its
  // folder. A failure is logged and the popup stays up.
  if (_chooser.Folder().empty()) {
    if (auto opened = _chooser.Open(FileChooser::PicturesFolder()); !opened)
      spdlog::warn("The chooser cannot open the Pictures folder: {}", opened.error());
  }
}

void PlayerProfile::AnswerPicker(PickResult result) {
  if (!_pickerDone) return;
  // Moved out and cleared before the call, so the callback can open the picker again without its
  // new callback being wiped. A second answer finds none and does nothing.
  auto done = std::move(_pickerDone);
  _pickerDone = nullptr;
  done(std::move(result));
}

void PlayerProfile::Update() {
  if (_activeScene != GameScene::Photo) return;
  _scene.Update();
  if (PickerOpen()) _chooser.PollThumbnails();
}

void PlayerProfile::ReturnToBoardScene() {
  // Dropped so that a late picker answer cannot act on a scene that has been left.
  _pickerDone = nullptr;
  _activeScene = GameScene::Board;
  // The board scene comes back as it was left: the same screen and popup, the portrait read
  // again from its file.
  _photos.SetPlayerIcons();
  _views.Fire(StartOptionState);
  _popups.Fire(StartOptionPopup);
  if (_host) _host->ClearStartOptions();
}

// Gives name, first-open value and portrait, separated by tabs. For the name Ann with the key
// unset and no file, the last two are 0 and "default". A failed existence check also reads as
// "default", while a file whose header cannot be read gives "unreadable".
std::string PlayerProfile::Summary() {
  std::string portrait = "default";
  const auto file = PortraitFile(_dataDir);
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    auto header = ProbePictureFile(file);
    portrait = header ? fmt::format("{}x{}", header->width, header->height) : "unreadable";
  }
  return fmt::format("{}\t{}\t{}", _names.Name(), _prefs.GetInt(kFirstOpenKey, 0), portrait);
}

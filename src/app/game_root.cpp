/*
 * Builds the game's objects in one long constructor, ties together those that need each other, and
 * works out where squares and pieces lie on the screen. Callbacks on the frame loop are kept in
 * _subscriptions, so the destructor can cut them off before it takes objects apart. Surroundings
 * is the way back: the menu, records, board and profile call it through narrow interfaces, and it
 * passes the call to the member concerned. _uiServices is filled in step by step as objects come
 * into being, so the order of the constructor's statements matters.
 */
#include "app/game_root.h"

#include <ctime>

#include <imgui.h>
#include <spdlog/spdlog.h>

#include "app/keyboard_play.h"
#include "app/library_recorder.h"
#include "app/play_actions.h"
#include "app/ui/popups/about_view.h"
#include "app/ui/popups/login_view.h"
#include "app/ui/popups/statistic_view.h"
#include "app/ui/screens/customize_view.h"
#include "app/ui/screens/gameplay_view.h"
#include "app/ui/screens/new_game_view.h"
#include "app/ui/screens/pause_view.h"
#include "app/ui/warning.h"
#include "opponents/statistic_data.h"
#include "platform/chess_utils_prefs.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/physics.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "session/player_toggles.h"
#include "session/uci_provider.h"

namespace {

// Runs in the constructor's initializer list: the music manager takes a reference to the result,
// so the mixer has to exist first, which the order of the members in the class ensures.
std::unique_ptr<platform::IAudioMixer> OpenMixer(const GameRootOptions& options) {
  if (options.audioDevice) return platform::OpenAudioDevice();
  return std::make_unique<platform::NullAudioMixer>();
}

// A folder named in the options wins, then the asset search. When the search finds nothing, the
// relative path "audio" is used, so a missing folder still yields a path and not an error.
std::filesystem::path AudioDir(const GameRootOptions& options) {
  if (!options.audioDir.empty()) return options.audioDir;
  return FindAsset("audio").value_or("audio");
}

}  // namespace

// The surroundings of the menu and the records in this game: the sound manager, the rate
// prompt, the screens, the scene as the window gives it to the screens (headless the scene's
// part does nothing), the opponent catalogue, the game library, the tournament career and the
// profile's popups.
class GameRoot::Surroundings : public IMenuSurroundings,
                               public IGameRecordKeeping,
                               public IEngineTurnHold,
                               public IProfileHost {
 public:
  // Keeps only the reference. The members behind it are looked up at each call, which is why this
  // object can be built before the menu, the coach and the gallery it forwards to.
  explicit Surroundings(GameRoot& root) : _root(root) {}

  void SetMusicVolume(float volume) override { _root._music->SetMusicVolume(volume); }
  void SetSfxVolume(float volume) override { _root._music->SetSFXVolume(volume); }
  void PlayRoomMusic(int room) override {
    _root._music->PlayMusic(static_cast<presentation::TypeEnvironment>(room));
  }
  void PlaySound(SoundType sound) override { _root._sound.PlaySound(sound); }
  void PlayBlackOut() override { _root._router->PlayBlackOut(); }
  // The scene's answer comes first. When it has none, the room picked on the customize screen
  // stands in, and the result is empty only if that screen is not there either.
  std::optional<int> ShownRoom() override {
    const std::optional<int> shown = Scene().ShownRoom();
    return shown ? shown : ChosenRoom();
  }
  std::optional<int> ChosenRoom() override {
    auto* customize = _root._router->ScreenAs<ui::CustomizeView>(UIViewState::Customize);
    return customize ? std::optional<int>(customize->RoomType()) : std::nullopt;
  }
  void ShowRoom(int room) override { Scene().ShowRoom(room); }
  void CameraPreset(const std::string& preset) override { Scene().CameraPreset(preset); }
  void CameraDistance(float distance) override { Scene().CameraDistance(distance); }
  bool RotationEnabled() override { return Scene().RotationEnabled(); }
  void SetRotationEnabled(bool on) override { Scene().SetRotationEnabled(on); }
  void TryShowRatePrompt(bool won) override { _root._services->Rate().TryShowPopup(won); }
  void RateFirstRun() override { _root._services->Rate().Save(false); }
  // A game against a catalogue opponent: the pick is remembered, the first meeting counted.
  void PlayOpponent(const OpponentData& opponent) override {
    // The argument may be another object than the catalogue's own, so the entry is found by name
    // and changed there. For a name the catalogue does not hold, nothing happens: no selection is
    // stored and no meeting counted.
    OpponentData* entry = _root._catalogueSaver->Find(opponent.Name);
    if (!entry) return;
    _root._gallery->StoreSelection();
    // Played guards the BotsPlayed count: a second game against the same opponent finds it true
    // and leaves the statistic alone. The catalogue is saved at once, so that the mark is stored
    // along with the count.
    if (!entry->Played) {
      PrefsStore& store = _root._platform.Prefs();
      StatisticData::Load(store).Update(StatisticMetrics::BotsPlayed, {}, store);
      entry->Played = true;
      _root._catalogueSaver->Save();
    }
  }
  bool HasSavedTournament() override { return _root._tournament.HasSavedCareer(); }

  // Null both before a career has started and when the career has no opponent to offer.
  const OpponentData* TournamentOpponent() override {
    TournamentCareerModel& career = *_root._tournament.view;
    return career.IsStarted() ? career.Opponent() : nullptr;
  }
  // Every result reaches the store at the game's end, so a crash after it loses nothing.
  void OpponentRecorded(const OpponentData& opponent) override {
    OpponentData* entry = _root._catalogueSaver->Find(opponent.Name);
    if (!entry) return;
    // Played can only go from false to true here, while the tallies below are replaced and not
    // added up: an entry with Win 2 that receives Win 3 ends at 3, not 5.
    entry->Played = opponent.Played || entry->Played;
    entry->Loosed = opponent.Loosed;
    entry->Lose = opponent.Lose;
    entry->Win = opponent.Win;
    entry->Draw = opponent.Draw;
    _root._catalogueSaver->Save();
  }
  // The coach, once it is there.
  bool HoldsEngineTurn() override { return _root._coach && _root._coach->HoldsEngineTurn(); }
  // The profile's questions and alerts are the game's question popup. An answer runs on the
  // next frame: the popup closes after its answer, and must not close what the answer opens.
  void AskProfileQuestion(const ProfileQuestion& q) override {
    // The action is captured by copy, since q is only borrowed for this call and the answer comes
    // later. Exactly the first two answers are used, so a question must bring at least two.
    auto later = [this](std::function<void()> action) {
      return [this, action] { _root._loop.NextFrame(action); };
    };
    Warning& warning = _root._router->Question();
    warning.SetData(q.title, q.text, Answer(later(q.answers[0].action), q.answers[0].text),
                    Answer(later(q.answers[1].action), q.answers[1].text));
    // The one question popup serves the profile, the services and the end screen in turn. A back
    // listener left by an earlier question must not act on this one.
    warning.ClearBackListener();
    warning.Fire();
  }
  void ShowProfileAlert(const AlertMessage& alert) override {
    Warning& warning = _root._router->Question();
    warning.SetData(alert.title, alert.message, Answer([] {}, "OK"));
    warning.ClearBackListener();
    warning.Fire();
  }
  // The menu controller keeps the popup and screen the photo scene returns to.
  void StoreStartOptions(PopupType popup, UIViewState state) override {
    _root._menu->StartOptionPopup = popup;
    _root._menu->StartOptionState = state;
  }
  void ClearStartOptions() override {
    _root._menu->StartOptionPopup = PopupType::None;
    _root._menu->StartOptionState = UIViewState::Menu;
  }
  // A tournament game is stored against the member who played it, not the gallery's pick.
  void GameCompleted(bool tournament) override {
    GameRoot& r = _root;
    // Null for a single game, and also for a tournament without a current opponent. In both cases
    // the record below falls back to _activeOpponent.
    const OpponentData* member = tournament ? r._tournament.view->Opponent() : nullptr;
    const std::optional<std::int64_t> id =
        RecordFinishedGame(*r._library, *r._session, member ? *member : r._activeOpponent,
                           LibraryPlayerName(r._platform.Prefs()), tournament, r._progress.get(),
                           r._menu->assistedGame);
    // Told only after the record is made, because the record reads the menu's assistedGame for the
    // game that has just ended.
    r._menu->GameRecorded(tournament);
    // Training gets a game only if the library returned an id for it, and never one between two
    // people at the same board.
    if (id && r._board->Mode() != BoardMode::PlayerVsPlayer) r._training->GameStored(*id);
  }

 private:
  // Looked up afresh at each call, since AttachScene may swap the scene at any time. The
  // constructor points it at the headless scene before this object exists, so the pointer is not
  // null here.
  ui::IMenuScene& Scene() { return *_root._uiServices.scene; }
  GameRoot& _root;
};

// The disposable resets the scene only if its own is still the current one. Attach A, attach B,
// then dispose A: B stays; disposing B brings back the headless scene. It uses this root, so it
// has to be disposed while the root lives.
platform::Disposable GameRoot::AttachScene(ui::IMenuScene& scene) {
  _uiServices.scene = &scene;
  return platform::Disposable::Create([this, shown = &scene] {
    if (_uiServices.scene == shown) _uiServices.scene = &_headlessScene;
  });
}

// Members in the initializer list are built in the order the class declares them, not the order
// written here. The mixer, the music manager and the sounds depend on one another in that order,
// so moving their declarations can break them.
GameRoot::GameRoot(PlatformContext& platform, GameRootOptions options)
    : _platform(platform),
      _options(std::move(options)),
      _loop(_options.clock),
      _scene(std::make_unique<platform::Scene>("cgBoard")),
      _mixer(OpenMixer(_options)),
      _music(std::make_unique<presentation::MusicManager>(*_mixer, AudioDir(_options),
                                                          _platform.Prefs())),
      _sound(*_music) {
  platform::SceneObject& cameraObject = _scene->CreateObject("Main Camera");
  // The camera stands 11 units up and 7 units back from the point it looks at (7.5 - 0.5), so it
  // looks down at about 57 degrees.
  cameraObject.SetPosition({0.0f, 11.0f, 7.5f});
  cameraObject.LookAt({0.0f, 0.0f, 0.5f});
  _camera = &cameraObject.AddComponent<platform::Camera>();
  _camera->fieldOfView = 50;
  _camera->SetViewport(_options.viewportWidth, _options.viewportHeight);
  _input.SetScene(_scene.get());
  _input.SetCamera(_camera);
  _input.SetRaycast(100.0f);
  // A subscription that is not stored in this list could not be disposed by the destructor, and
  // its callback might then reach objects already gone.
  _subscriptions.push_back(_scene->AttachTo(_loop));
  _subscriptions.push_back(_input.AttachTo(_loop));

  GameServicesOptions serviceOptions;
  serviceOptions.dataDir = _options.dataDir;
  serviceOptions.stateDir = _options.stateDir;
  serviceOptions.urlOpener = _options.urlOpener;
  serviceOptions.fatalHandler = _options.fatalHandler;
  _services = std::make_unique<GameServices>(_loop, _platform.ReleaseSettings(), _platform.Prefs(),
                                             _platform.Console(), serviceOptions);
  // Not owned in either case. The fallback lives inside _services, which is why the services are
  // built before this line.
  _analytics = _options.analytics ? _options.analytics : &_services->Analytics();
  _subscriptions.push_back(_loop.OnUpdate([this] { _music->Update(); }));

  if (_options.startEngine) {
    UciProviderOptions engineOptions;
    engineOptions.enginePath = _options.enginePath;
    engineOptions.settings = &_platform.ReleaseSettings();
    engineOptions.notices = &_platform.Notices();
    // Lets the engine bridge ask for a call at quit without knowing the frame loop. Other
    // lifecycle events are filtered out here.
    engineOptions.registerQuit = [this](std::function<void()> onQuit) {
      _subscriptions.push_back(_loop.OnLifecycle([onQuit](platform::LifecycleEvent e) {
        if (e == platform::LifecycleEvent::Quit) onQuit();
      }));
    };
    _engine = std::make_unique<UciProvider>(engineOptions);
    _subscriptions.push_back(_loop.OnUpdate([this] { _engine->Update(); }));
  }

  platform::SceneObject& boardRoot = _scene->CreateObject("Board");

  // The session's own models of the end screen, the review and the promotion choice; the
  // screens of the router show them.
  platform::SceneObject& ui = _scene->CreateObject("UI");
  platform::SceneObject& models = ui.CreateChild("Models");
  // The alert callback looks up _router when it is called, not now. The router comes further down
  // and is given this model through _uiServices, so the model has to be built first.
  _gameOver =
      std::make_unique<cgGameOverScript>(models.CreateChild("GameOver"), _sound,
                                         [this](const std::string& title, const std::string& text) {
                                           Warning& warning = _router->Question();
                                           warning.SetData(title, text, Answer([] {}, "OK"));
                                           warning.ClearBackListener();
                                           warning.Fire();
                                         });
  platform::SceneObject& reviewObject = models.CreateChild("ReviewBoard");
  _promotion = std::make_unique<PromotionView>(models.CreateChild("Promotion"));

  // These fields are set before the router is built from them. The review, menu, session, library
  // and others are added further down, once their objects exist, so a screen cannot count on them
  // while the router is being constructed.
  _uiServices.platform = &_platform;
  _uiServices.scene = &_headlessScene;
  _uiServices.loop = &_loop;
  _uiServices.gameOver = _gameOver.get();
  _uiServices.promotion = _promotion.get();
  _uiServices.sound = &_sound;
  _uiServices.analytics = _analytics;
  _uiServices.debugMode = [this] { return _services->Debug().Active(); };
  _uiServices.share = [this] { _services->Share().Share(); };
  // The tournament is set up in two steps: the board's services take its view further down, while
  // Connect has to wait for the session and the menu.
  _tournament.Create(_platform);
  _uiServices.tournament = &_tournament;
  _router = std::make_unique<ui::Router>(ui, _uiServices);
  // The services' prompts and warnings are the game's question popup.
  _questionPopup = std::make_unique<WarningQuestionPopup>(_router->Question());
  _services->SetPopup(_questionPopup.get());
  if (auto* about = _router->PopupAs<ui::AboutView>(PopupType::About)) {
    about->goRate = [this] { _services->Rate().GoRate(); };
    // Decided once, here: without a store page in the release settings the rating is not on offer.
    about->rateAvailable = !StorePageFromSettings(_platform.ReleaseSettings()).empty();
  }
  // What any layer posts for the player (the engine gave up its turn, games cannot be saved, a
  // damaged saved game, from start-up on) is shown as the router's notice.
  _subscriptions.push_back(_loop.OnUpdate([this] {
    for (const PlayerNotice& notice : _platform.Notices().Since(_noticeCursor))
      _router->Notify(notice.text);
  }));
  _ui = std::make_unique<SessionUi>(
      _router->Views(), _router->Popups(),
      [this](const std::string& reason, std::function<void()> tryAgain) {
        AskAfterEngineFailure(*this, reason, std::move(tryAgain));
      });
  _uiServices.sessionUi = _ui.get();
  _subscriptions.push_back(_loop.OnUpdate([this] { _engineMissing.Update(*this); }));

  _promotion->popupStateMachine = _ui.get();
  _promotion->musicManager = &_sound;
  _promotion->gameplayView = _ui.get();
  _router->Question().SetClickSound([this] { _sound.PlaySound(SoundType::Click); });

  // The board and the menu need each other: the board comes first, with a link to the menu.
  _surroundings = std::make_unique<Surroundings>(*this);
  // The records and the menu are given the same _activeOpponent of the root, which GameCompleted
  // reads as well.
  _records = std::make_unique<SessionRecords>(*_analytics, _activeOpponent, _platform.Prefs(),
                                              *_surroundings);
  _menuLink = std::make_unique<play::MenuLink>(*this);
  SessionServices services;
  services.input = &_input;
  services.camera = _camera;
  // Null when the options switch the engine off. The mode is set to Natural for that case as soon
  // as the board exists.
  services.engine = _engine.get();
  services.menu = _menuLink.get();
  services.tournament = _tournament.view;
  services.ui = _ui.get();
  services.records = _records.get();
  services.musicManager = &_sound;
  services.promotion = _promotion.get();
  services.gameOver = _gameOver.get();
  services.turnHold = _surroundings.get();
  _board = std::make_unique<cgChessBoardScript>(_platform, _loop, *_scene, boardRoot, services);
  if (!_engine) _board->SetAIMode(AIMode::Natural);
  // The board and the review need each other too: the review takes the board in its constructor,
  // and the board learns of the review afterwards through SetReviewBoard.
  _review = std::make_unique<ReviewBoardView>(reviewObject, *_board);
  _uiServices.review = _review.get();
  _board->SetReviewBoard(_review.get());

  _menu = std::make_unique<cgMenuScript>(*_board, *_ui, *_router, _loop, _engine.get(), *_review,
                                         _activeOpponent, *_surroundings);
  _uiServices.menu = _menu.get();
  _flow = std::make_unique<play::MenuFlow>(*this);
  _session = std::make_unique<GameSession>(*_board, *_promotion, *_flow);
  _uiServices.session = _session.get();
  _library = _options.libraryFile.empty()
                 ? GameLibrary::InMemory()
                 : GameLibrary::Open(_options.libraryFile, &_platform.Notices());
  _progress = std::make_unique<PlayerProgress>(*_library);
  {
    // The deck goes the way of the library: a library file in /data puts the deck in /data under
    // kFileName, and a library in memory gets a deck in memory, so such a run writes neither.
    std::unique_ptr<TrainingDeck> deck =
        _options.libraryFile.empty()
            ? TrainingDeck::InMemory()
            : TrainingDeck::Open(_options.libraryFile.parent_path() / TrainingDeck::kFileName);
    // Stays empty when no engine is wanted. Otherwise the trainer receives a recipe rather than an
    // evaluator, with the path copied into it, so making one does not depend on the root's
    // options.
    std::function<std::unique_ptr<IPositionEvaluator>()> engine;
    if (_options.startEngine)
      engine = [path = _options.enginePath] { return MakeEngineEvaluator(path); };
    _training = std::make_unique<Trainer>(*_library, std::move(deck), std::move(engine),
                                          [this] { return _platform.Now(); });
  }
  {
    GameCoach::Parts coach;
    coach.session = _session.get();
    coach.menu = _menu.get();
    coach.question = &_router->Question();
    // Never in a tournament; on by the setting, or for a new player's first game (begun before
    // the first-game tutorial was done, and none finished yet).
    coach.enabled = [this, newPlayer = !ChessUtils::GetBool(_platform.Prefs(), "Tutorial", false)] {
      if (_tournament.view && _tournament.view->IsStarted()) return false;
      if (toggles::CoachOn(_platform.Prefs())) return true;
      return newPlayer && !toggles::IsSet(_platform.Prefs(), toggles::kCoach) &&
             _library->Count() == 0;
    };
    if (_options.startEngine)
      coach.makeEvaluator = [path = _options.enginePath] { return MakeEngineEvaluator(path); };
    _coach = std::make_unique<GameCoach>(std::move(coach));
    _uiServices.coachEnabled = [this] { return _coach->Enabled(); };
  }
  _subscriptions.push_back(_loop.OnUpdate([this] {
    _coach->Update();
    const IView* view = _router->Views().CurrentState();
    // The trainer is passed false while the end screen or the review is open, and true otherwise,
    // also when there is no current view.
    const bool onTheGame =
        view && (view->Type() == UIViewState::GameOver || view->Type() == UIViewState::GameReview);
    _training->Update(!onTheGame);
  }));
  _uiServices.library = _library.get();
  _uiServices.progress = _progress.get();
  _uiServices.training = _training.get();
  _uiServices.enginePath = _options.enginePath;
  _keyboard = std::make_unique<KeyboardPlay>(*this);
  _uiServices.keyboard = _keyboard.get();
  _uiServices.squareScreenPoint = [this](int square) {
    const platform::Vec2 p = SquareScreenPoint(square);
    return std::pair<float, float>(p.x, p.y);
  };
  _uiServices.squareScreenCorners = [this](int square) { return SquareScreenCorners(square); };
  _subscriptions.push_back(_loop.OnUpdate([this] { _keyboard->Update(); }));
  // Comes this late because it needs the session, the menu, the session's UI and the question
  // popup. onTournamentRoom is tested at each call, so a window can set it after construction and
  // a headless run can leave it empty.
  _tournament.Connect(*_session, *_menu, *_ui, _router->Question(), _engine.get(), *_analytics,
                      _sound, _loop, [this](TournamentSize size) {
                        if (onTournamentRoom) onTournamentRoom(size);
                      });
  // The career clock is kept at background and quit as when the board is left: a game that
  // ends with the process loses none of its time.
  _subscriptions.push_back(_loop.OnLifecycle([this](platform::LifecycleEvent e) {
    if (e != platform::LifecycleEvent::Foreground && _tournament.view->IsStarted())
      _tournament.view->GameTimer.Save();
  }));
  // The career model does not know the screens; this hook carries an opponent's picture and name
  // to the gameplay screen.
  if (auto* gameplay = _router->ScreenAs<ui::GameplayView>(UIViewState::Gameplay))
    _tournament.view->services.setOpponent = [gameplay](const OpponentPicture& icon,
                                                        const std::string& name) {
      gameplay->SetOpponent(icon, name);
    };
  if (auto* pause = _router->ScreenAs<ui::PauseView>(UIViewState::Pause))
    pause->currentTournamentOpponent = [this] {
      // An empty name stands for no tournament opponent.
      const OpponentData* o = _tournament.view->Opponent();
      return o ? o->Name : std::string();
    };
  PlayerProfileOptions profileOptions;
  profileOptions.dataDir = _platform.DataDir();
  profileOptions.host = _surroundings.get();
  _profile = std::make_unique<PlayerProfile>(_platform.Prefs(), _router->Views(), _router->Popups(),
                                             std::move(profileOptions));
  _subscriptions.push_back(_loop.OnUpdate([this] { _profile->Update(); }));
  BindProfile();

  if (auto* customize = _router->ScreenAs<ui::CustomizeView>(UIViewState::Customize))
    customize->LoadSelections();
  // Runs before SetUpOpponents, so _catalogueSaver and _gallery are still null: PlayOpponent and
  // OpponentRecorded, which use them, may be called only after the constructor has got past the
  // next line.
  _menu->Init();
  SetUpOpponents();
}

// Works in a fixed order: the catalogue as shipped, then the stored values laid over it, then the
// gallery built from the result. A catalogue that fails to load is logged and the game goes on
// with an empty one.
void GameRoot::SetUpOpponents() {
  if (auto loaded = LoadCatalogue())
    _catalogue = std::move(*loaded);
  else
    spdlog::error("No opponent catalogue: {}", loaded.error());
  _catalogueSaver = std::make_unique<ScriptbleObjectSaver>(_catalogue, _platform.Prefs());
  // Has to come before the gallery's Build, which would otherwise start from values without the
  // player's stored results.
  _catalogueSaver->Restore();
  OpponentsScroller::Hooks hooks;
  hooks.setActiveOpponent = [this](const OpponentData& data) { _menu->activeOpponent = data; };
  hooks.setEngineOptions = [this](int level, bool own, AiPersonality personality, AiBook book) {
    // The gallery sets these options without knowing whether an engine runs, so the check for null
    // belongs here.
    if (_engine) _engine->SetEngineOptions(level, own, personality, book);
  };
  hooks.closeWarning = [this] {
    // The question popup is shared, so it is closed only while it is showing.
    if (_router->QuestionShown()) _router->Question().Close();
  };
  hooks.pointContinueToPreGame = [this] {
    if (auto* view = _router->ScreenAs<ui::NewGameView>(UIViewState::NewGame))
      view->SetContinueButton([this] { _menu->OpenPreGameCustomization(); });
  };
  _gallery = std::make_unique<OpponentsScroller>(_catalogue, _platform.Prefs(), std::move(hooks));
  _uiServices.gallery = _gallery.get();
  _gallery->Build();
  if (_engine)
    _subscriptions.push_back(_engine->OnUnrated.Add(
        [this](const std::string& name) { _gallery->SetUnratedWith(name); }));
  _subscriptions.push_back(
      _loop.OnLifecycle([this](platform::LifecycleEvent) { _catalogueSaver->Save(); }));
}

// The order matters. The engine stops and the callbacks are cut off first, so nothing calls into
// half-destroyed objects. The menu goes before the router and the board it was built on. The
// services let go of the question popup before the router that owns the question is destroyed.
// Members not reset here follow in reverse order of declaration.
GameRoot::~GameRoot() {
  Shutdown();
  for (auto& s : _subscriptions) s.Dispose();
  _menu.reset();
  _services->SetPopup(nullptr);
  _router.reset();
  _board.reset();
  _services.reset();
}

void GameRoot::BindProfile() {
  PlayerProfile& profile = *_profile;
  _uiServices.profile = &profile;
  // Asks the profile each time instead of copying the name, so the screens show a changed name
  // without being bound again.
  auto name = [this] { return _profile->Names().Name(); };
  if (auto* pause = _router->ScreenAs<ui::PauseView>(UIViewState::Pause)) pause->playerName = name;
  if (auto* stats = _router->PopupAs<ui::StatisticView>(PopupType::Profile)) {
    stats->playerName = name;
    stats->portrait = [this] { return ui::PortraitTexture(_uiServices); };
    stats->choosePhoto = [this] { _profile->Photos().ChooseVartiantPhoto(); };
  }
}

void GameRoot::DrawScreens() {
  _router->Frame(true, &_clickSound);
}

void GameRoot::Shutdown() {
  // Called again by the destructor after an explicit Shutdown, so Stop has to bear a second call.
  // Without an engine there is nothing to do.
  if (_engine) _engine->Stop();
}

// Returns (0, 0) when the square has no position or the camera cannot project it. A caller cannot
// tell this from a real point at the origin.
platform::Vec2 GameRoot::SquareScreenPoint(int square) {
  const std::optional<platform::Vec3> at = _session->SquarePosition(square);
  if (!at) return {0, 0};
  auto p = _camera->WorldToScreenPoint(*at);
  return p ? platform::Vec2(p->x, p->y) : platform::Vec2(0, 0);
}

// Gives either all four corners or an empty list, never a part: a square outside 0 to 63, a
// missing position or a corner that cannot be projected empties it.
std::vector<std::pair<float, float>> GameRoot::SquareScreenCorners(int square) {
  if (square < 0 || square >= 64) return {};
  auto at = [&](int s) { return _session->SquarePosition(s); };
  // Half a square along the files and the ranks, from the neighbours' centres.
  const int file = square % 8, rank = square / 8;
  const auto centre = at(square);
  // On the last file the neighbour before is used, since 15 + 1 would be a square of the next rank
  // and 63 + 1 none at all. The factor -0.5 below turns the direction round again: for 63 the
  // neighbours are 62 and 55, and dx and dz still point towards higher files and ranks.
  const auto alongFile = at(file < 7 ? square + 1 : square - 1);
  const auto alongRank = at(rank < 7 ? square + 8 : square - 8);
  if (!centre || !alongFile || !alongRank) return {};
  const platform::Vec3 dx = (*alongFile - *centre) * (file < 7 ? 0.5f : -0.5f);
  const platform::Vec3 dz = (*alongRank - *centre) * (rank < 7 ? 0.5f : -0.5f);
  std::vector<std::pair<float, float>> corners;
  // The corners go round the square, so that joining each to the next draws its outline and not a
  // crossed figure.
  for (const platform::Vec3& corner :
       {*centre - dx - dz, *centre + dx - dz, *centre + dx + dz, *centre - dx + dz}) {
    auto p = _camera->WorldToScreenPoint(corner);
    if (!p) return {};
    corners.emplace_back(p->x, p->y);
  }
  return corners;
}

platform::Vec2 GameRoot::PieceScreenPoint(int square) {
  const platform::SceneObject* piece = _session->PieceObject(square);
  if (!piece) return SquareScreenPoint(square);
  // A piece on a far rank may hide behind the one in front of it: the point pressed is the
  // first height up the piece where a ray from the camera meets this piece and nothing else.
  std::optional<platform::Vec2> first;
  // Tries the middle of the piece first, then higher up, and the foot at 0.2 last.
  for (const float height : {0.35f, 0.6f, 0.85f, 1.1f, 0.2f}) {
    auto p = _camera->WorldToScreenPoint(piece->Position() + platform::Vec3(0, height, 0));
    if (!p) continue;
    const platform::Vec2 point(p->x, p->y);
    // Kept as the fallback for a piece that is hidden at all the heights tried.
    if (!first) first = point;
    // The mask lets only the piece layer count, so the board itself cannot block the ray.
    const auto hit = platform::Raycast(*_scene, _camera->ScreenPointToRay(point),
                                       platform::kInfinity, 1u << kPieceLayer);
    // The ray may hit a child of the piece, so the search climbs through the parents. If another
    // piece is in front, the climb ends at null and the next height is tried.
    for (const platform::SceneObject* o = hit ? hit->object : nullptr; o; o = o->Parent())
      if (o == piece) return point;
  }
  return first ? *first : SquareScreenPoint(square);
}

#include "app/game_root.h"

#include <spdlog/spdlog.h>

#include "platform/console.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "session/uci_provider.h"

GameRoot::GameRoot(GameRootOptions options)
    : _options(std::move(options)),
      _loop(_options.clock),
      _scene(std::make_unique<platform::Scene>("cgBoard")) {
  platform::SceneObject& cameraObject = _scene->CreateObject("Main Camera");
  cameraObject.SetPosition({0.0f, 11.0f, 7.5f});
  cameraObject.LookAt({0.0f, 0.0f, 0.5f});
  _camera = &cameraObject.AddComponent<platform::Camera>();
  _camera->fieldOfView = 50;
  _camera->SetViewport(_options.viewportWidth, _options.viewportHeight);
  _input.SetScene(_scene.get());
  _input.SetCamera(_camera);
  _input.SetRaycast(100.0f);
  _subscriptions.push_back(_scene->AttachTo(_loop));
  _subscriptions.push_back(_input.AttachTo(_loop));

  GameServicesOptions serviceOptions;
  serviceOptions.dataDir = _options.dataDir;
  serviceOptions.urlOpener = _options.urlOpener;
  serviceOptions.fatalHandler = _options.fatalHandler;
  _services =
      std::make_unique<GameServices>(_loop, ReleaseSettings(), Prefs(), Console(), serviceOptions);
  _analytics = _options.analytics ? _options.analytics : &_services->Analytics();

  if (_options.startEngine) {
    UciProviderOptions engineOptions;
    engineOptions.enginePath = _options.enginePath;
    engineOptions.registerQuit = [this](std::function<void()> onQuit) {
      _subscriptions.push_back(_loop.OnLifecycle([onQuit](platform::LifecycleEvent e) {
        if (e == platform::LifecycleEvent::Quit) onQuit();
      }));
    };
    _engine = std::make_unique<UciProvider>(engineOptions);
    _subscriptions.push_back(_loop.OnUpdate([this] { _engine->Update(); }));
  }

  platform::SceneObject& boardRoot = _scene->CreateObject("Board");
  _board = std::make_unique<cgChessBoardScript>(*_scene, boardRoot);
  if (!_engine) _board->SetAIMode(AIMode::Natural);

  // Screens and popups under one UI root, in the order the machines show them.
  platform::SceneObject& ui = _scene->CreateObject("UI");
  platform::SceneObject& screens = ui.CreateChild("Screens");
  platform::SceneObject& popups = ui.CreateChild("Popups");
  std::vector<IView*> viewList;
  for (UIViewState state :
       {UIViewState::Menu, UIViewState::Tournament, UIViewState::ResultTournament,
        UIViewState::NewTournament, UIViewState::ChooseLocationTournament, UIViewState::Gameplay,
        UIViewState::Pause, UIViewState::NewGame, UIViewState::PreGameCustomize,
        UIViewState::Customize}) {
    _ownedViews.push_back(
        std::make_unique<SimpleView>(screens.CreateChild(UIViewStateName(state)), state));
    viewList.push_back(_ownedViews.back().get());
  }
  auto gameOver = std::make_unique<cgGameOverScript>(screens.CreateChild("GameOver"));
  _gameOver = gameOver.get();
  viewList.push_back(_gameOver);
  _ownedViews.push_back(std::move(gameOver));
  auto review = std::make_unique<ReviewBoardView>(screens.CreateChild("ReviewBoard"), *_board);
  _review = review.get();
  viewList.push_back(_review);
  _ownedViews.push_back(std::move(review));
  _views = std::make_unique<UIViewStateMachine>(viewList);

  std::vector<IPopup*> popupList;
  auto promotion = std::make_unique<PromotionView>(popups.CreateChild("Promotion"), *_board);
  _promotion = promotion.get();
  popupList.push_back(_promotion);
  _ownedPopups.push_back(std::move(promotion));
  for (PopupType type :
       {PopupType::None, PopupType::Settings, PopupType::Brackest, PopupType::VisualBrackest}) {
    _ownedPopups.push_back(
        std::make_unique<SimplePopup>(popups.CreateChild(PopupTypeName(type)), type));
    popupList.push_back(_ownedPopups.back().get());
  }
  _popups = std::make_unique<::PopupStateMachine>(popupList);

  _ui = std::make_unique<SessionUi>(*_views, *_popups);
  _promotion->popupStateMachine = _popups.get();
  _promotion->musicManager = &_sound;
  _promotion->gameplayView = _ui.get();
  _gameOver->_musicManager = &_sound;

  _menu = std::make_unique<cgMenuScript>(*_board, *_ui, _loop, _engine.get(), _review);
  _menu->tryShowRatePrompt = [this](bool won) { _services->Rate().TryShowPopup(won); };
  _records = std::make_unique<SessionRecords>(*_analytics, _menu->activeOpponent);

  SessionServices services;
  services.loop = &_loop;
  services.input = &_input;
  services.camera = _camera;
  services.engine = _engine.get();
  services.menu = _menu.get();
  services.tournament = &_tournament;
  services.ui = _ui.get();
  services.records = _records.get();
  services.musicManager = &_sound;
  services.promotion = _promotion;
  services.gameOver = _gameOver;
  _board->Inject(services);
  _board->reviewBoard = _review;
  _menu->Init();
  // The menu's start-up schedules the first rate prompt three days after the first start.
  _services->Rate().Save(false);
}

GameRoot::~GameRoot() {
  Shutdown();
  for (auto& s : _subscriptions) s.Dispose();
  _board.reset();
  _services.reset();
}

void GameRoot::Shutdown() {
  if (_engine) _engine->Stop();
}

platform::Vec2 GameRoot::SquareScreenPoint(int square) {
  const std::string& name = _board->AbstractBoard().SquareNames[static_cast<std::size_t>(square)];
  cgSquareScript* s = _board->_getSquareOnName(name);
  if (!s) return {0, 0};
  auto p = _camera->WorldToScreenPoint(s->Owner().Position());
  return p ? platform::Vec2(p->x, p->y) : platform::Vec2(0, 0);
}

platform::Vec2 GameRoot::PieceScreenPoint(int square) {
  const std::string& name = _board->AbstractBoard().SquareNames[static_cast<std::size_t>(square)];
  cgChessPieceScript* piece = _board->_getPieceOn(name);
  if (!piece) return SquareScreenPoint(square);
  auto p = _camera->WorldToScreenPoint(piece->Owner().Position() + platform::Vec3(0, 0.35f, 0));
  return p ? platform::Vec2(p->x, p->y) : SquareScreenPoint(square);
}

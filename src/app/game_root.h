// The composition root of the board scene: builds the frame loop, the scene with its camera
// and pointer input, the engine bridge, the state machines and their screens, the game session
// controller and the menu, in the order the game needs them. The headless run, the window and
// the tests all start from here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cg_menu_script.h"
#include "app/engine_failure_question.h"
#include "app/game_coach.h"
#include "app/player_profile.h"
#include "app/player_progress.h"
#include "app/session_adapters.h"
#include "app/tournament_wiring.h"
#include "app/training.h"
#include "app/ui/router.h"
#include "app/ui/ui_services.h"
#include "app/ui/ui_state_machine.h"
#include "app/warning_question_popup.h"
#include "opponents/opponent_catalogue.h"
#include "opponents/opponents_scroller.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/platform_context.h"
#include "platform/scene.h"
#include "services/analytics.h"
#include "services/game_services.h"
#include "session/cg_chess_board_script.h"
#include "session/cg_game_over_script.h"
#include "session/game_library.h"
#include "session/game_session.h"
#include "session/promotion_view.h"
#include "session/review_board_view.h"

class UciProvider;
class KeyboardPlay;

struct GameRootOptions {
  platform::ClockMode clock = platform::ClockMode::Virtual;
  // The engine program; empty: the bridge's own choice (setting, then stockfish).
  std::string enginePath;
  // False runs without an engine (AIMode Natural): for tests of the bare session.
  bool startEngine = true;
  // Screen size the camera projects to.
  float viewportWidth = 1280;
  float viewportHeight = 720;
  // The data folder the services write to (event queue, crash reports); empty: none.
  std::filesystem::path dataDir;
  // Where crash reports go; empty: the data folder.
  std::filesystem::path stateDir;
  // The game's own run: also installs the fatal signal handler.
  bool fatalHandler = false;
  // Test seams: an analytics receiver and a URL opener in place of the real ones.
  IAnalytics* analytics = nullptr;
  IUrlOpener* urlOpener = nullptr;
  // The game library's file; empty keeps the library in memory (tests).
  std::filesystem::path libraryFile;
  // True plays through the sound device (falling back to silence without one); false keeps a
  // null mixer that only records what was asked (headless runs, tests).
  bool audioDevice = false;
  // Folder of the generated clips; empty: "audio" under the asset folders.
  std::filesystem::path audioDir;
};

class GameRoot {
 public:
  // `platform` (the preference store, console, notices, settings, data folder) outlives the root.
  explicit GameRoot(PlatformContext& platform, GameRootOptions options = {});
  ~GameRoot();
  GameRoot(const GameRoot&) = delete;
  GameRoot& operator=(const GameRoot&) = delete;

  PlatformContext& Platform() { return _platform; }
  platform::FrameLoop& Loop() { return _loop; }
  platform::Scene& BoardScene() { return *_scene; }
  platform::Camera& MainCamera() { return *_camera; }
  platform::PointerInput& Input() { return _input; }
  cgChessBoardScript& Board() { return *_board; }
  // The game's front: commands and the view in the squares on the screen.
  GameSession& Session() { return *_session; }
  cgMenuScript& Menu() { return *_menu; }
  SessionUi& Ui() { return *_ui; }
  PromotionView& Promotion() { return *_promotion; }
  ReviewBoardView& Review() { return *_review; }
  cgGameOverScript& GameOver() { return *_gameOver; }
  ui::Router& Router() { return *_router; }
  ui::UiServices& UiServices() { return _uiServices; }
  // The menus act on `scene` (a window's) until the subscription is disposed, then on none
  // again; `scene` outlives the subscription.
  platform::Disposable AttachScene(ui::IMenuScene& scene);
  UciProvider* Engine() { return _engine.get(); }
  // The analytics receiver the game reports to.
  IAnalytics& Analytics() { return *_analytics; }
  GameServices& Services() { return *_services; }
  GameLibrary& Library() { return *_library; }
  PlayerProgress& Progress() { return *_progress; }
  Trainer& Training() { return *_training; }
  GameCoach& Coach() { return *_coach; }
  KeyboardPlay& Keyboard() { return *_keyboard; }
  presentation::MusicManager& Sound() { return *_music; }
  platform::IAudioMixer& AudioMixer() { return *_mixer; }
  // What the widgets call for their click and toggle sounds.
  ui::IClickSound& ClickSound() { return _clickSound; }
  IStateMachine<IView, UIViewState>& ViewStateMachine() { return _router->Views(); }
  IStateMachine<IPopup, PopupType>& PopupStateMachine() { return _router->Popups(); }
  ::TournamentCareerModel& Tournament() { return *_tournament.view; }
  TournamentParts& TournamentScreens() { return _tournament; }
  // Puts a tournament level's room on the board (the window sets it; headless it is logged).
  std::function<void(TournamentSize)> onTournamentRoom;
  // The player's name and portrait.
  PlayerProfile& Profile() { return *_profile; }
  // The opponent catalogue (restored from the store), its persistence and the gallery.
  AiDatas& Catalogue() { return _catalogue; }
  OpponentsScroller& Gallery() { return *_gallery; }

  // The screen position of a square's centre, and of the piece standing on it (its collider);
  // the squares of the game as played (GameSession).
  platform::Vec2 SquareScreenPoint(int square);
  platform::Vec2 PieceScreenPoint(int square);
  std::vector<std::pair<float, float>> SquareScreenCorners(int square);

  // One frame of the screens in the window (drawn with Dear ImGui); their clicked actions run
  // after it.
  void DrawScreens();

  // Stops the engine; the composition root's last step before the process ends.
  void Shutdown();

 private:
  // Loads and restores the catalogue, builds the gallery and ties both to the menu and store.
  void SetUpOpponents();

  PlatformContext& _platform;
  GameRootOptions _options;
  platform::FrameLoop _loop;
  std::unique_ptr<platform::Scene> _scene;
  platform::Camera* _camera = nullptr;
  platform::PointerInput _input;
  std::unique_ptr<UciProvider> _engine;
  std::unique_ptr<GameServices> _services;
  std::unique_ptr<WarningQuestionPopup> _questionPopup;
  IAnalytics* _analytics = nullptr;
  std::unique_ptr<platform::IAudioMixer> _mixer;
  std::unique_ptr<presentation::MusicManager> _music;
  // The session's and the screens' sounds, on the music manager.
  SessionSound _sound;
  TournamentParts _tournament;
  std::unique_ptr<cgChessBoardScript> _board;
  std::unique_ptr<cgGameOverScript> _gameOver;
  std::unique_ptr<ReviewBoardView> _review;
  std::unique_ptr<PromotionView> _promotion;
  ui::HeadlessScene _headlessScene;
  ui::UiServices _uiServices;
  // The widgets' click and toggle sounds.
  class WidgetSounds : public ui::IClickSound {
   public:
    explicit WidgetSounds(presentation::MusicManager& manager)
        : _click(&manager), _toggle(&manager) {}
    void Click() override { _click.Click(); }
    void Toggle() override { _toggle.OnValueChanged(true); }

   private:
    presentation::SoundClick _click;
    presentation::SoundToggle _toggle;
  };
  WidgetSounds _clickSound{*_music};
  std::unique_ptr<ui::Router> _router;
  std::unique_ptr<SessionUi> _ui;
  // The opponent of single games, the menu's choice, which the records keep up to date.
  OpponentData _activeOpponent;
  std::unique_ptr<IMenuHooks> _menuLink;
  // What the menu and the records reach around them.
  class Surroundings;
  std::unique_ptr<Surroundings> _surroundings;
  std::unique_ptr<cgMenuScript> _menu;
  std::unique_ptr<IGameFlow> _flow;
  std::unique_ptr<GameSession> _session;
  std::unique_ptr<SessionRecords> _records;
  std::unique_ptr<GameLibrary> _library;
  std::unique_ptr<PlayerProgress> _progress;
  std::unique_ptr<Trainer> _training;
  std::unique_ptr<GameCoach> _coach;
  std::unique_ptr<KeyboardPlay> _keyboard;
  std::unique_ptr<PlayerProfile> _profile;
  // Connects the profile to the screens, the question popup and the menu.
  void BindProfile();
  AiDatas _catalogue;
  std::unique_ptr<ScriptbleObjectSaver> _catalogueSaver;
  std::unique_ptr<OpponentsScroller> _gallery;
  std::vector<platform::Disposable> _subscriptions;
  std::uint64_t _noticeCursor = 0;
  EngineMissingNotice _engineMissing;
};

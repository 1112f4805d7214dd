#include "app/window_app.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/banner_overlay.h"
#include "app/board_view.h"
#include "app/game_root.h"
#include "app/profile_texture.h"
#include "app/ui/screens/customize_view.h"
#include "app/ui/screens/gameplay_view.h"
#include "app/window_driver.h"
#include "app/window_events.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/render/console_window.h"
#include "platform/render/gl.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/mesh_data.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_draw.h"
#include "platform/render/ui_textures.h"
#include "platform/render/window.h"
#include "session/cg_chess_board_script.h"

namespace {

// Taken when the program's globals are set up: the start the first frame is measured from.
const auto kProcessStart = std::chrono::steady_clock::now();
// Frames drawn after an input event, so hover and press states of the user interface settle.
constexpr int kFramesAfterInput = 3;
// The longest an idle window sleeps: the game's clock must not fall behind its timers (a real
// frame advances the clock by at most a third of a second).
constexpr double kLongestIdleWait = 0.25;
// While the engine thinks its reply is polled this often; nothing is drawn for it.
constexpr double kEnginePollWait = 0.01;

class WindowApp : private ui::IMenuScene, private IWindowFrames {
 public:
  WindowApp(GameRoot& root, const WindowAppOptions& options)
      : _root(root), _options(options), _console(root.Platform().Console()) {}
  ~WindowApp() {
    _root.Services().Share().SetSurface({});
    for (auto& s : _subscriptions) s.Dispose();
    _root.Input().SetBlocker({});
    _root.onTournamentRoom = nullptr;
    _root.Loop().SetWakeUp({});
  }

  Result<Done> Open();
  // The free-running loop: steps, draws when something changed, sleeps while nothing does;
  // until quit or for `seconds` of real time.
  void Run(double seconds = -1);
  IWindowDriver& Driver() { return *_driver; }
#ifdef __EMSCRIPTEN__
  // One turn of the loop, run by the browser for each of its animation frames.
  void Tick();
#endif

 private:
  void RegisterCommands();
  // Gives the screens their hold on the 3D scene (customisation, camera, pictures).
  void BindUiScene();
  // The scene as the menus reach it.
  void ShowBoard(int board) override;
  void ShowPieces(int set) override;
  void ShowRoom(int room) override;
  std::optional<int> ShownRoom() const override { return _view->ShownRoom(); }
  void CameraPreset(const std::string& preset) override { _view->FlyCamera(preset); }
  void CameraDistance(float distance) override { _view->Camera().SetDistance(distance); }
  void ZoomIn() override { _view->Camera().Zoom(); }
  void ZoomOut() override { _view->Camera().Unzoom(); }
  bool RotationEnabled() const override { return _view->Camera().EnableRotation(); }
  void SetRotationEnabled(bool on) override { _view->Camera().SetEnableRotation(on); }
  void StopRotation() override { _view->Camera()._enableRotation = false; }
  void SetDimension(bool twoD) override { ShowLook("dimension", twoD ? "2d" : "3d"); }
  void Shadows(bool on) override { ShowLook("shadows", on ? "on" : "off"); }
  std::uintptr_t Texture(const std::string& path) override;
  std::uintptr_t PixelTexture(const std::string& key, int width, int height,
                              const std::uint8_t* rgba, int version) override {
    return _pixelTextures.Get(key, width, height, rgba, version);
  }
  // The frames as the script driver uses them.
  void DrawFrame(platform::Image* capture) override { Frame(capture); }
  void FollowResize() override { UpdateViewport(); }
  void RunFor(double seconds) override { Run(seconds); }
  bool DrewRoughly() const override { return _renderer.NeedsRefinement(); }
  void KeepShown() override { _keepShown = true; }
  std::uint64_t ShownFrameCount() const override { return _framesShown; }
  const platform::Image& LastShownFrame() const override { return _shownFrame; }
  // One of the window's looks by name (see BoardView::Customize); a refusal is logged.
  void ShowLook(const char* what, const std::string& value);
  void Frame(platform::Image* capture);
  // Builds the frame's user interface without drawing it, and keys what it draws.
  void BuildUi();
  void UpdateViewport();
  void OnWindowKey(SDL_Keycode key);
  // Something on the screen may differ from the last frame drawn.
  bool WantsFrame();

  GameRoot& _root;
  WindowAppOptions _options;
  std::unique_ptr<platform::Window> _window;
  platform::Renderer _renderer;
  platform::ImGuiLayer _imgui;
  platform::UiTextures _uiTextures;
  ProfileTextures _pixelTextures;
  platform::ConsoleWindow _console;
  std::unique_ptr<WindowEvents> _events;
  std::unique_ptr<BoardView> _view;
  std::unique_ptr<BannerOverlay> _overlay;
  std::unique_ptr<WindowDriver> _driver;
  std::vector<platform::Disposable> _subscriptions;
  std::vector<platform::DrawItem> _items;
  Uint32 _wakeEvent = 0;
  std::uint64_t _drawnKey = 0;
  // Keys of the user interface last built and last shown; a built one not shown yet is used
  // by the next frame.
  std::uint64_t _uiKey = 0;
  std::uint64_t _drawnUiKey = 0;
  bool _uiBuilt = false;
  std::uint64_t _framesShown = 0;
  int _framesOwed = 1;
  bool _firstFrameDrawn = false;
  // The last frame shown, kept for checks only (reading a frame back costs time).
  bool _keepShown = false;
  platform::Image _shownFrame;
  // Shares waiting for the end of the next frame drawn: the file and who to tell.
  std::vector<std::pair<std::filesystem::path, std::function<void(std::string)>>> _pendingShares;
};

// [SECTION] start-up
Result<Done> WindowApp::Open() {
  platform::WindowOptions wo;
  wo.title = _options.title;
  wo.width = _options.width;
  wo.height = _options.height;
  wo.vsync = _options.vsync;
  Result<std::unique_ptr<platform::Window>> window = platform::Window::Create(wo);
  if (!window) return Result<Done>::Fail(window.error());
  _window = std::move(*window);
  if (Result<Done> ready = _renderer.Init(); !ready) return ready;
  platform::RenderOptions ro;
  ro.msaaSamples = _options.msaa;
  ro.shadows = _options.shadows;
  _renderer.SetOptions(ro);
  const float scale = std::clamp(static_cast<float>(_window->Height()) / 1080.0f, 0.7f, 2.0f);
  if (Result<Done> ready = _imgui.Init(*_window, scale); !ready) return ready;
  _events = std::make_unique<WindowEvents>(*_window, _imgui, _root.Input(), _root.Loop(), _console);
  _events->onKey = _options.onKey;
  _events->onWindowKey = [this](SDL_Keycode key) { OnWindowKey(key); };
  _events->onResize = [this] { UpdateViewport(); };
  BoardView::Hooks hooks;
  hooks.windowSize = [this] {
    return platform::Vec2(static_cast<float>(_window->Width()),
                          static_cast<float>(_window->Height()));
  };
  hooks.playRoomMusic = _options.playRoomMusic;
  _view = std::make_unique<BoardView>(_root, _renderer, std::move(hooks));
  _overlay = std::make_unique<BannerOverlay>(*_view, _imgui);
  if (Result<Done> built = _view->Build(); !built) return built;
  _root.onTournamentRoom = [this](TournamentSize size) {
    _view->ShowTournamentRoom(std::string(TournamentRoomName(size)));
  };
  RegisterCommands();
  BindUiScene();
  // Sharing captures the frame as drawn and puts its text on the desktop's clipboard.
  _root.Services().Share().SetSurface(
      {[this](const std::filesystem::path& file, std::function<void(std::string)> done) {
         _pendingShares.emplace_back(file, std::move(done));
         _framesOwed = std::max(_framesOwed, 1);
       },
       [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }});
  _root.Input().SetBlocker([this](const platform::Vec2& p) { return _imgui.BlocksPointer(p); });
  _subscriptions.push_back(_root.Loop().OnUpdate([this] { _view->Update(_events->TakeWheel()); }));
  // Work posted by another thread (the engine's reply) wakes a sleeping window.
  _wakeEvent = SDL_RegisterEvents(1);
  _root.Loop().SetWakeUp([type = _wakeEvent] {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  });
  UpdateViewport();
  WindowDriver::Parts parts;
  parts.window = _window.get();
  parts.events = _events.get();
  parts.view = _view.get();
  parts.loop = &_root.Loop();
  parts.frames = this;
  _driver = std::make_unique<WindowDriver>(std::move(parts));
  spdlog::info("window open: {}x{} on {}", _window->Width(), _window->Height(),
               _window->RendererName());
  return Result<Done>::Ok({});
}

void WindowApp::RegisterCommands() {
  // Script mode runs these same handlers for its lines of the same names.
  auto customize = [this](const char* what) {
    return [this, what](const ConsoleArgs& args) {
      return args.empty() ? Result<Done>::Fail("needs a value") : _view->Customize(what, args[0]);
    };
  };
  ConsoleCommands& console = _root.Platform().Console();
  for (const char* what : {"shadows", "camera", "board", "pieces", "room"})
    _subscriptions.push_back(console.Register(what, customize(what)));
}

void WindowApp::ShowLook(const char* what, const std::string& value) {
  if (const Result<Done> shown = _view->Customize(what, value); !shown)
    spdlog::warn("{} {}: {}", what, value, shown.error());
}

void WindowApp::ShowBoard(int board) {
  ShowLook("board", std::string(presentation::TypeBoardName(
                        static_cast<presentation::TypeBoard>(board))));
}

void WindowApp::ShowPieces(int set) {
  ShowLook("pieces",
           std::string(presentation::TypeBoardName(static_cast<presentation::TypeBoard>(set))));
}

void WindowApp::ShowRoom(int room) {
  ShowLook("room", std::string(presentation::TypeEnvironmentName(
                       static_cast<presentation::TypeEnvironment>(room))));
}

// Catalogue pictures are named by their place in the assets ("portraits/x.png"); other
// pictures (the player's photo) by their file.
std::uintptr_t WindowApp::Texture(const std::string& path) {
  const auto asset = FindAsset(path);
  return _uiTextures.Get(asset ? asset->string() : path);
}

void WindowApp::BindUiScene() {
  _subscriptions.push_back(_root.AttachScene(static_cast<ui::IMenuScene&>(*this)));
  // The zoom buttons come up while the camera turns and fade three seconds after it rests.
  if (auto* gameplay = _root.Router().ScreenAs<ui::GameplayView>(UIViewState::Gameplay)) {
    _subscriptions.push_back(
        _view->Camera().OnStartRotation.Add([gameplay] { gameplay->OpenZoom(); }));
    _subscriptions.push_back(
        _view->Camera().OnEndRotation.Add([gameplay] { gameplay->CloseZoom(3); }));
  }
  // The stored board, pieces and room now have a scene to show them.
  if (auto* customize = _root.Router().ScreenAs<ui::CustomizeView>(UIViewState::Customize))
    customize->LoadSelections();
}

void WindowApp::OnWindowKey(SDL_Keycode key) {
  if (key == SDLK_HOME) _view->ResetView();
}

void WindowApp::UpdateViewport() {
  if (!_window) return;
  _root.MainCamera().SetViewport(static_cast<float>(_window->Width()),
                                 static_cast<float>(_window->Height()));
  // Taking the maximum keeps a larger debt: if input has just asked for three frames, a resize
  // does not cut them to one.
  _framesOwed = std::max(_framesOwed, 1);
}

// [SECTION] frames
void WindowApp::BuildUi() {
  _imgui.NewFrame();
  if (_options.drawUi) _options.drawUi();
  _overlay->Draw(static_cast<float>(_window->Width()), static_cast<float>(_window->Height()));
  _console.Draw();
  _imgui.EndFrame();
  _uiKey = _imgui.DrawDataKey();
  _uiBuilt = true;
}

void WindowApp::Frame(platform::Image* capture) {
  // A user interface built to see whether it changed is the one shown; else this frame's own.
  if (!_uiBuilt) {
    _events->Pump();
    BuildUi();
  }
  _uiBuilt = false;
  if (const Result<Done> synced = _view->SyncAssets(); !synced)
    spdlog::error("assets: {}", synced.error());
  _items.clear();
  platform::CollectDrawItems(_root.BoardScene(), _items);
  _view->CollectOverlayItems(_items);
  const platform::CameraView view = platform::ViewOf(_root.MainCamera());
  _drawnKey = platform::Renderer::FrameKey(view, _items);
  _renderer.Render(view, _items, _window->DrawableWidth(), _window->DrawableHeight());
  _imgui.RenderDrawData();
  _drawnUiKey = _uiKey;
  if (capture) *capture = _window->ReadPixels();
  if (_keepShown) _shownFrame = capture ? *capture : _window->ReadPixels();
  if (!_pendingShares.empty()) {
    const platform::Image shot = _window->ReadPixels();
    auto shares = std::move(_pendingShares);
    _pendingShares.clear();
    for (auto& [file, done] : shares) {
      auto saved = platform::SavePng(shot, file.string());
      done(saved ? std::string() : saved.error());
    }
  }
  _window->Swap();
  ++_framesShown;
  if (_framesOwed > 0) --_framesOwed;
  if (!_firstFrameDrawn) {
    _firstFrameDrawn = true;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
            .count();
    spdlog::info("first frame drawn {:.0f} ms after start", ms);
  }
}

bool WindowApp::WantsFrame() {
  if (_framesOwed > 0 || _console.open) return true;
  if (_options.uiNeedsFrame && _options.uiNeedsFrame()) return true;
  if (_view->Animating() || _renderer.NeedsRefinement()) return true;
  if (_root.Loop().SecondsUntilWork() <= 0) return true;
  // Something the session moved without a tween (a held piece following the pointer).
  _items.clear();
  platform::CollectDrawItems(_root.BoardScene(), _items);
  _view->CollectOverlayItems(_items);
  if (platform::Renderer::FrameKey(platform::ViewOf(_root.MainCamera()), _items) != _drawnKey)
    return true;
  // Anything the screens show differently (a popup gone, a label's new text, a fade's step):
  // the user interface is built, and shown only when it draws something new.
  BuildUi();
  // An unchanged one is dropped: a later frame builds its own from the state it finds.
  _uiBuilt = _uiKey != _drawnUiKey;
  return _uiBuilt;
}

void WindowApp::Run(double seconds) {
  platform::FrameLoop& loop = _root.Loop();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool drewLast = true;
  while (!loop.QuitRequested() && (seconds < 0 || std::chrono::steady_clock::now() < end)) {
    double wait = 0;
    if (_events->Minimized()) {
      wait = kLongestIdleWait;
    } else if (!drewLast) {
      wait = std::min(loop.SecondsUntilWork(), kLongestIdleWait);
      if (_root.Session().EngineThinking()) wait = std::min(wait, kEnginePollWait);
    }
    if (_events->Pump(wait) > 0) _framesOwed = std::max(_framesOwed, kFramesAfterInput);
    loop.Step();
    if (loop.QuitRequested()) break;
    drewLast = !_events->Minimized() && WantsFrame();
    if (drewLast) Frame(nullptr);
  }
}

#ifdef __EMSCRIPTEN__
// The browser calls at its display's rate; a window with nothing to draw for a while is asked
// only every kIdleTickMs, which is still soon enough for the first input.
constexpr int kIdleTicks = 30;
constexpr int kIdleTickMs = 50;

void WindowApp::Tick() {
  static int idle = 0;
  platform::FrameLoop& loop = _root.Loop();
  if (_events->Pump(0) > 0) _framesOwed = std::max(_framesOwed, kFramesAfterInput);
  loop.Step();
  const bool draw = !_events->Minimized() && WantsFrame();
  if (draw) Frame(nullptr);
  if (draw || _root.Board().EngineRequestPending()) {
    if (idle >= kIdleTicks) emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    idle = 0;
  } else if (++idle == kIdleTicks) {
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kIdleTickMs);
  }
}
#endif

}  // namespace

WindowAppOptions GameWindowOptions(GameRoot& root) {
  WindowAppOptions options;
  options.playRoomMusic = [&root](int room) {
    root.Sound().PlayMusic(static_cast<presentation::TypeEnvironment>(room));
  };
  options.drawUi = [&root] { root.DrawScreens(); };
  options.onKey = [&root](const std::string& key) { return root.Router().Key(key); };
  options.uiNeedsFrame = [&root] { return root.Router().Animating(); };
  return options;
}

// Returns an empty string when a display seems to be available, otherwise the reason to report. It
// only looks at the environment and opens nothing.
std::string MissingDisplayReason() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // A driver chosen by hand (offscreen, kmsdrm) needs no display variable.
  if (driver && *driver) return {};
  // A variable that is set but empty counts as missing; either display variable alone is enough.
  if ((x11 && *x11) || (wayland && *wayland)) return {};
  return "no display found (DISPLAY is not set)";
}

bool ShowStartupError(const std::string& text) {
  if (!MissingDisplayReason().empty()) return false;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Velmora Chess cannot start", text.c_str(),
                               nullptr) == 0)
    return true;
  std::fprintf(stderr, "velmora: the message could not be shown in a box either: %s\n",
               SDL_GetError());
  return false;
}

int RunWindowed(GameRoot& root, const WindowAppOptions& options,
                const std::function<int(IWindowDriver&)>& script) {
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: the window lives as long as the page, and this returns at once.
  (void)script;
  auto* page = new WindowApp(root, options);
  if (const Result<Done> opened = page->Open(); !opened) {
    spdlog::error("cannot open the window: {}", opened.error());
    return 1;
  }
  emscripten_set_main_loop_arg([](void* app) { static_cast<WindowApp*>(app)->Tick(); }, page, 0, 0);
  return 0;
#else
  WindowApp app(root, options);
  if (const Result<Done> opened = app.Open(); !opened) {
    spdlog::error("cannot open the window: {}", opened.error());
    return 1;
  }
  if (script) return script(app.Driver());
  app.Run();
  return 0;
#endif
}

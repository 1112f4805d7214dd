#include "app/window_app.h"

#include <SDL.h>
#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "app/game_root.h"
#include "app/ui/screens/customize_view.h"
#include "platform/console.h"
#include "platform/render/console_window.h"
#include "platform/render/gl.h"
#include "platform/render/imgui_layer.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_draw.h"
#include "platform/render/ui_textures.h"
#include "platform/render/window.h"
#include "presentation/board_effects.h"
#include "presentation/camera_rotate.h"
#include "presentation/customization.h"
#include "presentation/standard_assets.h"
#include "session/cg_chess_board_script.h"
#include "session/cg_chess_piece_script.h"
#include "session/cg_square_script.h"
#include "session/session_hooks.h"

namespace {

using platform::Vec2;
using platform::Vec3;
using platform::Vec4;
using presentation::BoardType;
using presentation::CameraState;
using presentation::Dimension;

// Taken when the program's globals are set up: the start the first frame is measured from.
const auto kProcessStart = std::chrono::steady_clock::now();

// Softer stand-ins for the squares' highlight colours: they tint the board's own materials.
const Vec4 kRecentMoveTint{1.0f, 0.52f, 0.34f, 1.0f};
const Vec4 kLegalMoveTint{0.74f, 0.56f, 1.0f, 1.0f};

std::optional<CameraState> ParseCamera(const std::string& name) {
  if (name == "white") return CameraState::White;
  if (name == "black") return CameraState::Black;
  if (name == "custom") return CameraState::Custom;
  if (name == "precustom") return CameraState::Precustom;
  if (name == "2d") return CameraState::TwoD;
  return std::nullopt;
}

class WindowApp : public IWindowDriver {
 public:
  WindowApp(GameRoot& root, const WindowAppOptions& options) : _root(root), _options(options) {}
  ~WindowApp() override {
    _root.Services().Share().SetSurface({});
    for (auto& s : _subscriptions) s.Dispose();
    for (const char* name : {"shadows", "camera", "board", "pieces", "room"})
      Console().Unregister(name);
    _root.Input().SetBlocker({});
    _root.UiServices().scene = {};
    // The scene outlives the window: nothing of it may call back into this object.
    if (_customization)
      for (presentation::Environment* room : _customization->Objects().rooms)
        room->skySink = nullptr;
    if (_camera) _camera->Owner().RemoveComponent(*_camera);
  }

  bool Open(std::string& error);
  void PumpEvents();
  bool Minimized() const { return _minimized; }

  // [IWindowDriver]
  bool Screenshot(const std::string& path, std::string& error) override;
  bool Resize(int width, int height, std::string& error) override;
  bool Drag(float fromX, float fromY, float toX, float toY, std::string& error) override;
  std::optional<Point> SquareScreenPosition(int square) override;
  void RenderFrame() override { Frame(nullptr); }
  bool Customize(const std::string& what, const std::string& value, std::string& error) override;

 private:
  void BuildScene();
  void BuildEffects();
  void RegisterCommands();
  // Gives the screens their hold on the 3D scene (customisation, camera, pictures).
  void BindUiScene();
  void Frame(platform::Image* capture);
  void FollowSession();
  void PollGestures();
  void DrawOverlay();
  void UpdateViewport();
  void CollectOverlayItems(std::vector<platform::DrawItem>& items);
  void SetDimension(Dimension dimension);
  cgChessPieceScript* KingInCheck() const;
  // The side the board is shown for: the player's colour, white while no game has one.
  PieceColor PlayerSide() const {
    return _root.Board().FirstMoveInCurrentGame() == PieceColor::Black ? PieceColor::Black
                                                                       : PieceColor::White;
  }

  GameRoot& _root;
  WindowAppOptions _options;
  std::unique_ptr<platform::Window> _window;
  platform::Renderer _renderer;
  platform::ImGuiLayer _imgui;
  platform::UiTextures _uiTextures;
  platform::ConsoleWindow _console;
  presentation::AssetCatalog _catalog;
  std::unique_ptr<presentation::StandardAssets> _assets;
  std::unique_ptr<presentation::Customization> _customization;
  presentation::CameraRotate* _camera = nullptr;
  platform::SceneObject* _boardRoot = nullptr;
  presentation::CheckEffect* _check = nullptr;
  presentation::CheckMate* _mate = nullptr;
  presentation::DrawEffect* _draw = nullptr;
  presentation::WinEffect* _win = nullptr;
  presentation::ThinkingEffect* _thinking = nullptr;
  std::map<const BoardEffect*, int> _seenPlays;
  std::vector<platform::Disposable> _subscriptions;
  std::vector<platform::DrawItem> _items;
  Dimension _dimension = Dimension::ThreeD;
  std::map<std::int64_t, int> _fingers;
  float _wheel = 0;
  bool _minimized = false;
  bool _skipText = false;
  bool _firstFrameDrawn = false;
  // Shares waiting for the end of the frame being drawn: the file and who to tell.
  std::vector<std::pair<std::filesystem::path, std::function<void(std::string)>>> _pendingShares;
  bool _menuShown = false;
  PieceColor _shownSide = PieceColor::White;
  std::vector<Vec2> _previousTouches;
  // The tie-break and armageddon banners slide like the draw banner.
  presentation::DrawEffect* _tieBreak = nullptr;
  presentation::DrawEffect* _armageddon = nullptr;
};

// [SECTION] start-up
bool WindowApp::Open(std::string& error) {
  platform::WindowOptions wo;
  wo.title = _options.title;
  wo.width = _options.width;
  wo.height = _options.height;
  wo.vsync = _options.vsync;
  _window = platform::Window::Create(wo, error);
  if (!_window) return false;
  if (!_renderer.Init(error)) return false;
  platform::RenderOptions ro;
  ro.msaaSamples = _options.msaa;
  ro.shadows = _options.shadows;
  _renderer.SetOptions(ro);
  const float scale = std::clamp(static_cast<float>(_window->Height()) / 1080.0f, 0.7f, 2.0f);
  if (!_imgui.Init(*_window, scale, error)) return false;
  BuildScene();
  BuildEffects();
  RegisterCommands();
  BindUiScene();
  // Sharing captures the frame as drawn and puts its text on the desktop's clipboard.
  _root.Services().Share().SetSurface(
      {[this](const std::filesystem::path& file, std::function<void(std::string)> done) {
         _pendingShares.emplace_back(file, std::move(done));
       },
       [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }});
  _root.Input().SetBlocker([this](const Vec2& p) { return _imgui.BlocksPointer(p); });
  _subscriptions.push_back(_root.Loop().OnUpdate([this] {
    PollGestures();
    FollowSession();
  }));
  UpdateViewport();
  if (!_catalog.Sync(_renderer, error)) return false;
  spdlog::info("window open: {}x{} on {}", _window->Width(), _window->Height(),
               _window->RendererName());
  return true;
}

void WindowApp::BuildScene() {
  platform::Scene& scene = _root.BoardScene();
  cgChessBoardScript& board = _root.Board();
  std::vector<platform::SceneObject*> squares;
  for (cgSquareScript* s : board.getSquares()) {
    squares.push_back(&s->Owner());
    // The board model gives the squares their look; the session's colours tint it.
    s->startColor = Vec4(1, 1, 1, 1);
    s->recentMoveColor = kRecentMoveTint;
    s->legalMoveToColor = kLegalMoveTint;
    s->changeColor(s->startColor);
  }
  std::vector<platform::SceneObject*> holders;
  for (cgChessPieceScript* p : scene.FindComponents<cgChessPieceScript>(true))
    if (p->threeDPieceHolder) holders.push_back(p->threeDPieceHolder);
  _boardRoot = board.chessSquareHolder ? board.chessSquareHolder->Parent() : scene.Find("Board");
  if (!_boardRoot) _boardRoot = &scene.CreateObject("Board");
  // Captured pieces file beside the board, on the table.
  board.whiteDeadPiecesLocation =
      Vec3(-5.6f, presentation::kTableTop, board.whiteDeadPiecesLocation.z);
  board.blackDeadPiecesLocation =
      Vec3(5.6f, presentation::kTableTop, board.blackDeadPiecesLocation.z);

  _assets = std::make_unique<presentation::StandardAssets>(_catalog);
  presentation::CustomizationObjects objects =
      presentation::BuildCustomizationObjects(*_assets, scene, *_boardRoot, squares, holders);
  for (presentation::Environment* room : objects.rooms)
    room->skySink = [this](const platform::Lighting& lighting) {
      platform::Lighting l = lighting;
      l.shadowCenter = _boardRoot->Position();
      _renderer.SetLighting(l);
    };

  platform::Camera& camera = _root.MainCamera();
  _camera = &camera.Owner().AddComponent<presentation::CameraRotate>();
  _camera->_camera = &camera;
  _camera->cameraTransform = &camera.Owner();
  _camera->tweens = &_root.Loop().GetTweens();
  _camera->nextFrame = [this](std::function<void()> fn) { _root.Loop().NextFrame(std::move(fn)); };
  _camera->_chessBoard.firstMoveColor = [this] { return PlayerSide(); };
  _camera->_chessBoard.boardHeight = [this] { return _boardRoot->Position().y; };
  _camera->_chessBoard.pieceHeldWithRotation = [this] {
    return _root.Board()._downPiece != nullptr && _root.Board().Rotation;
  };
  _camera->_chessBoard.menuBlocksRotation = [this] {
    return _root.Menu().flags.ActiveMenu && !_root.Menu().flags.IsCustomization;
  };
  _camera->distanceMin2D = 4.5f;
  _camera->distanceMax2D = 9.0f;
  presentation::PlaceDefaultViewpoints(*_camera, scene, _boardRoot->Position());
  _camera->Initialize();

  presentation::CustomizationHooks hooks;
  hooks.firstMoveColor = [this] { return PlayerSide(); };
  hooks.twistColorTo = [this](PieceColor c, bool save) { _root.Board().TwistColorTo(c, save); };
  hooks.clearMaterialSetted = [this] { _root.Board().IsMaterialSetted = false; };
  hooks.isCustomization = [this] { return _root.Menu().flags.IsCustomization; };
  hooks.playMusic = [this](presentation::TypeEnvironment room) {
    if (_options.playRoomMusic) _options.playRoomMusic(static_cast<int>(room));
  };
  _customization = std::make_unique<presentation::Customization>(objects, *_boardRoot, _camera,
                                                                 std::move(hooks));
  _customization->SetEnvironment(presentation::TypeEnvironment::Room, false);
  _customization->SetBoardType(presentation::TypeBoard::Wood);
  _customization->SetFiguresType(presentation::TypeBoard::Wood);
  if (auto* model = _customization->CurrentBoard())
    model->RotateMarkup(_root.Board().FirstMoveInCurrentGame() == PieceColor::Black
                            ? PieceColor::Black
                            : PieceColor::White);
  // Start at the player's side, without the flight.
  _camera->RotateTo(_root.Board().FirstMoveInCurrentGame() == PieceColor::Black
                        ? CameraState::Black
                        : CameraState::White,
                    true);
  _camera->movementGamePlay.Complete();
  _camera->rotateGamePlay.Complete();
}

void WindowApp::BuildEffects() {
  platform::Scene& scene = _root.BoardScene();
  platform::SceneObject& root = scene.CreateObject("Effects");
  auto make = [&]<class T>(const char* name) -> T& {
    platform::SceneObject& o = scene.CreateObject(name, &root);
    o.SetActive(false);
    T& e = o.AddComponent<T>();
    e.loop = &_root.Loop();
    return e;
  };
  _check = &make.operator()<presentation::CheckEffect>("CheckEffect");
  _mate = &make.operator()<presentation::CheckMate>("CheckMate");
  _draw = &make.operator()<presentation::DrawEffect>("DrawEffect");
  _win = &make.operator()<presentation::WinEffect>("WinEffect");
  _thinking = &make.operator()<presentation::ThinkingEffect>("ThinkingEffect");
  _tieBreak = &make.operator()<presentation::DrawEffect>("TayBreakEffect");
  _armageddon = &make.operator()<presentation::DrawEffect>("ArmagedonEffect");
  for (presentation::SlideBanner* banner : {static_cast<presentation::SlideBanner*>(_draw),
                                            static_cast<presentation::SlideBanner*>(_win),
                                            static_cast<presentation::SlideBanner*>(_tieBreak),
                                            static_cast<presentation::SlideBanner*>(_armageddon)}) {
    banner->rectWidth = 640;
    banner->startPos = -banner->rectWidth / 2;
    banner->Owner().SetLocalPosition(Vec3(banner->startPos, 0, 0));
    banner->screenWidth = [this] { return _window->Width(); };
  }
}

void WindowApp::RegisterCommands() {
  auto reply = [this](const char* what) {
    return [this, what](const ConsoleArgs& args) {
      std::string error;
      if (args.empty() || !Customize(what, args[0], error))
        spdlog::warn("{}: {}", what, error.empty() ? "needs a value" : error);
    };
  };
  Console().Register("shadows", "shadows on|off: the shadow map", reply("shadows"));
  Console().Register("camera", "camera white|black|custom|precustom|2d: fly the camera",
                     reply("camera"));
  Console().Register("board", "board Glass|Metal|Wood|SecondWood|Plastic", reply("board"));
  Console().Register("pieces", "pieces Glass|Metal|Wood|SecondWood|Plastic", reply("pieces"));
  Console().Register("room", "room Room|Library|SecondLibrary|Office|LoftOffice|Caffe|...",
                     reply("room"));
}

// [SECTION] events
void WindowApp::PumpEvents() {
  platform::PointerInput& input = _root.Input();
  platform::FrameLoop& loop = _root.Loop();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_TEXTINPUT && _skipText) {
      _skipText = false;
      continue;
    }
    if (e.type == SDL_KEYDOWN &&
        (e.key.keysym.sym == SDLK_F1 || e.key.keysym.scancode == SDL_SCANCODE_GRAVE)) {
      _console.Toggle();
      _skipText = e.key.keysym.scancode == SDL_SCANCODE_GRAVE;
      continue;
    }
    _imgui.ProcessEvent(e);
    switch (e.type) {
      case SDL_QUIT:
        loop.RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            _minimized = true;
            loop.SendToBackground();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            loop.SendToBackground();
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            _minimized = false;
            loop.BringToForeground();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateViewport();
            break;
          case SDL_WINDOWEVENT_CLOSE:
            loop.RequestQuit();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const Vec2 p(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        const platform::MouseButton b =
            e.button.button == SDL_BUTTON_LEFT    ? platform::MouseButton::Left
            : e.button.button == SDL_BUTTON_RIGHT ? platform::MouseButton::Right
                                                  : platform::MouseButton::Middle;
        if (e.type == SDL_MOUSEBUTTONDOWN)
          input.MouseDown(b, p);
        else
          input.MouseUp(b, p);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.MouseMove(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEWHEEL:
        if (!_imgui.BlocksPointer(input.MousePosition())) _wheel += static_cast<float>(e.wheel.y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vec2 p(e.tfinger.x * static_cast<float>(_window->Width()),
                     e.tfinger.y * static_cast<float>(_window->Height()));
        auto it = _fingers.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
          int id = 0;
          while (std::any_of(_fingers.begin(), _fingers.end(),
                             [&](auto& f) { return f.second == id; }))
            ++id;
          _fingers[e.tfinger.fingerId] = id;
          input.TouchDown(id, p);
        } else if (it != _fingers.end()) {
          if (e.type == SDL_FINGERMOTION) {
            input.TouchMove(it->second, p);
          } else {
            input.TouchUp(it->second, p);
            _fingers.erase(it);
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

void WindowApp::PollGestures() {
  platform::PointerInput& input = _root.Input();
  const Vec2 gesture = input.GestureDelta();
  if (gesture != Vec2(0)) _camera->OnDrag(gesture, 2);
  // Pinches through the camera's own reader; the wheel as zoom steps.
  std::vector<Vec2> touches, deltas;
  for (int i = 0; i < input.TouchCount(); ++i) {
    const platform::Pointer* p = input.GetPointer(i);
    if (p && p->source == platform::PointerSource::Touch) {
      touches.push_back(p->position);
      deltas.push_back(Vec2(0));
    }
  }
  if (touches.size() == _previousTouches.size())
    for (std::size_t i = 0; i < touches.size(); ++i) deltas[i] = touches[i] - _previousTouches[i];
  _previousTouches = touches;
  _camera->_zoom.Update(touches, deltas, *_camera);
  if (_wheel != 0) {
    _camera->Scroll(_wheel * 0.1f);
    _wheel = 0;
  }
}

// [SECTION] following the session
void WindowApp::FollowSession() {
  cgChessBoardScript& board = _root.Board();
  // The menu shows the board from the pre-game view with both sides' labels; a game looks
  // from the player's side (or from above in 2D).
  if (_root.Menu().flags.ActiveMenu != _menuShown || (!_menuShown && PlayerSide() != _shownSide)) {
    _menuShown = _root.Menu().flags.ActiveMenu;
    _shownSide = PlayerSide();
    BoardType* model = _customization->CurrentBoard();
    if (_menuShown) {
      if (!_root.Menu().flags.IsCustomization) _camera->RotateTo(CameraState::Precustom, true);
      if (model) model->RotateMarkup(PieceColor::None);
    } else {
      const PieceColor side = board.FirstMoveInCurrentGame() == PieceColor::Black
                                  ? PieceColor::Black
                                  : PieceColor::White;
      _camera->RotateTo(_dimension == Dimension::TwoD ? CameraState::TwoD
                        : side == PieceColor::Black   ? CameraState::Black
                                                      : CameraState::White,
                        true);
      if (model) model->RotateMarkup(side);
    }
  }
  const Dimension wanted =
      _root.Ui().dimension == GameDimension::TwoD ? Dimension::TwoD : Dimension::ThreeD;
  if (wanted != _dimension) SetDimension(wanted);
  auto played = [this](const BoardEffect& effect) {
    int& seen = _seenPlays[&effect];
    const bool fresh = effect.Plays() > seen;
    seen = effect.Plays();
    return fresh;
  };
  if (played(board._checkEffect) | played(board._checkEffectOpponent)) _check->Play();
  if (played(board._gameOverEffect)) _mate->Play();
  if (!board._gameOverEffect.IsPlaying() && _mate->IsPlayed()) _mate->Stop();
  if (played(board._drawEffect)) _draw->Play();
  if (played(board._tayBreak)) _tieBreak->Play();
  if (played(board._armageddonEffect)) _armageddon->Play();
  const bool thinking = board.ThinkingEffect.IsPlaying() || board.ThinkingEffectPlayer.IsPlaying();
  if (thinking && !_thinking->Owner().ActiveSelf()) _thinking->Play();
  if (!thinking && _thinking->Owner().ActiveSelf()) _thinking->Stop();
}

void WindowApp::SetDimension(Dimension dimension) {
  _dimension = dimension;
  _customization->SetFigureTypeWith(_customization->CurrentFigure, dimension);
  if (dimension == Dimension::TwoD) {
    _camera->RotateTo(CameraState::TwoD, true, false);
  } else {
    _camera->RotateTo(_root.Board().FirstMoveInCurrentGame() == PieceColor::Black
                          ? CameraState::Black
                          : CameraState::White,
                      true);
  }
}

cgChessPieceScript* WindowApp::KingInCheck() const {
  const int king = _root.Board().whiteTurnToMove ? 6 : -6;
  for (cgChessPieceScript* p : _root.Board().LivePieces())
    if (p->Code() == king) return p;
  return nullptr;
}

// [SECTION] drawing
void WindowApp::UpdateViewport() {
  if (!_window) return;
  _root.MainCamera().SetViewport(static_cast<float>(_window->Width()),
                                 static_cast<float>(_window->Height()));
}

void WindowApp::CollectOverlayItems(std::vector<platform::DrawItem>& items) {
  if (!_check->Owner().ActiveSelf() || _dimension == Dimension::TwoD) return;
  cgChessPieceScript* king = KingInCheck();
  if (!king) return;
  // A red glow under the king in check, pulsing while the banner shows.
  const float t = _check->ShownFor();
  const float pulse = 0.75f + 0.25f * std::sin(t * 6.0f);
  platform::DrawItem glow;
  glow.mesh = _assets->GlowMesh();
  glow.material = _assets->GlowMaterial();
  glow.model = glm::translate(platform::Mat4(1.0f), king->Owner().Position() + Vec3(0, 0.012f, 0));
  glow.color = Vec4(1, 1, 1, pulse);
  glow.castShadows = false;
  glow.sortingOrder = -1;
  items.push_back(glow);
}

void WindowApp::DrawOverlay() {
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const float w = static_cast<float>(_window->Width());
  const float h = static_cast<float>(_window->Height());
  const float scale = std::clamp(h / 1080.0f, 0.7f, 2.0f);
  auto banner = [&](const char* text, float cx, float cy, float alpha, ImU32 accent, ImFont* font) {
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text);
    const float padX = 60 * scale, padY = 18 * scale;
    const ImVec2 a(cx - size.x / 2 - padX, cy - size.y / 2 - padY);
    const ImVec2 b(cx + size.x / 2 + padX, cy + size.y / 2 + padY);
    const auto fade = [&](ImU32 c) {
      return (c & 0x00FFFFFFu) | (static_cast<ImU32>(((c >> 24) & 0xFF) * alpha) << 24);
    };
    dl->AddRectFilled(a, b, fade(IM_COL32(12, 12, 20, 225)), 12 * scale);
    dl->AddRect(a, b, fade(accent), 12 * scale, 0, 2 * scale);
    dl->AddText(font, font->FontSize, ImVec2(cx - size.x / 2, cy - size.y / 2), fade(accent), text);
  };
  ImFont* title = _imgui.Font(platform::UiFont::TitleLarge);
  const ImU32 gold = IM_COL32(0xD7, 0xBB, 0x75, 255);
  auto envelope = [](float t, float length) {
    return std::clamp(std::min(t / 0.25f, (length - t) / 0.4f), 0.0f, 1.0f);
  };
  if (_check->Owner().ActiveSelf())
    banner("CHECK", w / 2, h * 0.2f, envelope(_check->ShownFor(), 3), gold, title);
  if (_mate->Owner().ActiveSelf())
    banner("CHECKMATE", w / 2, h * 0.22f, envelope(_mate->ShownFor(), 3.8f),
           IM_COL32(235, 120, 90, 255), title);
  if (_draw->Owner().ActiveSelf())
    banner("DRAW", _draw->Owner().LocalPosition().x, h * 0.4f, 1, gold, title);
  if (_win->Owner().ActiveSelf())
    banner("YOU WIN", _win->Owner().LocalPosition().x, h * 0.4f, 1, gold, title);
  if (_tieBreak->Owner().ActiveSelf())
    banner("TIE-BREAK", _tieBreak->Owner().LocalPosition().x, h * 0.4f, 1, gold, title);
  if (_armageddon->Owner().ActiveSelf())
    banner("ARMAGEDDON", _armageddon->Owner().LocalPosition().x, h * 0.4f, 1,
           IM_COL32(235, 120, 90, 255), title);
  if (_thinking->Owner().ActiveSelf()) {
    ImFont* font = _imgui.Font(platform::UiFont::BodyLarge);
    // Measure with three dots so the pill does not jump as they come and go.
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, "THINKING...");
    const float cx = w / 2, cy = h - 60 * scale;
    const ImVec2 a(cx - size.x / 2 - 28 * scale, cy - size.y / 2 - 10 * scale);
    const ImVec2 b(cx + size.x / 2 + 28 * scale, cy + size.y / 2 + 10 * scale);
    dl->AddRectFilled(a, b, IM_COL32(12, 12, 20, 200), (b.y - a.y) / 2);
    dl->AddRect(a, b, IM_COL32(0xD7, 0xBB, 0x75, 120), (b.y - a.y) / 2, 0, 1.5f * scale);
    dl->AddText(font, font->FontSize, ImVec2(cx - size.x / 2, cy - size.y / 2), gold,
                _thinking->_text.c_str());
  }
}

void WindowApp::Frame(platform::Image* capture) {
  PumpEvents();
  if (_customization) {
    std::string error;
    if (!_catalog.Sync(_renderer, error)) spdlog::error("assets: {}", error);
  }
  _items.clear();
  platform::CollectDrawItems(_root.BoardScene(), _items);
  CollectOverlayItems(_items);
  const platform::CameraView view = platform::ViewOf(_root.MainCamera());
  _renderer.Render(view, _items, _window->DrawableWidth(), _window->DrawableHeight());
  _imgui.NewFrame();
  if (_options.drawUi) _options.drawUi();
  DrawOverlay();
  _console.Draw();
  _imgui.Render();
  if (capture) *capture = _window->ReadPixels();
  if (!_pendingShares.empty()) {
    const platform::Image shot = _window->ReadPixels();
    auto shares = std::move(_pendingShares);
    _pendingShares.clear();
    for (auto& [file, done] : shares) {
      std::string error;
      platform::SavePng(shot, file.string(), error);
      done(error);
    }
  }
  _window->Swap();
  if (!_firstFrameDrawn) {
    _firstFrameDrawn = true;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart)
            .count();
    spdlog::info("first frame drawn {:.0f} ms after start", ms);
  }
}

// [SECTION] the driver
bool WindowApp::Screenshot(const std::string& path, std::string& error) {
  // One frame first, so what was drawn roughly while it moved is smoothed in the picture.
  Frame(nullptr);
  platform::Image shot;
  Frame(&shot);
  return platform::SavePng(shot, path, error);
}

bool WindowApp::Resize(int width, int height, std::string& error) {
  if (!_window->Resize(width, height, error)) return false;
  UpdateViewport();
  return true;
}

bool WindowApp::Drag(float fromX, float fromY, float toX, float toY, std::string& error) {
  const int w = _window->Width(), h = _window->Height();
  auto inside = [&](float x, float y) { return x >= 0 && y >= 0 && x < w && y < h; };
  if (!inside(fromX, fromY) || !inside(toX, toY)) {
    error = "outside the window";
    return false;
  }
  // Real events through the window's own queue, with frames in between as a hand would give.
  auto push = [&](Uint32 type, float x, float y, float dx, float dy) {
    SDL_WarpMouseInWindow(_window->Handle(), static_cast<int>(x), static_cast<int>(y));
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(_window->Handle());
      e.motion.x = static_cast<Sint32>(x);
      e.motion.y = static_cast<Sint32>(y);
      e.motion.xrel = static_cast<Sint32>(dx);
      e.motion.yrel = static_cast<Sint32>(dy);
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = SDL_GetWindowID(_window->Handle());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<Sint32>(x);
      e.button.y = static_cast<Sint32>(y);
    }
    SDL_PushEvent(&e);
    PumpEvents();
    _root.Loop().Step();
    Frame(nullptr);
  };
  push(SDL_MOUSEMOTION, fromX, fromY, 0, 0);
  push(SDL_MOUSEBUTTONDOWN, fromX, fromY, 0, 0);
  const int steps = 8;
  float px = fromX, py = fromY;
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    const float x = fromX + (toX - fromX) * t, y = fromY + (toY - fromY) * t;
    push(SDL_MOUSEMOTION, x, y, x - px, y - py);
    px = x;
    py = y;
  }
  push(SDL_MOUSEBUTTONUP, toX, toY, 0, 0);
  return true;
}

std::optional<IWindowDriver::Point> WindowApp::SquareScreenPosition(int square) {
  // Whoever asks where a square is on screen (a script about to press it) wants the settled
  // view, not a point on a camera flight.
  _camera->movementGamePlay.Complete();
  _camera->rotateGamePlay.Complete();
  const auto squares = _root.Board().getSquares();
  if (square < 0 || square >= static_cast<int>(squares.size())) return std::nullopt;
  const auto p = _root.MainCamera().WorldToScreenPoint(
      squares[static_cast<std::size_t>(square)]->Owner().Position());
  if (!p || p->x < 0 || p->y < 0 || p->x >= static_cast<float>(_window->Width()) ||
      p->y >= static_cast<float>(_window->Height()))
    return std::nullopt;
  return Point{p->x, p->y};
}

void WindowApp::BindUiScene() {
  ui::SceneHooks& scene = _root.UiServices().scene;
  auto set = [this](const char* what, std::string value) {
    std::string error;
    if (!Customize(what, value, error)) spdlog::warn("{} {}: {}", what, value, error);
  };
  scene.showBoard = [set](int i) {
    set("board", std::string(presentation::TypeBoardName(static_cast<presentation::TypeBoard>(i))));
  };
  scene.showPieces = [set](int i) {
    set("pieces",
        std::string(presentation::TypeBoardName(static_cast<presentation::TypeBoard>(i))));
  };
  scene.showRoom = [set](int i) {
    set("room", std::string(presentation::TypeEnvironmentName(
                    static_cast<presentation::TypeEnvironment>(i))));
  };
  scene.setDimension = [set](bool twoD) { set("dimension", twoD ? "2d" : "3d"); };
  scene.cameraPreset = [this](const std::string& preset) {
    if (const auto state = ParseCamera(preset)) _camera->RotateTo(*state, false, false);
  };
  scene.zoomIn = [this] { _camera->Zoom(); };
  scene.zoomOut = [this] { _camera->Unzoom(); };
  scene.rotationEnabled = [this] { return _camera->EnableRotation(); };
  scene.setRotationEnabled = [this](bool on) { _camera->SetEnableRotation(on); };
  scene.shadows = [set](bool on) { set("shadows", on ? "on" : "off"); };
  scene.texture = [this](const std::string& path) { return _uiTextures.Get(path); };
  // The stored board, pieces and room now have a scene to show them.
  if (auto* customize = _root.Router().ScreenAs<ui::CustomizeView>(UIViewState::Customize))
    customize->LoadSelections();
}

bool WindowApp::Customize(const std::string& what, const std::string& value, std::string& error) {
  if (what == "shadows") {
    if (value != "on" && value != "off") {
      error = "shadows on|off";
      return false;
    }
    platform::RenderOptions o = _renderer.Options();
    o.shadows = value == "on";
    _renderer.SetOptions(o);
    return true;
  }
  if (what == "camera") {
    const auto state = ParseCamera(value);
    if (!state) {
      error = "unknown camera view " + value;
      return false;
    }
    _camera->RotateTo(*state, true, false);
    // The edge labels read from the side the camera looks from.
    if (auto* model = _customization->CurrentBoard();
        model && (*state == CameraState::White || *state == CameraState::Black))
      model->RotateMarkup(*state == CameraState::White ? PieceColor::White : PieceColor::Black);
    // Scripts look at the result at once.
    _camera->movementGamePlay.Complete();
    _camera->rotateGamePlay.Complete();
    return true;
  }
  if (what == "dimension") {
    if (value != "2d" && value != "3d") {
      error = "dimension 2d|3d";
      return false;
    }
    _root.Ui().dimension = value == "2d" ? GameDimension::TwoD : GameDimension::ThreeD;
    for (cgChessPieceScript* piece : _root.Board().LivePieces())
      piece->SetType(piece->Code(), false, true, _root.Ui().dimension);
    SetDimension(value == "2d" ? Dimension::TwoD : Dimension::ThreeD);
    return true;
  }
  if (what == "board" || what == "pieces") {
    const auto type = presentation::ParseTypeBoard(value);
    if (!type) {
      error = "unknown " + what + " " + value;
      return false;
    }
    if (what == "board") {
      _customization->SetBoardType(*type);
      if (auto* model = _customization->CurrentBoard())
        model->RotateMarkup(_root.Board().FirstMoveInCurrentGame() == PieceColor::Black
                                ? PieceColor::Black
                                : PieceColor::White);
    } else {
      _customization->SetFiguresType(*type);
      if (_dimension == Dimension::TwoD) _customization->SetFigureTypeWith(*type, Dimension::TwoD);
    }
    return true;
  }
  if (what == "room") {
    const auto type = presentation::ParseTypeEnvironment(value);
    if (!type) {
      error = "unknown room " + value;
      return false;
    }
    _customization->SetEnvironment(*type, false);
    return _catalog.Sync(_renderer, error);
  }
  error = "unknown setting " + what;
  return false;
}

}  // namespace

int RunWindowed(GameRoot& root, const WindowAppOptions& options,
                const std::function<int(IWindowDriver&)>& script) {
  WindowApp app(root, options);
  std::string error;
  if (!app.Open(error)) {
    spdlog::error("cannot open the window: {}", error);
    return 1;
  }
  if (script) return script(app);
  platform::FrameLoop& loop = root.Loop();
  while (!loop.QuitRequested()) {
    app.PumpEvents();
    if (app.Minimized()) {
      // Nothing to show; keep the queue alive without spinning.
      SDL_Delay(30);
      continue;
    }
    loop.Step();
    if (loop.QuitRequested()) break;
    app.RenderFrame();
  }
  return 0;
}

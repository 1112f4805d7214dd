#include "app/board_view.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "app/game_root.h"
#include "platform/scene.h"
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

// Softer stand-ins for the squares' highlight colours: they tint the board's own materials.
const Vec4 kRecentMoveTint{1.0f, 0.52f, 0.34f, 1.0f};
const Vec4 kLegalMoveTint{0.74f, 0.56f, 1.0f, 1.0f};
// A right-drag across the whole window height turns the camera by this many drag units (at
// the camera's sensitivity of half a degree each: 90 degrees), whatever the window's size.
constexpr float kDragUnitsPerWindowHeight = 180.0f;

// Names are matched exactly, in lower case. An unknown name gives nullopt, which FlyCamera ignores
// and Customize reports as an error.
std::optional<CameraState> ParseCamera(const std::string& name) {
  if (name == "white") return CameraState::White;
  if (name == "black") return CameraState::Black;
  if (name == "custom") return CameraState::Custom;
  if (name == "precustom") return CameraState::Precustom;
  if (name == "2d") return CameraState::TwoD;
  return std::nullopt;
}

}  // namespace

BoardView::BoardView(GameRoot& root, platform::Renderer& renderer, Hooks hooks)
    : _root(root), _renderer(renderer), _hooks(std::move(hooks)) {}

BoardView::~BoardView() {
  // The scene outlives the window: nothing of it may call back into this object.
  if (_customization)
    for (presentation::Environment* room : _customization->Objects().rooms) room->skySink = nullptr;
  // The camera component holds callbacks that capture this object, so it has to leave the camera's
  // object as well.
  if (_camera) _camera->Owner().RemoveComponent(*_camera);
}

float BoardView::BoardHeight() const {
  return _boardRoot->Position().y;
}

bool BoardView::PieceHeldWithRotation() const {
  return _root.Board().HeldPiece() != nullptr && _root.Board().Rotation();
}

bool BoardView::MenuBlocksRotation() const {
  return _root.Menu().flags.ActiveMenu && !_root.Menu().flags.IsCustomization;
}

// Whatever is not Black counts as White, so callers get one of two sides and never None.
PieceColor BoardView::PlayerSide() const {
  return _root.Board().FirstMoveInCurrentGame() == PieceColor::Black ? PieceColor::Black
                                                                     : PieceColor::White;
}

Result<Done> BoardView::Build() {
  BuildScene();
  BuildEffects();
  return _catalog.Sync(_renderer);
}

// [SECTION] building
void BoardView::BuildScene() {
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
  _boardRoot = board.SquareHolder() ? board.SquareHolder()->Parent() : scene.Find("Board");
  if (!_boardRoot) _boardRoot = &scene.CreateObject("Board");
  // Captured pieces file beside the board, on the table.
  board.SetCapturedRows(Vec3(-5.6f, presentation::kTableTop, board.WhiteCapturedRow().z),
                        Vec3(5.6f, presentation::kTableTop, board.BlackCapturedRow().z));

  _assets = std::make_unique<presentation::StandardAssets>(_catalog);
  presentation::CustomizationObjects objects =
      presentation::BuildCustomizationObjects(*_assets, scene, *_boardRoot, squares, holders);
  // The pieces change with every position set up (a review, a game from a position): the sets
  // dress the pieces there are, never a list of pieces since gone.
  for (presentation::FiguresType* set : objects.sets)
    set->figures = [this] {
      std::vector<platform::SceneObject*> out;
      for (cgChessPieceScript* p : _root.Board().AllPieces()) out.push_back(p->threeDPieceHolder);
      return out;
    };
  for (presentation::Environment* room : objects.rooms)
    room->skySink = [this](const platform::Lighting& lighting) {
      platform::Lighting l = lighting;
      l.shadowCenter = _boardRoot->Position();
      _renderer.SetLighting(l);
    };

  platform::Camera& camera = _root.MainCamera();
  _camera = &camera.Owner().AddComponent<presentation::CameraRotate>(
      _root.Platform().Prefs(), static_cast<const presentation::ICameraBoard&>(*this));
  _camera->_camera = &camera;
  _camera->cameraTransform = &camera.Owner();
  _camera->tweens = &_root.Loop().GetTweens();
  _camera->nextFrame = [this](std::function<void()> fn) { _root.Loop().NextFrame(std::move(fn)); };
  _camera->distanceMin2D = 4.5f;
  _camera->distanceMax2D = 9.0f;
  presentation::PlaceDefaultViewpoints(*_camera, scene, _boardRoot->Position());
  _camera->Initialize();

  _customization = std::make_unique<presentation::Customization>(
      objects, *_boardRoot, _camera, static_cast<presentation::ICustomizationHost&>(*this));
  _customization->SetEnvironment(presentation::TypeEnvironment::Room, false);
  _customization->SetBoardType(presentation::TypeBoard::Wood);
  _customization->SetFiguresType(presentation::TypeBoard::Wood);
  if (auto* model = _customization->CurrentBoard()) model->RotateMarkup(PlayerSide());
  // Start at the player's side, without the flight.
  _camera->RotateTo(PlayerSide() == PieceColor::Black ? CameraState::Black : CameraState::White,
                    true);
  _camera->movementGamePlay.Complete();
  _camera->rotateGamePlay.Complete();
}

void BoardView::TwistColorTo(PieceColor color) { _root.Board().TwistColorTo(color, false); }

void BoardView::ForgetPieceMaterials() { _root.Board().ForgetPieceMaterials(); }

bool BoardView::InCustomization() const { return _root.Menu().flags.IsCustomization; }

void BoardView::PlayRoomMusic(presentation::TypeEnvironment room) {
  if (_hooks.playRoomMusic) _hooks.playRoomMusic(static_cast<int>(room));
}

// Gives each effect an object of its own under one parent. The objects start inactive, and the
// active flag is what FollowSession, Animating and the banner overlay read as showing.
void BoardView::BuildEffects() {
  platform::Scene& scene = _root.BoardScene();
  platform::SceneObject& root = scene.CreateObject("Effects");
  // The effect type cannot be deduced from the arguments, so the calls below name it through
  // make.operator()<T>.
  auto make = [&]<class T>(const char* name) -> T& {
    platform::SceneObject& o = scene.CreateObject(name, &root);
    o.SetActive(false);
    T& e = o.AddComponent<T>();
    e.loop = &_root.Loop();
    return e;
  };
  _effects.check = &make.operator()<presentation::CheckEffect>("CheckEffect");
  _effects.mate = &make.operator()<presentation::CheckMate>("CheckMate");
  _effects.draw = &make.operator()<presentation::DrawEffect>("DrawEffect");
  _effects.win = &make.operator()<presentation::WinEffect>("WinEffect");
  _effects.thinking = &make.operator()<presentation::ThinkingEffect>("ThinkingEffect");
  _effects.tieBreak = &make.operator()<Scripts::Tournament::TayBreakEffect>("TayBreakEffect");
  _effects.armageddon = &make.operator()<Scripts::Tournament::ArmagedonEffect>("ArmagedonEffect");
  // Practically the red of the overlay's checkmate banner: 0.92, 0.47 and 0.35 of 255 are about
  // 235, 120 and 89.
  _effects.armageddon->endValueText = {0.92f, 0.47f, 0.35f, 1};
  _effects.nextRound = &make.operator()<Scripts::Tournament::NextRoundEffect>("NextRoundEffect");
  // Asked for when needed rather than stored, so a resized window is followed.
  _effects.nextRound->screenWidth = [this] { return _hooks.windowSize().x; };
  for (presentation::SlideBanner* banner :
       {static_cast<presentation::SlideBanner*>(_effects.draw),
        static_cast<presentation::SlideBanner*>(_effects.win)}) {
    // A banner 640 wide whose centre is at -320 spans -640 to 0, so it waits just outside the left
    // edge.
    banner->rectWidth = 640;
    banner->startPos = -banner->rectWidth / 2;
    banner->Owner().SetLocalPosition(Vec3(banner->startPos, 0, 0));
    banner->screenWidth = [this] { return _hooks.windowSize().x; };
  }
}

// [SECTION] every frame
void BoardView::Update(float wheelSteps) {
  // Gestures go first, so a view change the session asks for in the same frame comes after the
  // drag.
  PollGestures(wheelSteps);
  FollowSession();
}

// Feeds three kinds of input to the camera: drags, pinches and the wheel. windowSize is called
// without a check, so that hook must be set.
void BoardView::PollGestures(float wheelSteps) {
  platform::PointerInput& input = _root.Input();
  const Vec2 gesture = input.GestureDelta();
  if (gesture != Vec2(0)) {
    // Pixels become drag units by the window's height, so a drag turns the view as far in a
    // small window as in a large one.
    const float height = std::max(1.0f, _hooks.windowSize().y);
    // In a window 1080 pixels high a drag of 540 pixels becomes 90 units. The height is held to at
    // least 1, so a window of zero height cannot cause a division by zero.
    _camera->OnDrag(gesture * (kDragUnitsPerWindowHeight / height), 2);
  }
  // Pinches through the camera's own reader; the wheel as zoom steps.
  std::vector<Vec2> touches, deltas;
  // Only real touches are gathered, with zero movement to begin with; a mouse pointer must not
  // count as a finger.
  for (int i = 0; i < input.TouchCount(); ++i) {
    const platform::Pointer* p = input.GetPointer(i);
    if (p && p->source == platform::PointerSource::Touch) {
      touches.push_back(p->position);
      deltas.push_back(Vec2(0));
    }
  }
  // Movement is worked out by index, which makes sense only while the number of fingers is
  // unchanged. When one lands or lifts, the deltas stay zero for that frame, so the zoom does not
  // jump.
  if (touches.size() == _previousTouches.size())
    for (std::size_t i = 0; i < touches.size(); ++i) deltas[i] = touches[i] - _previousTouches[i];
  _previousTouches = touches;
  // Called on frames without touches too, with empty lists, so the reader can notice that the
  // fingers are gone.
  _camera->_zoom.Update(touches, deltas, *_camera);
  // One wheel step is 0.1 of a scroll unit, so three steps in a frame scroll by 0.3.
  if (wheelSteps != 0) _camera->Scroll(wheelSteps * 0.1f);
}

void BoardView::FollowSession() {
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
      // A suggestion lit for the game would stay lit behind the menu.
      board.ClearSuggestionColors();
    } else {
      _camera->RotateTo(_dimension == Dimension::TwoD     ? CameraState::TwoD
                        : _shownSide == PieceColor::Black ? CameraState::Black
                                                          : CameraState::White,
                        true);
      if (model) model->RotateMarkup(_shownSide);
    }
  }
  // Menus stand over the board in its room: the top view is the game's, and the game's screen
  // brings it back from the stored choice.
  if (_root.Menu().flags.ActiveMenu && _root.Ui().dimension == GameDimension::TwoD)
    ShowPiecesIn(GameDimension::ThreeD);
  const Dimension wanted =
      _root.Ui().dimension == GameDimension::TwoD ? Dimension::TwoD : Dimension::ThreeD;
  if (wanted != _dimension) SetDimension(wanted);
  auto played = [this](const BoardEffect& effect) {
    int& seen = _seenPlays[&effect];
    const bool fresh = effect.Plays() > seen;
    seen = effect.Plays();
    return fresh;
  };
  // Both effects are looked at, so that each one's plays are counted.
  const bool check = played(board.Effects().check);
  if (played(board.Effects().checkOpponent) || check) _effects.check->Play();
  if (played(board.Effects().gameOver)) _effects.mate->Play();
  if (!board.Effects().gameOver.IsPlaying() && _effects.mate->IsPlayed()) _effects.mate->Stop();
  if (played(board.Effects().draw)) _effects.draw->Play();
  if (played(board.Effects().tieBreak)) _effects.tieBreak->Play();
  if (played(board.Effects().armageddon)) _effects.armageddon->Play();
  if (_root.Ui().nextRoundBanners > _nextRoundsSeen) {
    _nextRoundsSeen = _root.Ui().nextRoundBanners;
    _effects.nextRound->Play();
  }
  const bool thinking =
      board.Effects().thinking.IsPlaying() || board.Effects().thinkingPlayer.IsPlaying();
  if (thinking && !_effects.thinking->Owner().ActiveSelf()) _effects.thinking->Play();
  if (!thinking && _effects.thinking->Owner().ActiveSelf()) _effects.thinking->Stop();
}

// Does nothing for an unknown room name, or before the customization exists.
void BoardView::ShowTournamentRoom(const std::string& room) {
  if (auto type = presentation::ParseTypeEnvironment(room); type && _customization)
    _customization->SetEnvironment(*type, true);
}

void BoardView::SetDimension(Dimension dimension) {
  _dimension = dimension;
  _customization->SetFigureTypeWith(_customization->CurrentFigure, dimension);
  ShowRoomFor(dimension);
  // A menu keeps its own view of the board.
  if (_menuShown) return;
  if (dimension == Dimension::TwoD) {
    _camera->RotateTo(CameraState::TwoD, true, false);
    // The top view turns with the player's colour; the edge labels read from that side.
    if (auto* model = _customization->CurrentBoard()) model->RotateMarkup(PlayerSide());
  } else {
    _camera->RotateTo(PlayerSide() == PieceColor::Black ? CameraState::Black : CameraState::White,
                      true);
  }
}

void BoardView::ShowPiecesIn(GameDimension dimension) {
  _root.Ui().dimension = dimension;
  for (cgChessPieceScript* piece : _root.Board().LivePieces())
    piece->SetType(piece->Code(), false, true, dimension);
  SetDimension(dimension == GameDimension::TwoD ? Dimension::TwoD : Dimension::ThreeD);
}

// Touches the room only when its state has to change, so repeated calls do no harm, and does
// nothing without a current room.
void BoardView::ShowRoomFor(Dimension dimension) {
  // The top view has a plain backdrop of its own: the room's walls and floor seen from above
  // are only odd shapes around the board.
  if (presentation::Environment* room = _customization->CurrentRoom())
    if (room->Owner().ActiveSelf() != (dimension != Dimension::TwoD))
      room->Owner().SetActive(dimension != Dimension::TwoD);
}

// Starts the flight and lets it run, whereas Customize finishes the tweens at once. The edge
// labels and the room stay as they are.
void BoardView::FlyCamera(const std::string& preset) {
  if (const auto state = ParseCamera(preset)) _camera->RotateTo(*state, false, false);
}

// In 2D the top view wins even while the menu is open. In 3D the menu gets its pre-game view and a
// game gets the player's side. The zoom distance is reset in every case.
void BoardView::ResetView() {
  if (_dimension == Dimension::TwoD) {
    _camera->RotateTo(CameraState::TwoD, true, false);
  } else if (!_menuShown) {
    _camera->RotateTo(PlayerSide() == PieceColor::Black ? CameraState::Black : CameraState::White,
                      true);
  } else {
    _camera->RotateTo(CameraState::Precustom, true);
  }
  _camera->ResetDistance();
}

// True while one of the listed effects is showing or the camera has not yet settled.
bool BoardView::Animating() const {
  const Effects& e = _effects;
  for (const platform::SceneObject* o :
       {&e.check->Owner(), &e.mate->Owner(), &e.draw->Owner(), &e.win->Owner(),
        &e.thinking->Owner(), &e.tieBreak->Owner(), &e.armageddon->Owner()})
    if (o->ActiveSelf()) return true;
  // The camera follows its target by easing, with no tween to show for it.
  if (_camera->isRotation) return true;
  // Easing may approach its target without meeting it exactly, so a gap below 0.001 counts as
  // arrived. An exact comparison could report movement long after the eye sees none.
  if (std::abs(_camera->distance - _camera->scrollDistance) > 1e-3f) return true;
  return false;
}

cgChessPieceScript* BoardView::KingInCheck() const {
  const int king = _root.Board().WhiteTurnToMove() ? 6 : -6;
  for (cgChessPieceScript* p : _root.Board().LivePieces())
    if (p->Code() == king) return p;
  return nullptr;
}

// Adds at most one item, and none in the top view or once the check effect has ended.
void BoardView::CollectOverlayItems(std::vector<platform::DrawItem>& items) {
  if (!_effects.check->Owner().ActiveSelf() || _dimension == Dimension::TwoD) return;
  cgChessPieceScript* king = KingInCheck();
  if (!king) return;
  // A red glow under the king in check, pulsing while the banner shows.
  const float t = _effects.check->ShownFor();
  // Swings between 0.5 and 1.0, about once a second (2 pi / 6 is 1.05 s), and is used as the
  // glow's alpha.
  const float pulse = 0.75f + 0.25f * std::sin(t * 6.0f);
  platform::DrawItem glow;
  glow.mesh = _assets->GlowMesh();
  glow.material = _assets->GlowMaterial();
  // Lifted by 0.012 so the glow does not share a plane with a surface at the king's own height.
  glow.model = glm::translate(platform::Mat4(1.0f), king->Owner().Position() + Vec3(0, 0.012f, 0));
  glow.color = Vec4(1, 1, 1, pulse);
  glow.castShadows = false;
  glow.sortingOrder = -1;
  items.push_back(glow);
}

// [SECTION] the look by name
std::optional<Vec2> BoardView::SquareScreenPosition(int square, const Vec2& window) {
  // Whoever asks where a square is on screen (a script about to press it) wants the settled
  // view, not a point on a camera flight.
  _camera->movementGamePlay.Complete();
  _camera->rotateGamePlay.Complete();
  const std::optional<Vec3> at = _root.Session().SquarePosition(square);
  if (!at) return std::nullopt;
  // A piece is pressed where it shows: one on a far rank stands behind the one in front of it.
  std::optional<Vec2> p;
  if (_root.Session().PieceObject(square))
    p = _root.PieceScreenPoint(square);
  else if (const auto onBoard = _root.MainCamera().WorldToScreenPoint(*at))
    p = Vec2(onBoard->x, onBoard->y);
  if (!p || p->x < 0 || p->y < 0 || p->x >= window.x || p->y >= window.y) return std::nullopt;
  return p;
}

Result<Done> BoardView::Customize(const std::string& what, const std::string& value) {
  if (what == "shadows") {
    if (value != "on" && value != "off") return Result<Done>::Fail("shadows on|off");
    platform::RenderOptions o = _renderer.Options();
    o.shadows = value == "on";
    _renderer.SetOptions(o);
    return Result<Done>::Ok({});
  }
  if (what == "camera") {
    const auto state = ParseCamera(value);
    if (!state) return Result<Done>::Fail("unknown camera view " + value);
    _camera->RotateTo(*state, true, false);
    // The edge labels read from the side the camera looks from; the top view turns with the
    // player's colour.
    if (auto* model = _customization->CurrentBoard()) {
      if (*state == CameraState::White || *state == CameraState::Black)
        model->RotateMarkup(*state == CameraState::White ? PieceColor::White : PieceColor::Black);
      else if (*state == CameraState::TwoD)
        model->RotateMarkup(PlayerSide());
    }
    ShowRoomFor(*state == CameraState::TwoD ? Dimension::TwoD : _dimension);
    // Scripts look at the result at once.
    _camera->movementGamePlay.Complete();
    _camera->rotateGamePlay.Complete();
    return Result<Done>::Ok({});
  }
  if (what == "dimension") {
    if (value != "2d" && value != "3d") return Result<Done>::Fail("dimension 2d|3d");
    ShowPiecesIn(value == "2d" ? GameDimension::TwoD : GameDimension::ThreeD);
    return Result<Done>::Ok({});
  }
  if (what == "board" || what == "pieces") {
    const auto type = presentation::ParseTypeBoard(value);
    if (!type) return Result<Done>::Fail("unknown " + what + " " + value);
    if (what == "board") {
      _customization->SetBoardType(*type);
      if (auto* model = _customization->CurrentBoard()) model->RotateMarkup(PlayerSide());
    } else {
      _customization->SetFiguresType(*type);
      if (_dimension == Dimension::TwoD) _customization->SetFigureTypeWith(*type, Dimension::TwoD);
    }
    return Result<Done>::Ok({});
  }
  if (what == "room") {
    const auto type = presentation::ParseTypeEnvironment(value);
    if (!type) return Result<Done>::Fail("unknown room " + value);
    _customization->SetEnvironment(*type, false);
    ShowRoomFor(_dimension);
    return _catalog.Sync(_renderer);
  }
  return Result<Done>::Fail("unknown setting " + what);
}

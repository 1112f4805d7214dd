// The board as the window shows it: the customisation objects (board, pieces, room) built over
// the session's scene, the camera that follows the player's side, and the board effects that
// follow the session's (check, mate, draw, thinking). No GL here beyond handing the renderer
// the room's light.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/renderer.h"
#include "presentation/asset_catalog.h"
#include "presentation/board_effects.h"
#include "presentation/camera_rotate.h"
#include "presentation/customization.h"
#include "presentation/standard_assets.h"
#include "rules/piece_types.h"
#include "session/board_mode.h"
#include "tournament/tournament_effects.h"

class GameRoot;
class BoardEffect;
class cgChessPieceScript;

class BoardView : private presentation::ICameraBoard, private presentation::ICustomizationHost {
 public:
  struct Hooks {
    // The window's size in pixels (banners slide across it, drags are scaled to it).
    std::function<platform::Vec2()> windowSize;
    std::function<void(int room)> playRoomMusic;
  };

  BoardView(GameRoot& root, platform::Renderer& renderer, Hooks hooks);
  ~BoardView();
  BoardView(const BoardView&) = delete;
  BoardView& operator=(const BoardView&) = delete;

  // Builds the customisation objects, the camera and the effects; uploads the assets.
  Result<Done> Build();
  // Uploads what the look changes added since the last call.
  Result<Done> SyncAssets() { return _catalog.Sync(_renderer); }

  // The frame's work in the loop's update phase: camera gestures and the session's effects.
  void Update(float wheelSteps);
  // Draw items beyond the scene's own (the glow under a king in check).
  void CollectOverlayItems(std::vector<platform::DrawItem>& items);
  // Something on the board moves or fades, so frames must be drawn: the camera flies or
  // follows, an effect shows, a piece glides.
  bool Animating() const;

  presentation::CameraRotate& Camera() { return *_camera; }
  // Flies the camera to a preset by name (white, black, custom, precustom, 2d); unknown names
  // are ignored.
  void FlyCamera(const std::string& preset);
  // Back to the player's view at the default distance (the Home key).
  void ResetView();
  // The window's look by name; see IWindowDriver::Customize.
  Result<Done> Customize(const std::string& what, const std::string& value);
  // Window-pixel position of a square as the settled camera shows it.
  std::optional<platform::Vec2> SquareScreenPosition(int square, const platform::Vec2& window);

  // The effects the banner overlay shows.
  struct Effects {
    presentation::CheckEffect* check = nullptr;
    presentation::CheckMate* mate = nullptr;
    presentation::DrawEffect* draw = nullptr;
    presentation::WinEffect* win = nullptr;
    presentation::ThinkingEffect* thinking = nullptr;
    // The knock-out banners fade in place; the next-round banner slides across.
    Scripts::Tournament::TayBreakEffect* tieBreak = nullptr;
    Scripts::Tournament::ArmagedonEffect* armageddon = nullptr;
    Scripts::Tournament::NextRoundEffect* nextRound = nullptr;
  };
  const Effects& GetEffects() const { return _effects; }
  // Puts a tournament level's room on the board (not stored as the player's room choice).
  void ShowTournamentRoom(const std::string& room);
  // The room on the screen (its TypeEnvironment number), none before the first.
  std::optional<int> ShownRoom() const {
    const auto type = _customization ? _customization->CurrentRoomType() : std::nullopt;
    return type ? std::optional<int>(static_cast<int>(*type)) : std::nullopt;
  }

 private:
  void BuildScene();
  void BuildEffects();
  void FollowSession();
  void PollGestures(float wheelSteps);
  void SetDimension(presentation::Dimension dimension);
  // The session's pieces and the piece set in `dimension` (the session places new pieces in
  // it too), then SetDimension.
  void ShowPiecesIn(GameDimension dimension);
  // The room shows around the 3D board only.
  void ShowRoomFor(presentation::Dimension dimension);
  cgChessPieceScript* KingInCheck() const;
  // The side the board is shown for: the player's colour, white while no game has one.
  PieceColor PlayerSide() const;
  // The board as the camera follows it and the customisation turns it.
  PieceColor FirstMoveColor() const override { return PlayerSide(); }
  void TwistColorTo(PieceColor color) override;
  void ForgetPieceMaterials() override;
  bool InCustomization() const override;
  void PlayRoomMusic(presentation::TypeEnvironment room) override;
  float BoardHeight() const override;
  bool PieceHeldWithRotation() const override;
  bool MenuBlocksRotation() const override;

  GameRoot& _root;
  platform::Renderer& _renderer;
  Hooks _hooks;
  presentation::AssetCatalog _catalog;
  std::unique_ptr<presentation::StandardAssets> _assets;
  std::unique_ptr<presentation::Customization> _customization;
  presentation::CameraRotate* _camera = nullptr;
  platform::SceneObject* _boardRoot = nullptr;
  Effects _effects;
  int _nextRoundsSeen = 0;
  std::map<const BoardEffect*, int> _seenPlays;
  presentation::Dimension _dimension = presentation::Dimension::ThreeD;
  bool _menuShown = false;
  PieceColor _shownSide = PieceColor::White;
  std::vector<platform::Vec2> _previousTouches;
};

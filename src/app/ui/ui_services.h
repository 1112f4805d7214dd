// What the screens are given by the composition root: the controllers they act through and
// the queries they read. A screen never writes a controller's fields; it calls operations.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class cgMenuScript;
class GameSession;
class cgGameOverScript;
class ReviewBoardView;
class PromotionView;
class SessionUi;
class ISoundPlayer;
class IAnalytics;
class Warning;
class KeyboardPlay;
class GameLibrary;
class PlayerProgress;
class Trainer;
struct TournamentParts;
class PlayerProfile;
class OpponentsScroller;
class PlatformContext;

namespace platform {
class FrameLoop;
}

namespace ui {

class Router;

// The 3D scene as the menus reach it. The window shows one; headless (HeadlessScene) the
// choices are only stored.
class IMenuScene {
 public:
  virtual ~IMenuScene() = default;
  // Board model, piece set and room by their enumeration values (presentation's TypeBoard and
  // TypeEnvironment).
  virtual void ShowBoard(int board) = 0;
  virtual void ShowPieces(int set) = 0;
  virtual void ShowRoom(int room) = 0;
  // The room on the screen now (a tournament level's room during its games); none without a
  // scene.
  virtual std::optional<int> ShownRoom() const = 0;
  // Camera: "white", "black", "custom", "precustom", "2d"; the distance; zoom steps.
  virtual void CameraPreset(const std::string& preset) = 0;
  virtual void CameraDistance(float distance) = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  virtual bool RotationEnabled() const = 0;
  // The player's lock setting: stored, with its change event.
  virtual void SetRotationEnabled(bool on) = 0;
  // Stops the camera following drags for now; the lock setting stays as the player left it.
  virtual void StopRotation() = 0;
  // The piece set in 2D (true) or 3D.
  virtual void SetDimension(bool twoD) = 0;
  // The main light's shadows (the low-graphics switch).
  virtual void Shadows(bool on) = 0;
  // A GL texture for a picture file (portraits, flags); 0 when it cannot be loaded.
  virtual std::uintptr_t Texture(const std::string& path) = 0;
  // A GL texture for pixels in memory (8-bit RGBA rows), kept under `key` and uploaded again
  // when `version` changes: the portrait, the chooser's thumbnails, the camera's preview.
  virtual std::uintptr_t PixelTexture(const std::string& key, int width, int height,
                                      const std::uint8_t* rgba, int version) = 0;
};

// No scene: nothing is drawn, the camera may turn, and no picture has a texture.
class HeadlessScene : public IMenuScene {
 public:
  void ShowBoard(int) override {}
  void ShowPieces(int) override {}
  void ShowRoom(int) override {}
  std::optional<int> ShownRoom() const override { return std::nullopt; }
  void CameraPreset(const std::string&) override {}
  void CameraDistance(float) override {}
  void ZoomIn() override {}
  void ZoomOut() override {}
  bool RotationEnabled() const override { return true; }
  void SetRotationEnabled(bool) override {}
  void StopRotation() override {}
  void SetDimension(bool) override {}
  void Shadows(bool) override {}
  std::uintptr_t Texture(const std::string&) override { return 0; }
  std::uintptr_t PixelTexture(const std::string&, int, int, const std::uint8_t*, int) override {
    return 0;
  }
};

struct UiServices {
  // The preference store, console, notices and data folder of the run (always set).
  PlatformContext* platform = nullptr;
  platform::FrameLoop* loop = nullptr;
  cgMenuScript* menu = nullptr;
  // The game's front (commands and the view in the squares on the screen).
  GameSession* session = nullptr;
  cgGameOverScript* gameOver = nullptr;
  ReviewBoardView* review = nullptr;
  PromotionView* promotion = nullptr;
  SessionUi* sessionUi = nullptr;
  ISoundPlayer* sound = nullptr;
  IAnalytics* analytics = nullptr;
  Router* router = nullptr;
  ::Warning* warning = nullptr;
  // The tournament career and its screens' models.
  ::TournamentParts* tournament = nullptr;
  // The player's name and portrait.
  ::PlayerProfile* profile = nullptr;
  // The opponent gallery's model (the catalogue's cards and the selection).
  OpponentsScroller* gallery = nullptr;
  // The scene the menus act on: the window's while one is open, else a headless one (always
  // set).
  IMenuScene* scene = nullptr;
  // Debug mode is on (extra colour choices, cheats).
  std::function<bool()> debugMode;
  // The share group's action: shares a screenshot with the boast text.
  std::function<void()> share;
  // Play from the keyboard, the game library, the engine program the review runs, and where a
  // square of the board is on screen (x, y in window pixels).
  KeyboardPlay* keyboard = nullptr;
  GameLibrary* library = nullptr;
  // The player's rating and the opening names.
  PlayerProgress* progress = nullptr;
  // Practice on the player's own mistakes.
  Trainer* training = nullptr;
  // The coach speaks in the game on the board (the setting, or a new player's first game).
  std::function<bool()> coachEnabled;
  std::string enginePath;
  std::function<std::pair<float, float>(int)> squareScreenPoint;
  // The four corners of a square on the board's surface, on screen (window pixels), in turn
  // round the square; empty when the square is not in view.
  std::function<std::vector<std::pair<float, float>>(int)> squareScreenCorners;
};

// The run's platform context, which the composition root always sets.
inline PlatformContext& Platform(const UiServices& services) {
  return *services.platform;
}

}  // namespace ui

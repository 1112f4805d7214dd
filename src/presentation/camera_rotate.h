// The board camera: orbits the board's centre on two-finger (right-button) drags, zooms by
// pinch, wheel or buttons, flies between the fixed viewpoints and switches to an orthographic
// top view for 2D. A locked camera keeps its pose and remembers it as a preset across runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/json_helpers.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "rules/piece_types.h"

class PrefsStore;

namespace presentation {

enum class CameraState {
  TwoD = 0,
  White = 1,
  Black = 2,
  Custom = 3,
  Precustom = 4,
  PlayerCustomPoint = 5
};

// A stored camera pose; y is relative to the board's height.
struct DataTransform {
  platform::Vec3 position{0, 0, 0};
  platform::Vec3 defaultPosition{0, 0, 0};
  platform::Quat rotation{1, 0, 0, 0};
  platform::Vec3 localScale{0, 0, 0};

  DataTransform() = default;
  DataTransform(const platform::Vec3& p, const platform::Quat& r, const platform::Vec3& s)
      : position(p), defaultPosition(p), rotation(r), localScale(s) {}
  static DataTransform From(const platform::SceneObject& transform);
  bool operator==(const DataTransform& other) const = default;
};

struct DataTransformList {
  std::vector<DataTransform> DataTransforms;
};

// JSON text of the list (keys "DataTransforms", "position", "defaultPosition", "rotation",
// "localScale"), and back; bad text gives an empty list.
std::string DataTransformListToJson(const DataTransformList& list);
DataTransformList DataTransformListFromJson(const std::string& text);
// Reads the list member by member: a component of the wrong type or outside a float's range
// keeps its default and is named in badMembers ("DataTransforms[1].rotation.w"); an entry that
// is no object is left out. Never throws.
LenientRead<DataTransformList> ReadDataTransformList(std::string_view text);

inline constexpr const char* kCameraPresetsKey = "CameraPresets";
inline constexpr const char* kEnableRotationKey = "EnableRotation";

// The list stored under "CameraPresets"; when it does not read cleanly, what reads is kept and
// the original stays under "CameraPresets.bad" (see KeepDamagedRecord).
std::vector<DataTransform> LoadCameraPresets(PrefsStore& store);

// The remembered poses, stored under "CameraPresets" on every add or remove.
class CameraPresets {
 public:
  // Loads the list from `store`, which keeps it.
  explicit CameraPresets(PrefsStore& store);
  // The last pose, or none; writing replaces the last pose in memory.
  std::optional<DataTransform> ActivePreset() const;
  void AddPreset(const DataTransform& data);
  void RemovePreset(const DataTransform& data);
  // Clears the list in memory only.
  void RemoveAllPreset();
  const std::vector<DataTransform>& List() const { return _list; }

 private:
  void Save();
  PrefsStore& _store;
  std::vector<DataTransform> _list;
};

class CameraRotate;

// Reads two-finger pinches into the camera's Scroll.
class CameraZoom {
 public:
  bool EnabledZoom = true;
  int MinDistanceForZoom = 8;
  bool Zoomed() const { return _zoomed; }
  // One frame of touches: positions and their movement this frame (pixels).
  void Update(const std::vector<platform::Vec2>& touches, const std::vector<platform::Vec2>& deltas,
              CameraRotate& camera);

 private:
  platform::Vec3 _touchStart{0, 0, 0};
  bool _zoomed = false;
};

// What the camera needs from the game session and the menu.
class ICameraBoard {
 public:
  virtual ~ICameraBoard() = default;
  // The side the board is shown for.
  virtual PieceColor FirstMoveColor() const = 0;
  // The board object's height.
  virtual float BoardHeight() const = 0;
  // A piece is held and the session's Rotation flag is set.
  virtual bool PieceHeldWithRotation() const = 0;
  // A menu is open outside the customisation screen.
  virtual bool MenuBlocksRotation() const = 0;
};

// A board at height 0 shown for white, with nothing held and no menu open: the camera's
// stand-in when it is built without one.
class StillCameraBoard : public ICameraBoard {
 public:
  PieceColor FirstMoveColor() const override { return PieceColor::White; }
  float BoardHeight() const override { return 0; }
  bool PieceHeldWithRotation() const override { return false; }
  bool MenuBlocksRotation() const override { return false; }
};

class CameraRotate : public platform::Component {
 public:
  // The lock setting and the presets are kept in `store`; `board` outlives the camera.
  CameraRotate(PrefsStore& store, const ICameraBoard& board)
      : _store(store), _presets(store), _board(board) {}
  explicit CameraRotate(PrefsStore& store);

  // [Events]
  platform::Event<bool> OnEnableRotation;
  platform::Event<> OnStartRotation, OnEndRotation;

  CameraState CurrentSate = CameraState::Precustom;
  platform::Camera* _camera = nullptr;
  CameraZoom _zoom;
  platform::Tweens* tweens = nullptr;
  platform::SceneObject* _targetPointCenter = nullptr;
  platform::SceneObject* _targetPointWhite = nullptr;
  platform::SceneObject* _targetPointBlack = nullptr;
  platform::SceneObject* _targetPointCustom = nullptr;
  platform::SceneObject* _targetPointPreCustom = nullptr;
  platform::SceneObject* _targetPoint2D = nullptr;
  platform::SceneObject* cameraTransform = nullptr;
  platform::SceneObject* target = nullptr;

  float distanceMin = 10, distanceMax = 30;
  float distanceMin2D = 10, distanceMax2D = 30;
  float yOffset = 0;
  float scrollSensitivity = 1000, scrollSensitivity2D = 1, scrollSmoothing = 10;
  float tiltMin = -85, tiltMax = 85;
  float rotationSensitivity = 0.5f, rotationSpeed = 20;
  float distance = 0, scrollDistance = 0, velocity = 0;
  float lookAngle = 0, tiltAngle = 0;
  platform::Quat rotation{1, 0, 0, 0};
  bool _enableRotation = false;
  bool zoomInvert = false;
  float _defaultHeightCameraBlack = 6.783039f;
  float _defaultHeightCameraWhite = 6.53544f;
  bool isRotation = false;
  platform::Vec3 lastFramePosition{0, 0, 0};
  platform::Tween movementGamePlay, rotateGamePlay;
  float _deafultScrollDistance = 12.5f;
  // Perspective field of view and the orthographic size the 2D view starts with.
  float fieldOfView = 40;
  float orthographicSize2D = 5.4f;

  // Call once the fields are set ("when created").
  void Initialize();

  // The stored lock setting (1 = may rotate; default 1).
  bool EnableRotation() const;
  void SetEnableRotation(bool value);
  CameraPresets& Presets() { return _presets; }

  void RotateTo(CameraState state, bool ignore = false, bool effect = false);
  void RotateToPreset(CameraState state);
  void RotateToNewColor(CameraState state);
  void MoveToCustomPoint(const DataTransform& trans, CameraState state, float speed);

  void Zoom() { Scroll(0.1f); }
  void Unzoom() { Scroll(-0.1f); }
  void Scroll(float scroll);
  void SetDistance(float d);
  void ResetDistance() { SetDistance(_deafultScrollDistance); }
  void Play();

  // A drag over the board: movement in pixels and the number of touches (a right-button drag
  // counts as two).
  void OnDrag(const platform::Vec2& delta, int touches);
  // The per-frame follow; runs after all updates.
  void LateUpdate(const platform::Time& time) override;

  // Orientation from pitch (positive looks down) and yaw in degrees.
  static platform::Quat Orientation(float tilt, float look);
  // Pitch and yaw of a rotation's view direction.
  static platform::Vec2 TiltAndLook(const platform::Quat& rotation);

  // The next-frame step of RotateToNewColor when the owner has no loop (tests call it).
  std::function<void(std::function<void()>)> nextFrame;
  float FrameTime() const { return _frameTime; }

 private:
  void CalculateCameraPosition();
  void ResetAngles();
  void UpdateAngle(const platform::SceneObject& viewpoint);
  void UpdateAngle(const platform::Quat& rotation);
  void RotateToGamePlay(CameraState state);
  void StopFlight();
  void SetPerspective(bool perspective);
  DataTransform PoseRelativeToBoard() const;
  float BoardHeight() const { return _board.BoardHeight(); }
  PieceColor FirstMove() const { return _board.FirstMoveColor(); }

  PrefsStore& _store;
  CameraPresets _presets;
  const ICameraBoard& _board;
  float _frameTime = 1.0f / 60.0f;
};

// Critically damped smoothing of `current` toward `target`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

// Places the five viewpoints around a board centred at `center` the way the camera expects them
// (side views `_deafultScrollDistance` from the centre at their default heights).
void PlaceDefaultViewpoints(CameraRotate& camera, platform::Scene& scene,
                            const platform::Vec3& center);

}  // namespace presentation

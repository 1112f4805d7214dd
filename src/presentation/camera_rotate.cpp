/*
 * Turns drags, pinches and view requests into a pose for the board camera, and keeps remembered
 * poses as JSON in the prefs store. In perspective, OnDrag sets a goal orientation and Scroll a
 * goal distance, and LateUpdate eases the camera toward both while _enableRotation is on. View
 * changes set the goal angles along with the pose, so the follow can take over from there.
 * _enableRotation is the live switch, whereas EnableRotation() reads the stored setting; the two
 * can differ, for example during a flight.
 */
#include "presentation/camera_rotate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/chess_utils_prefs.h"
#include "platform/damaged_record.h"
#include "platform/frame_loop.h"
#include "platform/prefs.h"

namespace presentation {

using platform::Quat;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

namespace {
// Degrees times this give radians; radians divided by it give degrees.
constexpr float kRad = std::numbers::pi_v<float> / 180.0f;
// Two orientations this far apart (as quaternions) differ by a hundredth of a degree.
constexpr float kSettledChord = 0.01f * kRad / 2;
}  // namespace

// [SECTION] poses and presets
DataTransform DataTransform::From(const SceneObject& transform) {
  return DataTransform(transform.Position(), transform.Rotation(), transform.LocalScale());
}

namespace {
nlohmann::json Vec(const Vec3& v) {
  return {{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

// Reads the components `axes` of member `name` of `entry` into `out` (glm order x, y, z, w);
// one that does not read keeps its value and is named in `bad`.
template <class Components>
void ReadComponents(const nlohmann::json& entry, const char* name, std::string_view axes,
                    Components& out, const std::string& where, std::vector<std::string>& bad) {
  auto it = entry.find(name);
  // An absent member is not damage: it keeps its default and is not named in `bad`.
  if (it == entry.end()) return;
  const std::string member = where + "." + name;
  if (!it->is_object()) {
    bad.push_back(member);
    return;
  }
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const std::string axis(1, axes[i]);
    // A missing axis also keeps its default silently, so a rotation without "w" reads with w = 1.
    if (auto c = it->find(axis); c != it->end() && !ReadJsonMember(*c, out[static_cast<int>(i)]))
      bad.push_back(member + "." + axis);
  }
}
}  // namespace

std::string DataTransformListToJson(const DataTransformList& list) {
  nlohmann::json array = nlohmann::json::array();
  for (const DataTransform& d : list.DataTransforms)
    array.push_back(
        {{"position", Vec(d.position)},
         {"defaultPosition", Vec(d.defaultPosition)},
         {"rotation",
          {{"x", d.rotation.x}, {"y", d.rotation.y}, {"z", d.rotation.z}, {"w", d.rotation.w}}},
         {"localScale", Vec(d.localScale)}});
  return nlohmann::json{{"DataTransforms", array}}.dump();
}

LenientRead<DataTransformList> ReadDataTransformList(std::string_view text) {
  LenientRead<DataTransformList> read{{}, {}, {}};
  // Empty text counts as an empty list, with no error reported.
  if (text.empty()) return read;
  const auto j = ParseJsonObject(text);
  if (!j) {
    read.error = j.error();
    return read;
  }
  const auto it = j->find("DataTransforms");
  if (it == j->end()) return read;
  if (!it->is_array()) {
    read.badMembers.push_back("DataTransforms");
    return read;
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& e = (*it)[i];
    // The index is the place in the stored array, so names stay right for later entries even after
    // one has been left out.
    const std::string where = "DataTransforms[" + std::to_string(i) + "]";
    if (!e.is_object()) {
      read.badMembers.push_back(where);
      continue;
    }
    DataTransform d;
    ReadComponents(e, "position", "xyz", d.position, where, read.badMembers);
    ReadComponents(e, "defaultPosition", "xyz", d.defaultPosition, where, read.badMembers);
    ReadComponents(e, "rotation", "xyzw", d.rotation, where, read.badMembers);
    ReadComponents(e, "localScale", "xyz", d.localScale, where, read.badMembers);
    read.value.DataTransforms.push_back(d);
  }
  return read;
}

// Drops the error and the bad member names; callers that must report damage use
// ReadDataTransformList.
DataTransformList DataTransformListFromJson(const std::string& text) {
  return std::move(ReadDataTransformList(text).value);
}

std::vector<DataTransform> LoadCameraPresets(PrefsStore& store) {
  // Without the key there is nothing to judge, so a first run never reaches KeepDamagedRecord.
  if (!store.HasKey(kCameraPresetsKey)) return {};
  const std::string text = store.RawBytes(kCameraPresetsKey).value_or("");
  LenientRead<DataTransformList> read = ReadDataTransformList(text);
  KeepDamagedRecord(
      store, kCameraPresetsKey, "the camera presets", text, read,
      read.error.empty() ? "what reads is kept, the rest takes its default" : "no preset is kept");
  return std::move(read.value.DataTransforms);
}

CameraPresets::CameraPresets(PrefsStore& store) : _store(store), _list(LoadCameraPresets(store)) {}

std::optional<DataTransform> CameraPresets::ActivePreset() const {
  // back() on an empty vector is undefined, hence the check.
  if (_list.empty()) return std::nullopt;
  return _list.back();
}

void CameraPresets::AddPreset(const DataTransform& data) {
  _list.push_back(data);
  Save();
}

void CameraPresets::RemovePreset(const DataTransform& data) {
  // Equality compares each float exactly, so a pose that was recomputed may not match. Only the
  // first match goes, and the list is saved even when none is found.
  auto it = std::find(_list.begin(), _list.end(), data);
  if (it != _list.end()) _list.erase(it);
  Save();
}

void CameraPresets::RemoveAllPreset() {
  _list.clear();
}

void CameraPresets::Save() {
  _store.SetString(kCameraPresetsKey, DataTransformListToJson({_list}));
}

namespace {
const ICameraBoard& StillBoard() {
  // A static lives until the program ends, so the reference a camera holds to it stays valid.
  static const StillCameraBoard still;
  return still;
}
}  // namespace

CameraRotate::CameraRotate(PrefsStore& store) : CameraRotate(store, StillBoard()) {}

// [SECTION] pinch
void CameraZoom::Update(const std::vector<Vec2>& touches, const std::vector<Vec2>& deltas,
                        CameraRotate& camera) {
  // While zoom is disabled _touchStart is left alone; only a frame without touches clears it.
  if (!EnabledZoom) {
    _zoomed = false;
    return;
  }
  if (touches.size() == 2 && deltas.size() == 2) {
    // The zero vector means "no start yet". The first finger's position is kept until all fingers
    // lift, and the pinch counts once that finger is MinDistanceForZoom pixels or more away from
    // it.
    if (_touchStart == Vec3(0)) _touchStart = Vec3(touches[0], 0);
    if (glm::length(touches[0] - Vec2(_touchStart)) >= static_cast<float>(MinDistanceForZoom)) {
      // Subtracting this frame's movement gives the finger gap of the previous frame.
      const float previous = glm::length((touches[0] - deltas[0]) - (touches[1] - deltas[1]));
      const float current = glm::length(touches[0] - touches[1]);
      _zoomed = true;
      // Spreading the fingers from 200 to 220 pixels gives Scroll(0.2), which brings the camera
      // nearer.
      camera.Scroll((current - previous) * 0.01f);
      return;
    }
  } else if (touches.size() == 1) {
    // Returning here keeps _zoomed as it was, so lifting one finger of a pinch does not end the
    // zoom at once.
    return;
  } else if (touches.empty()) {
    _touchStart = Vec3(0);
  }
  _zoomed = false;
}

// [SECTION] camera
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // The lower bound keeps the division below finite when smoothTime is 0, as it is in a frame with
  // deltaTime 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Polynomial approximation of exp(-x). LateUpdate passes smoothTime = 10 * deltaTime, so x is
  // 0.2 and e about 0.819 whatever the frame length: the zoom eases per frame, not per second.
  // From rest, the first step leaves about 98% of the gap.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float output = target + (change + temp) * e;
  // Never overshoot.
  if ((target - current > 0) == (output > target)) {
    // Also taken when current already equals target, which clears any leftover velocity.
    output = target;
    velocity = deltaTime > 0 ? (output - target) / deltaTime : 0;
  }
  return output;
}

// Views look along -z, so a negative turn about x points them down; roll is always 0.
Quat CameraRotate::Orientation(float tilt, float look) {
  return platform::QuatFromEuler(Vec3(-tilt, look, 0));
}

// Inverse of Orientation for views without roll: a view direction with y = -0.5 gives tilt 30.
// Roll is lost, and looking straight up or down leaves the yaw undetermined.
Vec2 CameraRotate::TiltAndLook(const Quat& rotation) {
  const Vec3 f = rotation * Vec3(0, 0, -1);
  // Rounding can push the component slightly past 1, where asin would return NaN.
  const float tilt = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) / kRad;
  const float look = std::atan2(-f.x, -f.z) / kRad;
  return Vec2(tilt, look);
}

// With the default limits of -85 and 85 the starting tilt is 0. The rotation is set before the
// position, which is computed from it.
void CameraRotate::Initialize() {
  distance = scrollDistance = _deafultScrollDistance;
  tiltAngle = (tiltMin + tiltMax) / 2;
  if (cameraTransform) {
    cameraTransform->SetRotation(Orientation(tiltAngle, lookAngle));
    rotation = cameraTransform->Rotation();
    CalculateCameraPosition();
    lastFramePosition = cameraTransform->Position();
  }
}

bool CameraRotate::EnableRotation() const {
  return ChessUtils::GetBool(_store, kEnableRotationKey, true);
}

void CameraRotate::SetEnableRotation(bool value) {
  // Listeners run before the flag and the stored setting change, so EnableRotation() still returns
  // the old value inside them.
  OnEnableRotation.Raise(value);
  _enableRotation = value;
  if (value) {
    _presets.RemoveAllPreset();
  } else {
    // Clearing first leaves exactly one preset, the pose being locked; AddPreset then writes that
    // list to the store.
    _presets.RemoveAllPreset();
    _presets.AddPreset(PoseRelativeToBoard());
  }
  ChessUtils::SetBool(_store, kEnableRotationKey, value);
}

DataTransform CameraRotate::PoseRelativeToBoard() const {
  if (!cameraTransform) return {};
  DataTransform d = DataTransform::From(*cameraTransform);
  // RotateToPreset adds the height back: a camera at y = 9 over a board at 2 is stored as 7, and
  // returns to 10 over a board at 3.
  d.position.y -= BoardHeight();
  d.defaultPosition = d.position;
  return d;
}

// The camera looks along -z, so +z in its own frame is behind it, and the target stays in front.
// With tilt 30, distance 12.5 and yOffset -0.65 it sits 12.5 * 0.5 - 0.65 = 5.6 above the target.
// Set the camera's rotation first, since the position follows from it.
void CameraRotate::CalculateCameraPosition() {
  if (!cameraTransform || !target) return;
  cameraTransform->SetPosition(target->Position() +
                               cameraTransform->Rotation() * Vec3(0, 0, distance) +
                               Vec3(0, yOffset, 0));
}

void CameraRotate::SetPerspective(bool perspective) {
  if (!_camera) return;
  _camera->projection = perspective ? platform::Camera::Projection::Perspective
                                    : platform::Camera::Projection::Orthographic;
  if (perspective) _camera->fieldOfView = fieldOfView;
}

void CameraRotate::ResetAngles() {
  // Undoes the 91 that the 2D view sets.
  tiltMax = 75;
  SetPerspective(true);
}

// Sets only the goal of the follow; the camera itself does not move here. Clearing the velocity
// stops an unfinished zoom from carrying into the new view. The tilt limits must already be those
// of that view.
void CameraRotate::UpdateAngle(const Quat& viewRotation) {
  velocity = 0;
  const Vec2 tl = TiltAndLook(viewRotation);
  lookAngle = tl.y;
  tiltAngle = std::clamp(tl.x, tiltMin, tiltMax);
  rotation = Orientation(tiltAngle, lookAngle);
}

void CameraRotate::UpdateAngle(const SceneObject& viewpoint) {
  UpdateAngle(viewpoint.Rotation());
}

void CameraRotate::StopFlight() {
  movementGamePlay.Kill();
  rotateGamePlay.Kill();
}

// Sets the current and the goal distance together, so there is nothing left to ease, and applies
// no limits.
void CameraRotate::SetDistance(float d) {
  distance = scrollDistance = d;
  CalculateCameraPosition();
}

// Brings the orbit centre to the board's height. PlaceDefaultViewpoints makes the same object the
// follow's target, so the orbit moves with it.
void CameraRotate::Play() {
  if (!_targetPointCenter) return;
  Vec3 p = _targetPointCenter->Position();
  p.y = BoardHeight();
  _targetPointCenter->SetPosition(p);
}

void CameraRotate::Scroll(float scroll) {
  // The stored setting decides here, not _enableRotation, so a locked camera ignores zoom in 2D as
  // well.
  if (scroll == 0 || !EnableRotation()) return;
  // The orthographic size changes at once, without easing. With zoomInvert it is kept in the
  // negated range, -30 to -10 by default.
  if (_camera && _camera->projection == platform::Camera::Projection::Orthographic) {
    float& size = _camera->orthographicSize;
    if (zoomInvert)
      size = std::clamp(size + scrollSensitivity2D * scroll, -distanceMax2D, -distanceMin2D);
    else
      size = std::clamp(size - scrollSensitivity2D * scroll, distanceMin2D, distanceMax2D);
    return;
  }
  // Only the goal moves; LateUpdate brings `distance` after it. At 1/60 s per frame, Zoom()'s 0.1
  // takes 0.1 * 1000 / 60, about 1.7 units, off the goal.
  scrollDistance = std::clamp(scrollDistance - _frameTime * scroll * scrollSensitivity, distanceMin,
                              distanceMax);
  CalculateCameraPosition();
}

void CameraRotate::RotateToGamePlay(CameraState state) {
  // Must come first: the viewpoint's height below is measured from the centre this call places.
  Play();
  // Keeps LateUpdate from pulling the camera toward the orbit while the tweens move it.
  _enableRotation = false;
  yOffset = -0.65f;
  ResetAngles();
  SetDistance(_deafultScrollDistance);
  SceneObject* viewpoint = state == CameraState::White ? _targetPointWhite : _targetPointBlack;
  CurrentSate = state;
  if (!viewpoint || !cameraTransform || !_targetPointCenter) return;
  Vec3 p = viewpoint->Position();
  // With the centre at y = 2, White's viewpoint goes to 2 + 6.53544, about 8.54.
  p.y = _targetPointCenter->Position().y +
        (state == CameraState::White ? _defaultHeightCameraWhite : _defaultHeightCameraBlack);
  viewpoint->SetPosition(p);
  // Gives the follow the viewpoint's angles, so it carries on from there once `arrive` turns it
  // on.
  UpdateAngle(*viewpoint);
  auto arrive = [this] {
    _enableRotation = true;
    _zoom.EnabledZoom = true;
  };
  if (!tweens) {
    cameraTransform->SetRotation(viewpoint->Rotation());
    cameraTransform->SetPosition(p);
    arrive();
    return;
  }
  rotateGamePlay = tweens->Rotate(*cameraTransform, viewpoint->Rotation(), 0.7f);
  movementGamePlay = tweens->Move(*cameraTransform, p, 0.7f);
  // Both tweens last 0.7 s; the end of the move alone counts as the arrival.
  movementGamePlay.OnComplete(arrive);
}

void CameraRotate::RotateTo(CameraState state, bool ignore, bool /*effect*/) {
  // A request for the state the camera is in, or flying to, changes nothing: stopping the
  // flight there would leave the camera halfway, with rotation off.
  if (state == CurrentSate && !ignore) return;
  StopFlight();
  switch (state) {
    case CameraState::TwoD:
      if (CurrentSate != CameraState::TwoD || ignore) {
        _zoom.EnabledZoom = true;
        // The top view looks straight down, a tilt of 90, which the usual limit of 75 would cut in
        // UpdateAngle.
        tiltMax = 91;
        yOffset = -0.65f;
        if (_targetPoint2D) UpdateAngle(*_targetPoint2D);
        SetPerspective(false);
        if (_camera) _camera->orthographicSize = orthographicSize2D;
        CalculateCameraPosition();
        // The pose set below must stay as it is; the follow would ease it back to the goal angles,
        // which carry no roll.
        _enableRotation = false;
        if (cameraTransform && _targetPoint2D) {
          cameraTransform->SetPosition(_targetPoint2D->Position());
          Quat q = _targetPoint2D->Rotation();
          // Black's player sees the board turned around.
          if (FirstMove() == PieceColor::Black) q = q * glm::angleAxis(180 * kRad, Vec3(0, 0, 1));
          cameraTransform->SetRotation(q);
        }
        CurrentSate = CameraState::TwoD;
      }
      break;
    case CameraState::White:
    case CameraState::Black:
      if (CurrentSate != state || ignore) RotateToGamePlay(state);
      break;
    case CameraState::Custom:
      if (CurrentSate != CameraState::Custom || ignore) {
        // With the follow on, the camera eases to the viewpoint's angles instead of jumping. Only
        // the viewpoint's rotation is used; its position is not read.
        _enableRotation = true;
        _zoom.EnabledZoom = true;
        yOffset = -0.65f;
        // Comes before UpdateAngle, so the new tilt is clamped to 75 and not to a limit left over
        // from 2D.
        ResetAngles();
        if (_targetPointCustom) UpdateAngle(*_targetPointCustom);
        CalculateCameraPosition();
        CurrentSate = CameraState::Custom;
      }
      break;
    case CameraState::Precustom:
      if (CurrentSate != CameraState::Precustom || ignore) {
        _zoom.EnabledZoom = false;
        if (_targetPointPreCustom) UpdateAngle(*_targetPointPreCustom);
        ResetAngles();
        yOffset = 5.03f;
        CalculateCameraPosition();
        _enableRotation = false;
        if (cameraTransform && _targetPointPreCustom) {
          cameraTransform->SetPosition(_targetPointPreCustom->Position());
          cameraTransform->SetRotation(_targetPointPreCustom->Rotation());
        }
        CurrentSate = CameraState::Precustom;
      }
      break;
    // No fixed viewpoint belongs to this state, so the pose and CurrentSate stay as they are.
    case CameraState::PlayerCustomPoint:
      break;
  }
}

void CameraRotate::RotateToPreset(CameraState state) {
  std::optional<DataTransform> preset = _presets.ActivePreset();
  if (!preset) {
    // `ignore` is true so that the side view is set up again even if the camera is already in that
    // state.
    RotateTo(FirstMove() == PieceColor::White ? CameraState::White : CameraState::Black, true);
    return;
  }
  preset->position.y += BoardHeight();
  MoveToCustomPoint(*preset, state, 0);
}

// Expects a world pose, with the board's height already added. A speed of 0 or less, or no tweens,
// places the camera at once; otherwise speed is the tween's duration. The follow stays off
// afterwards, so the exact pose holds.
void CameraRotate::MoveToCustomPoint(const DataTransform& trans, CameraState state, float speed) {
  _enableRotation = false;
  _zoom.EnabledZoom = true;
  StopFlight();
  if (_targetPointCenter)
    distance = scrollDistance = glm::length(trans.position - _targetPointCenter->Position());
  yOffset = -0.65f;
  ResetAngles();
  UpdateAngle(trans.rotation);
  if (cameraTransform) {
    if (speed <= 0 || !tweens) {
      cameraTransform->SetRotation(trans.rotation);
      cameraTransform->SetPosition(trans.position);
    } else {
      rotateGamePlay = tweens->Rotate(*cameraTransform, trans.rotation, speed);
      movementGamePlay = tweens->Move(*cameraTransform, trans.position, speed);
    }
  }
  CurrentSate = state;
}

void CameraRotate::RotateToNewColor(CameraState /*state*/) {
  // Only a locked camera needs this: it shows the same view from the opposite side and stores that
  // as the new preset.
  if (EnableRotation()) return;
  StopFlight();
  _enableRotation = true;
  if (cameraTransform && _targetPointCenter) {
    const Vec3 c = _targetPointCenter->Position();
    const Quat turn = glm::angleAxis(180 * kRad, Vec3(0, 1, 0));
    // Turns the offset from the centre, not the position itself: over a centre at the origin, (3,
    // 8, 10) becomes (-3, 8, -10).
    cameraTransform->SetPosition(c + turn * (cameraTransform->Position() - c));
    // Multiplying on the left turns about the world's vertical axis, which keeps the pitch.
    cameraTransform->SetRotation(turn * cameraTransform->Rotation());
    const float pitch = TiltAndLook(cameraTransform->Rotation()).x;
    lookAngle -= 180;
    tiltAngle = std::clamp(pitch, tiltMin, tiltMax);
    rotation = Orientation(tiltAngle, lookAngle);
  }
  // Ends the short spell with the follow on, and replaces the preset with the pose reached by
  // then.
  auto settle = [this] {
    _enableRotation = false;
    _presets.RemoveAllPreset();
    _presets.AddPreset(PoseRelativeToBoard());
    _zoom.EnabledZoom = true;
  };
  if (nextFrame)
    nextFrame(settle);
  else
    settle();
}

void CameraRotate::OnDrag(const Vec2& delta, int touches) {
  if (!cameraTransform || !target) return;
  if (!_enableRotation) return;
  if (_board.PieceHeldWithRotation()) return;
  if (_board.MenuBlocksRotation()) return;
  if (!isRotation) OnStartRotation.Raise();
  if (touches != 2) return;
  // At the default sensitivity of 0.5, a 40 pixel drag turns the goal by 20 degrees.
  lookAngle += delta.x * rotationSensitivity;
  tiltAngle = std::clamp(tiltAngle - rotationSensitivity * delta.y, tiltMin, tiltMax);
  rotation = Orientation(tiltAngle, lookAngle);
  // Stays set until LateUpdate sees the camera come to rest, which may be well after the fingers
  // lift.
  isRotation = true;
}

void CameraRotate::LateUpdate(const platform::Time& time) {
  // Keeps the last positive value, so a frame with deltaTime 0 does not cancel Scroll's step.
  if (time.deltaTime > 0) _frameTime = time.deltaTime;
  if (!cameraTransform || !target) return;
  const float dt = time.deltaTime;
  if (_enableRotation) {
    // At 1/60 s this covers a third of the remaining turn; frames of 50 ms or more cover all of
    // it, and the clamp prevents overshoot.
    const float t = std::clamp(dt * rotationSpeed, 0.0f, 1.0f);
    const Quat eased = glm::slerp(cameraTransform->Rotation(), rotation, t);
    // The last hundredth of a degree is a third of a pixel: the camera lands on its target
    // instead of creeping toward it for dozens of frames, each one drawn as a moving frame.
    const float left = std::min(glm::length(eased - rotation), glm::length(eased + rotation));
    // q and -q are the same rotation, so the smaller of the two differences counts.
    cameraTransform->SetRotation(left < kSettledChord ? rotation : eased);
    distance = SmoothDamp(distance, scrollDistance, velocity, dt * scrollSmoothing, dt);
    CalculateCameraPosition();
  }
  // Less than 0.01 units of movement since the last frame counts as rest. lastFramePosition may be
  // updated only after this test.
  if (isRotation && glm::length(cameraTransform->Position() - lastFramePosition) < 0.01f) {
    isRotation = false;
    OnEndRotation.Raise();
  }
  if (_zoom.Zoomed())
    distance = SmoothDamp(distance, scrollDistance, velocity, dt * scrollSmoothing, dt);
  lastFramePosition = cameraTransform->Position();
}

void PlaceDefaultViewpoints(CameraRotate& camera, platform::Scene& scene, const Vec3& center) {
  auto make = [&](const char* name) -> SceneObject& {
    // Reusing an object by name lets a second call move the viewpoints instead of adding
    // duplicates.
    SceneObject* existing = scene.Find(name);
    return existing ? *existing : scene.CreateObject(name);
  };
  SceneObject& c = make("TargetPointCenter");
  c.SetPosition(center);
  camera._targetPointCenter = &c;
  camera.target = &c;
  const float d = camera._deafultScrollDistance;
  auto side = [&](const char* name, float height, float look) -> SceneObject& {
    SceneObject& o = make(name);
    // The pose the follow settles in: `d` from the centre, `height` above it.
    const float tilt = std::asin(std::clamp((height + 0.65f) / d, -1.0f, 1.0f)) / kRad;
    const Quat q = CameraRotate::Orientation(tilt, look);
    o.SetRotation(q);
    // Same formula as CalculateCameraPosition with yOffset -0.65. For White, asin(7.18544 / 12.5)
    // is about 35.1 degrees, which puts the viewpoint 6.535 above the centre and about 10.2 along
    // +z; Black's lies along -z.
    o.SetPosition(center + q * Vec3(0, 0, d) + Vec3(0, -0.65f, 0));
    return o;
  };
  camera._targetPointWhite = &side("TargetPointWhite", camera._defaultHeightCameraWhite, 0);
  camera._targetPointBlack = &side("TargetPointBlack", camera._defaultHeightCameraBlack, 180);
  SceneObject& custom = make("TargetPointCustom");
  // Needs no position, since RotateTo takes just the angles and keeps the current distance.
  custom.SetRotation(CameraRotate::Orientation(30, 35));
  camera._targetPointCustom = &custom;
  SceneObject& pre = make("TargetPointPreCustom");
  pre.SetPosition(center + Vec3(9.5f, 5.5f, 13.5f));
  pre.LookAt(center + Vec3(0, -0.5f, 0));
  camera._targetPointPreCustom = &pre;
  SceneObject& top = make("TargetPoint2D");
  top.SetPosition(center + Vec3(0, 20, 0));
  // Screen up is -z, away from White's side, so White's edge of the board is at the bottom.
  top.SetRotation(platform::LookRotation(Vec3(0, -1, 0), Vec3(0, 0, -1)));
  camera._targetPoint2D = &top;
}

}  // namespace presentation

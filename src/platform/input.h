// Pointer input from the mouse or touches. A press casts a ray from the camera; the nearest
// collider hit, or the nearest ancestor of it that has pointer handlers, becomes the press
// target: it gets OnPointerDown, then OnDrag on every move of that pointer, OnPointerUp on
// release and OnClick when the release is over the same target. A right or middle mouse drag,
// or two touches moving together, make the camera gesture; the wheel and a two-touch pinch
// make the zoom value. The window feeds real events; tests and scripts inject them the same
// way (Press/MoveTo/Release for the primary pointer).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"
#include "platform/timers.h"

namespace platform {

class FrameLoop;

enum class PointerSource { Mouse, Touch };

// The id of the left mouse button's pointer; touches use their own ids (>= 0).
constexpr int kMousePointerId = -1;

struct PointerEventData {
  int pointerId = kMousePointerId;
  PointerSource source = PointerSource::Mouse;
  // Screen pixels, origin top-left.
  Vec2 position{0, 0};
  Vec2 pressPosition{0, 0};
  // Movement since the previous event of this pointer.
  Vec2 delta{0, 0};
  // The ray through `position` (valid when the input has a camera).
  Ray ray;
  // What the press hit (object, collider and world point); null object when nothing.
  RaycastHit pressHit;
  // The object that receives this pointer's events (the press target).
  SceneObject* target = nullptr;
};

// Implemented by components that take pointer events on their object.
class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData& /*event*/) {}
  virtual void OnDrag(const PointerEventData& /*event*/) {}
  virtual void OnPointerUp(const PointerEventData& /*event*/) {}
  virtual void OnClick(const PointerEventData& /*event*/) {}
};

// Pointer handlers as callbacks, for objects that need no class of their own. Each list runs
// in order; an empty list does nothing.
class PointerCallbacks : public Component, public IPointerHandler {
 public:
  using Handler = std::function<void(const PointerEventData&)>;
  std::vector<Handler> onDown, onDrag, onUp, onClick;

  void OnPointerDown(const PointerEventData& event) override { Run(onDown, event); }
  void OnDrag(const PointerEventData& event) override { Run(onDrag, event); }
  void OnPointerUp(const PointerEventData& event) override { Run(onUp, event); }
  void OnClick(const PointerEventData& event) override { Run(onClick, event); }

 private:
  static void Run(const std::vector<Handler>& handlers, const PointerEventData& event);
};

// One held pointer.
struct Pointer {
  int id = kMousePointerId;
  PointerSource source = PointerSource::Mouse;
  Vec2 position{0, 0};
  Vec2 pressPosition{0, 0};
  RaycastHit pressHit;
  SceneObject* target = nullptr;
  std::weak_ptr<const void> targetAlive;
};

enum class MouseButton { Left, Right, Middle };

class PointerInput {
 public:
  PointerInput() = default;
  PointerInput(const PointerInput&) = delete;
  PointerInput& operator=(const PointerInput&) = delete;

  // Where presses are cast; without a scene or an active camera, presses reach no object (the
  // pointer state and gestures still work).
  void SetScene(Scene* scene) { _scene = scene; }
  void SetCamera(Camera* camera) { _camera = camera; }
  // Press rays reach this far (world units) and test these layers.
  void SetRaycast(float maxDistance, std::uint32_t layerMask = kAllLayers);
  // A press for which `blocks(position)` is true is taken by the user interface above the
  // scene: the pointer is held but no object receives its events.
  void SetBlocker(std::function<bool(const Vec2&)> blocks) { _blocker = std::move(blocks); }

  // [Injection] events as the window delivers them, or as tests and scripts make them.
  void MouseDown(MouseButton button, const Vec2& position);
  void MouseMove(const Vec2& position);
  void MouseUp(MouseButton button, const Vec2& position);
  // Wheel steps (positive away from the user).
  void Wheel(float steps);
  void TouchDown(int id, const Vec2& position);
  void TouchMove(int id, const Vec2& position);
  void TouchUp(int id, const Vec2& position);
  // A pointer that ends without a release (touch cancelled, window lost the mouse): the
  // target gets OnPointerUp but no OnClick.
  void Cancel(int id);
  // The primary pointer (left mouse button).
  void Press(const Vec2& position) { MouseDown(MouseButton::Left, position); }
  void MoveTo(const Vec2& position) { MouseMove(position); }
  void Release(const Vec2& position) { MouseUp(MouseButton::Left, position); }

  // [State]
  // Pointers held now (touches and the left mouse button). During OnPointerUp the releasing
  // pointer still counts.
  int TouchCount() const { return static_cast<int>(_pointers.size()); }
  // The i-th held pointer in press order, or null.
  const Pointer* GetPointer(int index) const;
  // The last known mouse position, held or not.
  Vec2 MousePosition() const { return _mousePosition; }

  // [Gestures] accumulated over the current frame and cleared at its end.
  // Pixels moved by a right/middle mouse drag or by the centre of two touches.
  Vec2 GestureDelta() const { return _gestureDelta; }
  // Wheel steps plus the change of distance between two touches in pixels divided by
  // `pinchPixelsPerStep` (positive = spreading = zoom in).
  float Zoom() const { return _zoom; }
  float pinchPixelsPerStep = 100;
  // Clears the per-frame gesture values.
  void EndFrame();
  // Clears the gesture values in the end-of-frame phase of `loop` until disposed.
  Disposable AttachTo(FrameLoop& loop);

 private:
  Pointer* Find(int id);
  void Down(int id, PointerSource source, const Vec2& position);
  void Move(int id, const Vec2& position);
  void Up(int id, const Vec2& position, bool cancelled);
  void TwoTouchGesture(int movedId, const Vec2& from, const Vec2& to);
  PointerEventData Event(const Pointer& pointer, const Vec2& delta) const;
  SceneObject* LiveTarget(const Pointer& pointer) const;
  std::optional<RaycastHit> Cast(const Vec2& position) const;
  static SceneObject* HandlerObject(SceneObject* hit);
  static void Deliver(SceneObject* target, void (IPointerHandler::*method)(const PointerEventData&),
                      const PointerEventData& event);

  Scene* _scene = nullptr;
  Camera* _camera = nullptr;
  float _maxDistance = kInfinity;
  std::uint32_t _layerMask = kAllLayers;
  std::function<bool(const Vec2&)> _blocker;
  std::vector<Pointer> _pointers;
  Vec2 _mousePosition{0, 0};
  bool _rightHeld = false;
  bool _middleHeld = false;
  Vec2 _gestureDelta{0, 0};
  float _zoom = 0;
};

}  // namespace platform

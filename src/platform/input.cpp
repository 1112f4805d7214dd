/*
 * Turns mouse and touch events into pointer events for scene objects and into gesture values for
 * the camera. The mouse and touch entry points lead into the shared steps Down, Move and Up, which
 * keep the list of held pointers and call handlers through Deliver. The press fixes a pointer's
 * target; later moves and the release go to that object wherever the pointer is, as long as it
 * lives. The right and middle buttons make no pointer and only feed the gesture sum, which, like
 * the zoom, grows until EndFrame clears it.
 */
#include "platform/input.h"

#include <algorithm>

#include "platform/frame_loop.h"

namespace platform {

void PointerCallbacks::Run(const std::vector<Handler>& handlers, const PointerEventData& event) {
  // Copied: a handler may add or remove handlers of this list.
  const std::vector<Handler> copy = handlers;
  // An empty std::function would throw when called, so it is skipped. A handler removed during
  // this run still gets this event; one added gets the next.
  for (const auto& handler : copy)
    if (handler) handler(event);
}

void PointerInput::SetRaycast(float maxDistance, std::uint32_t layerMask) {
  // Zero, a negative number or NaN means no limit.
  _maxDistance = maxDistance > 0 ? maxDistance : kInfinity;
  _layerMask = layerMask;
}

// [SECTION] Injection

void PointerInput::MouseDown(MouseButton button, const Vec2& position) {
  _mousePosition = position;
  switch (button) {
    case MouseButton::Left:
      Down(kMousePointerId, PointerSource::Mouse, position);
      break;
    case MouseButton::Right:
      _rightHeld = true;
      break;
    case MouseButton::Middle:
      _middleHeld = true;
      break;
  }
}

void PointerInput::MouseMove(const Vec2& position) {
  const Vec2 delta = position - _mousePosition;
  _mousePosition = position;
  if (_rightHeld || _middleHeld) _gestureDelta += delta;
  if (Find(kMousePointerId)) Move(kMousePointerId, position);
}

void PointerInput::MouseUp(MouseButton button, const Vec2& position) {
  switch (button) {
    case MouseButton::Left:
      // The last stretch goes out as OnDrag first, so the OnPointerUp that follows has a zero
      // delta.
      MouseMove(position);
      Up(kMousePointerId, position, false);
      break;
    case MouseButton::Right:
      // Must come before the flag is cleared, or the last stretch would be missing from the
      // gesture.
      MouseMove(position);
      _rightHeld = false;
      break;
    case MouseButton::Middle:
      MouseMove(position);
      _middleHeld = false;
      break;
  }
}

void PointerInput::Wheel(float steps) {
  _zoom += steps;
}

void PointerInput::TouchDown(int id, const Vec2& position) {
  Down(id, PointerSource::Touch, position);
}

void PointerInput::TouchMove(int id, const Vec2& position) {
  Move(id, position);
}

void PointerInput::TouchUp(int id, const Vec2& position) {
  Up(id, position, false);
}

void PointerInput::Cancel(int id) {
  if (const Pointer* p = Find(id)) Up(id, p->position, true);
}

// [SECTION] Pointer life

Pointer* PointerInput::Find(int id) {
  auto it = std::find_if(_pointers.begin(), _pointers.end(),
                         [id](const Pointer& p) { return p.id == id; });
  return it == _pointers.end() ? nullptr : &*it;
}

const Pointer* PointerInput::GetPointer(int index) const {
  // The result points into the vector, so a later press or release can invalidate it.
  return index >= 0 && index < TouchCount() ? &_pointers[static_cast<std::size_t>(index)] : nullptr;
}

std::optional<RaycastHit> PointerInput::Cast(const Vec2& position) const {
  if (!_scene || !_camera || !_camera->IsActiveAndEnabled()) return std::nullopt;
  return Raycast(*_scene, _camera->ScreenPointToRay(position), _maxDistance, _layerMask);
}

SceneObject* PointerInput::HandlerObject(SceneObject* hit) {
  // Climbs from the hit object to the root and stops at the first object with an enabled handler.
  // A collider on a child without handlers thus selects its parent.
  for (SceneObject* o = hit; o; o = o->Parent()) {
    for (Component* c : o->GetComponents<Component>())
      if (c->IsActiveAndEnabled() && dynamic_cast<IPointerHandler*>(c)) return o;
  }
  return nullptr;
}

SceneObject* PointerInput::LiveTarget(const Pointer& pointer) const {
  // The token is tested before the raw pointer is handed out, because the object may be destroyed
  // while the pointer is held.
  return pointer.target && !pointer.targetAlive.expired() ? pointer.target : nullptr;
}

PointerEventData PointerInput::Event(const Pointer& pointer, const Vec2& delta) const {
  PointerEventData e;
  e.pointerId = pointer.id;
  e.source = pointer.source;
  e.position = pointer.position;
  e.pressPosition = pointer.pressPosition;
  e.delta = delta;
  if (_camera) e.ray = _camera->ScreenPointToRay(pointer.position);
  e.pressHit = pointer.pressHit;
  e.target = LiveTarget(pointer);
  return e;
}

void PointerInput::Deliver(SceneObject* target,
                           void (IPointerHandler::*method)(const PointerEventData&),
                           const PointerEventData& event) {
  if (!target) return;
  // Each handler is checked just before its call: an earlier one may disable or destroy it.
  for (Component* c : target->GetComponents<Component>()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* handler = dynamic_cast<IPointerHandler*>(c)) (handler->*method)(event);
  }
}

void PointerInput::Down(int id, PointerSource source, const Vec2& position) {
  // A second press of a pointer that is still held ends the first one.
  if (Find(id)) Up(id, Find(id)->position, true);
  Pointer p;
  p.id = id;
  p.source = source;
  p.position = p.pressPosition = position;
  if (!(_blocker && _blocker(position))) {
    if (auto hit = Cast(position)) {
      p.pressHit = *hit;
      p.target = HandlerObject(hit->object);
      if (p.target) p.targetAlive = p.target->AliveToken();
    }
  }
  // Stored before the handlers run, so TouchCount() already includes this press in OnPointerDown.
  // A blocked or missed press is stored too, with a null target.
  _pointers.push_back(p);
  Deliver(LiveTarget(p), &IPointerHandler::OnPointerDown, Event(p, Vec2(0)));
}

void PointerInput::TwoTouchGesture(int movedId, const Vec2& from, const Vec2& to) {
  std::vector<const Pointer*> touches;
  for (const auto& p : _pointers)
    if (p.source == PointerSource::Touch) touches.push_back(&p);
  if (touches.size() != 2) return;
  const Pointer* other = touches[0]->id == movedId ? touches[1] : touches[0];
  // Moving one of two touches shifts their centre by half as much. With touches at x = 0 and x =
  // 100, moving the second to 200 adds 50 to the gesture; the distance grows from 100 to 200,
  // which adds 1 to the zoom at 100 pixels per step.
  _gestureDelta += (to - from) * 0.5f;
  const float before = glm::length(from - other->position);
  const float after = glm::length(to - other->position);
  if (pinchPixelsPerStep > 0) _zoom += (after - before) / pinchPixelsPerStep;
}

void PointerInput::Move(int id, const Vec2& position) {
  Pointer* p = Find(id);
  if (!p) return;
  const Vec2 delta = position - p->position;
  if (delta == Vec2(0)) return;
  // Must run before the position is overwritten: it receives p->position by reference as the start
  // of the move.
  if (p->source == PointerSource::Touch) TwoTouchGesture(id, p->position, position);
  p->position = position;
  // Handlers may press or release pointers, which can move the vector's elements, so p is not used
  // after this copy.
  const Pointer copy = *p;
  Deliver(LiveTarget(copy), &IPointerHandler::OnDrag, Event(copy, delta));
}

void PointerInput::Up(int id, const Vec2& position, bool cancelled) {
  Pointer* p = Find(id);
  if (!p) return;
  const Vec2 delta = position - p->position;
  p->position = position;
  const Pointer copy = *p;
  const PointerEventData event = Event(copy, delta);
  SceneObject* target = LiveTarget(copy);
  // The releasing pointer still counts in TouchCount() while its handlers run.
  Deliver(target, &IPointerHandler::OnPointerUp, event);
  // OnPointerUp may have destroyed the target, so it is checked again before the click.
  if (!cancelled && target && LiveTarget(copy)) {
    auto hit = Cast(position);
    if (hit && HandlerObject(hit->object) == target)
      Deliver(target, &IPointerHandler::OnClick, event);
  }
  // Searched again by id, since handlers may have changed the list.
  std::erase_if(_pointers, [id](const Pointer& q) { return q.id == id; });
}

// [SECTION] Frame

void PointerInput::EndFrame() {
  _gestureDelta = Vec2(0);
  _zoom = 0;
}

Disposable PointerInput::AttachTo(FrameLoop& loop) {
  // The callback keeps a plain pointer to this input, so the subscription must be disposed before
  // the input is destroyed.
  return loop.OnEndFrame([this] { EndFrame(); });
}

}  // namespace platform

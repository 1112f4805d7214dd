// Tweens: values that move from where they are to a target over a duration, with an
// easing curve, an optional delay, loops and a completion callback. They advance on the
// loop's delta time (scaled unless SetUnscaled) in the timers phase, after the timers.
//
//   loop.GetTweens().Move(piece, target, 0.2f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//   loop.GetTweens().KillTarget(&piece, /*complete=*/true);
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"

namespace platform {

class SceneObject;
class Renderable;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
};

// The eased fraction for `t` in [0, 1]; 0 at 0 and 1 at 1 for every curve (back curves
// overshoot in between).
float Evaluate(Ease ease, float t);

// A handle to one tween. Copies refer to the same tween; a default handle refers to none and
// every call on it does nothing. The setters return the handle so calls chain, and are meant
// for the moment of creation (before the tween's first frame).
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // Waits `seconds` before starting; the start value is read when the tween starts.
  Tween& SetDelay(float seconds);
  // Plays `loops` times in all (-1 = forever); `yoyo` plays every second loop backwards.
  Tween& SetLoops(int loops, bool yoyo = false);
  // Advances on unscaled time (keeps running when the time scale is 0).
  Tween& SetUnscaled(bool unscaled = true);
  // Runs once, when the tween reaches its end or is killed with `complete`.
  Tween& OnComplete(std::function<void()> fn);

  // Stops the tween. With `complete` it first jumps to the end value and fires OnComplete.
  // Killing a finished or killed tween does nothing; a tween may kill itself from its own
  // completion callback.
  void Kill(bool complete = false);
  // Kill(true).
  void Complete() { Kill(true); }
  // Not yet finished or killed.
  bool IsActive() const;
  // Reached its end (naturally or by Kill(true)).
  bool IsComplete() const;
  // Progress in [0, 1] of the current loop, before easing.
  float Progress() const;

 private:
  friend class Tweens;
  struct State;
  explicit Tween(std::shared_ptr<State> state) : _state(std::move(state)) {}
  std::shared_ptr<State> _state;
};

// The tweens of one frame loop. FrameLoop owns one and advances it; code reaches it through
// FrameLoop::GetTweens(). A tween on a scene object stops silently when the object is
// destroyed.
class Tweens {
 public:
  Tweens() = default;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // World position.
  Tween Move(SceneObject& object, const Vec3& to, float duration);
  Tween LocalMove(SceneObject& object, const Vec3& to, float duration);
  // World rotation, by the shortest arc.
  Tween Rotate(SceneObject& object, const Quat& to, float duration);
  // Local Euler angles in degrees, interpolated per axis (so 0 -> 360 turns a full circle).
  Tween LocalRotateEuler(SceneObject& object, const Vec3& toDegrees, float duration);
  Tween Scale(SceneObject& object, const Vec3& to, float duration);
  // Alpha of the object's drawn colour.
  Tween Fade(Renderable& renderable, float toAlpha, float duration);
  // The whole drawn colour.
  Tween Color(Renderable& renderable, const Vec4& to, float duration);
  // Any float: `get` is read when the tween starts, `set` receives every new value. `target`
  // is the key for KillTarget (may be null).
  Tween Float(const void* target, std::function<float()> get, std::function<void(float)> set,
              float to, float duration);
  // A float from a fixed start value.
  Tween FromTo(const void* target, float from, float to, float duration,
               std::function<void(float)> set);

  // Kills every tween of `target` (a SceneObject*, Renderable* or the key given to Float);
  // returns how many were running.
  std::size_t KillTarget(const void* target, bool complete = false);
  std::size_t KillAll(bool complete = false);
  // Running tweens of `target` (all targets when null).
  std::size_t Count(const void* target = nullptr) const;

  // Advances every tween; tweens created during the call start in the next one.
  void Tick(float deltaTime, float unscaledDeltaTime);

 private:
  Tween Add(const void* target, std::weak_ptr<const void> alive, std::function<void()> capture,
            std::function<void(float)> apply);
  std::vector<std::shared_ptr<Tween::State>> _running;
};

}  // namespace platform

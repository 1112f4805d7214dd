/*
 * Runs tweens as State records shared between the running list and the Tween handles, which is why
 * setters chained after creation still reach a tween already queued. Each factory method pairs a
 * capture callback, which reads the start value, with an apply callback, which writes the value
 * for an eased fraction. Tick() advances the records and Kill() ends one early; both call Start()
 * before Show(), so no value is written before the start value is known. Finished records stay in
 * the list until the sweep at the end of Tick().
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace platform {

// [SECTION] Easing

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kPi = 3.14159265358979f;
  constexpr float kBack = 1.70158f;
  constexpr float kBackInOut = kBack * 1.525f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1;
      // Here u runs from -1 to 0. At t = 0 the terms cancel to 0, and at t = 0.5 the result is
      // already about 1.09, the overshoot that then settles back to 1.
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float u = 2 * t;
        // Both halves give 0.5 at t = 0.5, so the curve has no jump where the branches meet.
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
      }
      const float u = 2 * t - 2;
      return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
    }
  }
  return t;
}

// [SECTION] Tween

struct Tween::State {
  const void* target = nullptr;
  std::weak_ptr<const void> alive;
  // An empty weak_ptr also reports expired(), so this flag separates a tween that was given no
  // token from one whose target has died.
  bool watchesAlive = false;
  std::function<void()> capture;
  std::function<void(float)> apply;
  std::function<void()> onComplete;
  float duration = 0;
  float delayLeft = 0;
  Ease ease = Ease::Linear;
  int loops = 1;
  int loopIndex = 0;
  float loopTime = 0;
  bool yoyo = false;
  bool unscaled = false;
  bool started = false;
  // Set on every ending, whereas `complete` is set only when the end was reached or forced.
  bool finished = false;
  bool complete = false;

  bool TargetGone() const { return watchesAlive && alive.expired(); }
  // The fraction shown at the end of the last loop.
  float EndFraction() const { return yoyo && loops > 0 && loops % 2 == 0 ? 0.0f : 1.0f; }
  void Show(float fraction) { apply(Evaluate(ease, fraction)); }
  // Captures at most once, on the first frame after the delay or in a completing Kill(), whichever
  // comes first.
  void Start() {
    if (!started) {
      started = true;
      capture();
    }
  }
  void Finish(bool completed) {
    finished = true;
    complete = completed;
    if (completed && onComplete) {
      // The callback is moved out before it runs, so it may replace OnComplete on its own tween
      // without destroying the function being executed. `finished` is already set, so a nested
      // Kill() returns at once.
      auto fn = std::move(onComplete);
      onComplete = nullptr;
      fn();
    }
  }
};

Tween& Tween::SetEase(Ease ease) {
  if (_state) _state->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (_state) _state->delayLeft = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, bool yoyo) {
  if (_state) {
    // Any negative count becomes -1 and 0 becomes 1, so a tween plays at least once.
    _state->loops = loops < 0 ? -1 : std::max(1, loops);
    _state->yoyo = yoyo;
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (_state) _state->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (_state) _state->onComplete = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!_state || _state->finished) return;
  // The callbacks of a scene tween hold raw pointers, so they must not run once the target is
  // gone.
  if (complete && !_state->TargetGone()) {
    _state->Start();
    // With yoyo and 2 loops the end fraction is 0, so completing returns to the start value; with
    // 3 loops, or endless ones, it is 1.
    _state->Show(_state->EndFraction());
  }
  _state->Finish(complete);
}

bool Tween::IsActive() const {
  return _state && !_state->finished && !_state->TargetGone();
}

bool Tween::IsComplete() const {
  return _state && _state->complete;
}

float Tween::Progress() const {
  if (!_state) return 0;
  if (_state->complete) return 1;
  return _state->duration > 0 ? std::clamp(_state->loopTime / _state->duration, 0.0f, 1.0f) : 0;
}

// [SECTION] Tweens

Tween Tweens::Add(const void* target, std::weak_ptr<const void> alive,
                  std::function<void()> capture, std::function<void(float)> apply) {
  auto state = std::make_shared<Tween::State>();
  state->target = target;
  // Must be read before the move below, which leaves `alive` empty.
  state->watchesAlive = !alive.expired();
  state->alive = std::move(alive);
  state->capture = std::move(capture);
  state->apply = std::move(apply);
  _running.push_back(state);
  return Tween(state);
}

namespace {
// Builds the two callbacks around one heap slot for the start value. The slot is shared because
// each lambda is copied into its own std::function, and apply must see what capture stored.
template <class T, class Get, class Set, class Mix>
std::pair<std::function<void()>, std::function<void(float)>> Interpolate(Get get, Set set, T to,
                                                                         Mix mix) {
  auto from = std::make_shared<T>();
  return {[from, get] { *from = get(); },
          [from, set, to, mix](float e) { set(mix(*from, to, e)); }};
}

Vec3 MixVec3(const Vec3& a, const Vec3& b, float e) {
  return a + (b - a) * e;
}
Vec4 MixVec4(const Vec4& a, const Vec4& b, float e) {
  return a + (b - a) * e;
}
Quat MixQuat(const Quat& a, const Quat& b, float e) {
  // Normalised so that rounding cannot leave a rotation that is not of unit length.
  return glm::normalize(glm::slerp(a, b, e));
}
}  // namespace

Tween Tweens::Move(SceneObject& object, const Vec3& to, float duration) {
  // The lambdas keep this raw pointer; the alive token passed to Add() is what stops them being
  // called after the object is destroyed.
  SceneObject* o = &object;
  auto [capture, apply] = Interpolate<Vec3>([o] { return o->Position(); },
                                            [o](const Vec3& v) { o->SetPosition(v); }, to, MixVec3);
  Tween t = Add(o, o->AliveToken(), capture, apply);
  t._state->duration = duration;
  return t;
}

Tween Tweens::LocalMove(SceneObject& object, const Vec3& to, float duration) {
  SceneObject* o = &object;
  auto [capture, apply] =
      Interpolate<Vec3>([o] { return o->LocalPosition(); },
                        [o](const Vec3& v) { o->SetLocalPosition(v); }, to, MixVec3);
  Tween t = Add(o, o->AliveToken(), capture, apply);
  t._state->duration = duration;
  return t;
}

Tween Tweens::Rotate(SceneObject& object, const Quat& to, float duration) {
  SceneObject* o = &object;
  auto [capture, apply] = Interpolate<Quat>([o] { return o->Rotation(); },
                                            [o](const Quat& q) { o->SetRotation(q); }, to, MixQuat);
  Tween t = Add(o, o->AliveToken(), capture, apply);
  t._state->duration = duration;
  return t;
}

// Each axis moves linearly with no wrapping: from 350 to 10 degrees it turns back through 340
// rather than forward through 20.
Tween Tweens::LocalRotateEuler(SceneObject& object, const Vec3& toDegrees, float duration) {
  SceneObject* o = &object;
  auto [capture, apply] =
      Interpolate<Vec3>([o] { return o->LocalEulerAngles(); },
                        [o](const Vec3& v) { o->SetLocalEulerAngles(v); }, toDegrees, MixVec3);
  Tween t = Add(o, o->AliveToken(), capture, apply);
  t._state->duration = duration;
  return t;
}

Tween Tweens::Scale(SceneObject& object, const Vec3& to, float duration) {
  SceneObject* o = &object;
  auto [capture, apply] = Interpolate<Vec3>(
      [o] { return o->LocalScale(); }, [o](const Vec3& v) { o->SetLocalScale(v); }, to, MixVec3);
  Tween t = Add(o, o->AliveToken(), capture, apply);
  t._state->duration = duration;
  return t;
}

// Writes only alpha, so changes made to the other channels meanwhile are kept. The key is the
// Renderable while the lifetime token is its owner's, so KillTarget() with the owner's address
// does not match this tween.
Tween Tweens::Fade(Renderable& renderable, float toAlpha, float duration) {
  Renderable* r = &renderable;
  auto from = std::make_shared<float>(0.0f);
  Tween t = Add(
      r, r->Owner().AliveToken(), [from, r] { *from = r->color.a; },
      [from, r, toAlpha](float e) { r->color.a = *from + (toAlpha - *from) * e; });
  t._state->duration = duration;
  return t;
}

Tween Tweens::Color(Renderable& renderable, const Vec4& to, float duration) {
  Renderable* r = &renderable;
  auto [capture, apply] = Interpolate<Vec4>([r] { return r->color; },
                                            [r](const Vec4& c) { r->color = c; }, to, MixVec4);
  Tween t = Add(r, r->Owner().AliveToken(), capture, apply);
  t._state->duration = duration;
  return t;
}

// No lifetime is watched here: `target` is only compared by address. The caller must kill the
// tween before anything that `get` or `set` refers to goes away.
Tween Tweens::Float(const void* target, std::function<float()> get, std::function<void(float)> set,
                    float to, float duration) {
  auto from = std::make_shared<float>(0.0f);
  Tween t = Add(
      target, {}, [from, get] { *from = get(); },
      [from, set, to](float e) { set(*from + (to - *from) * e); });
  t._state->duration = duration;
  return t;
}

Tween Tweens::FromTo(const void* target, float from, float to, float duration,
                     std::function<void(float)> set) {
  // The capture does nothing because the start value is fixed at creation.
  Tween t = Add(
      target, {}, [] {}, [from, set, to](float e) { set(from + (to - from) * e); });
  t._state->duration = duration;
  return t;
}

std::size_t Tweens::KillTarget(const void* target, bool complete) {
  // Copied first: a completion callback may start new tweens on the same target.
  const auto running = _running;
  std::size_t killed = 0;
  for (const auto& state : running) {
    // A completion callback run earlier in this loop may have ended a later tween, so `finished`
    // is checked again for each. A null target matches only tweens keyed with null, unlike in
    // Count().
    if (state->target != target || state->finished) continue;
    ++killed;
    Tween(state).Kill(complete);
  }
  return killed;
}

std::size_t Tweens::KillAll(bool complete) {
  // Works on a copy because callbacks may append to _running; tweens they start are not killed.
  const auto running = _running;
  std::size_t killed = 0;
  for (const auto& state : running) {
    if (state->finished) continue;
    ++killed;
    Tween(state).Kill(complete);
  }
  return killed;
}

std::size_t Tweens::Count(const void* target) const {
  return static_cast<std::size_t>(
      std::count_if(_running.begin(), _running.end(), [&](const auto& s) {
        // Killed tweens remain in the list until the next sweep, so they are filtered out here.
        return !s->finished && !s->TargetGone() && (!target || s->target == target);
      }));
}

void Tweens::Tick(float deltaTime, float unscaledDeltaTime) {
  // Float sums of frame times fall short by rounding: 60 frames of 1/60 s end a 1 s tween.
  constexpr float kTolerance = 1e-5f;
  // The copy keeps iteration valid when a callback adds a tween, and leaves that tween for the
  // next call.
  const auto running = _running;
  for (const auto& s : running) {
    if (s->finished) continue;
    if (s->TargetGone()) {
      // Set directly instead of through Finish(), so OnComplete does not run and `complete` stays
      // false.
      s->finished = true;
      continue;
    }
    float d = s->unscaled ? unscaledDeltaTime : deltaTime;
    if (s->delayLeft > 0) {
      s->delayLeft -= d;
      if (s->delayLeft > 0) continue;
      // Time beyond the delay goes to the first loop: with 0.01 s left and a 0.016 s frame, the
      // tween starts 0.006 s in.
      d = -s->delayLeft;
      s->delayLeft = 0;
    }
    s->Start();
    // Ends at once whatever the loop count. Without this, a zero duration with endless loops would
    // never leave the while loop below.
    if (s->duration <= kTolerance) {
      s->Show(s->EndFraction());
      s->Finish(true);
      continue;
    }
    s->loopTime += d;
    bool done = false;
    // One long frame can cross several loops: with duration 1, 3 loops and loopTime 2.5, two
    // passes leave loopIndex 2 and loopTime 0.5.
    while (s->loopTime + kTolerance >= s->duration) {
      if (s->loops >= 0 && s->loopIndex + 1 >= s->loops) {
        done = true;
        break;
      }
      // The tolerance can end a loop slightly early, which would make the remainder negative.
      s->loopTime = std::max(0.0f, s->loopTime - s->duration);
      s->loopIndex += 1;
    }
    if (done) {
      s->loopTime = s->duration;
      s->Show(s->EndFraction());
      s->Finish(true);
      continue;
    }
    const float f = s->loopTime / s->duration;
    // Odd loops reverse the fraction before easing, so the way back retraces the same curve.
    s->Show(s->yoyo && s->loopIndex % 2 == 1 ? 1 - f : f);
  }
  std::erase_if(_running, [](const auto& s) { return s->finished; });
}

}  // namespace platform

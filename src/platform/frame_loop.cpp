/*
 * Drives the game one frame at a time: RunFrame moves the clock on and then runs the phases, and
 * the Run methods repeat Step until their own limit or a quit. Each phase works on a copy of its
 * listener list, so callbacks may add or dispose listeners. Only the posted queue and the wake-up
 * callback are guarded by the mutex; the rest of the state belongs to the loop's thread. A quit
 * asked for inside a frame lets that frame finish before the quit listeners run.
 */
#include "platform/frame_loop.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {
// Sums of frame times carry rounding errors: sixty frames of 1/60 s may add up to just under 1,
// and without this slack RunFor(1) could run a 61st.
constexpr double kTolerance = 1e-7;

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Resets the in-frame flag even when a listener throws.
struct FrameScope {
  bool& flag;
  explicit FrameScope(bool& f) : flag(f) { flag = true; }
  ~FrameScope() { flag = false; }
};
}  // namespace

template <class Fn>
Disposable FrameLoop::Listeners<Fn>::Add(Fn fn) {
  auto item = std::make_shared<Item>(Item{std::move(fn), Disposable::Create()});
  // Dropping finished listeners here keeps the list short without touching it mid-phase.
  std::erase_if(items, [](const auto& i) { return i->handle.IsDisposed(); });
  items.push_back(item);
  return item->handle;
}

FrameLoop::FrameLoop(ClockMode mode, double frameTime)
    : _mode(mode), _frameTime(frameTime > 0 ? frameTime : kDefaultFrameTime) {
  _realClock = SteadySeconds;
  _realStart = _lastReal = RealNow();
}

void FrameLoop::SetFrameTime(double seconds) {
  if (seconds > 0) _frameTime = seconds;
}

void FrameLoop::SetTimeScale(float scale) {
  _time.timeScale = std::max(0.0f, scale);
}

void FrameLoop::SetRealClock(std::function<double()> nowSeconds) {
  // A null source restores the steady clock. Both marks are taken again because readings of two
  // different clocks cannot be subtracted from one another.
  _realClock = nowSeconds ? std::move(nowSeconds) : SteadySeconds;
  _realStart = _lastReal = RealNow();
}

double FrameLoop::RealNow() const {
  return _realClock();
}

Disposable FrameLoop::OnPollInput(std::function<void()> fn) {
  return _pollInput.Add(std::move(fn));
}
Disposable FrameLoop::OnUpdate(std::function<void()> fn) {
  return _update.Add(std::move(fn));
}
Disposable FrameLoop::OnLateUpdate(std::function<void()> fn) {
  return _lateUpdate.Add(std::move(fn));
}
Disposable FrameLoop::OnRender(std::function<void()> fn) {
  return _render.Add(std::move(fn));
}
Disposable FrameLoop::OnEndFrame(std::function<void()> fn) {
  return _endFrame.Add(std::move(fn));
}
Disposable FrameLoop::OnLifecycle(std::function<void(LifecycleEvent)> fn) {
  return _lifecycle.Add(std::move(fn));
}

void FrameLoop::RunPhase(Listeners<std::function<void()>>& phase) {
  // The copied shared pointers keep the items alive and the iteration valid while a callback adds
  // listeners. The check before each call skips an item disposed earlier in the same phase.
  const auto snapshot = phase.items;
  for (const auto& item : snapshot)
    if (!item->handle.IsDisposed()) item->fn();
}

void FrameLoop::Fire(LifecycleEvent event) {
  const auto snapshot = _lifecycle.items;
  for (const auto& item : snapshot)
    if (!item->handle.IsDisposed()) item->fn(event);
}

void FrameLoop::Post(std::function<void()> fn) {
  if (!fn) return;
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(_postedMutex);
    _posted.push_back(std::move(fn));
    // Copied under the lock but called after its release, so the callback may itself call Post or
    // SetWakeUp without a deadlock.
    wake = _wakeUp;
  }
  if (wake) wake();
}

void FrameLoop::SetWakeUp(std::function<void()> wakeUp) {
  std::lock_guard<std::mutex> lock(_postedMutex);
  _wakeUp = std::move(wakeUp);
}

double FrameLoop::SecondsUntilWork() const {
  {
    std::lock_guard<std::mutex> lock(_postedMutex);
    if (!_posted.empty()) return 0;
  }
  if (_tweens.Count() > 0) return 0;
  return _timers.SecondsUntilDue(_time.timeScale);
}

void FrameLoop::RunPosted() {
  std::vector<std::function<void()>> posted;
  {
    std::lock_guard<std::mutex> lock(_postedMutex);
    // Swapping empties the queue before anything runs: work posted by these callbacks waits for
    // the next frame, and the lock is free while they run.
    posted.swap(_posted);
  }
  for (auto& fn : posted) fn();
}

void FrameLoop::Step() {
  if (_mode == ClockMode::Virtual) {
    Step(_frameTime);
    return;
  }
  if (_quitRequested) return;
  const double now = RealNow();
  // A clock that steps back gives 0, and a 2 s stall gives 1/3 s. The part cut off is missing from
  // unscaledTime but still shows in realtimeSinceStartup, which is worked out from _lastReal.
  const double delta = std::clamp(now - _lastReal, 0.0, kMaxRealDelta);
  _lastReal = now;
  RunFrame(delta);
}

void FrameLoop::Step(double deltaSeconds) {
  if (_quitRequested) return;
  // Moves the mark on so that the next measured Step() does not count this wall time as well.
  if (_mode == ClockMode::Real) _lastReal = RealNow();
  RunFrame(std::max(0.0, deltaSeconds));
}

void FrameLoop::RunFrame(double delta) {
  {
    FrameScope scope(_inFrame);
    _time.frameCount += 1;
    _time.unscaledDeltaTime = static_cast<float>(delta);
    _time.deltaTime = static_cast<float>(delta * _time.timeScale);
    _time.unscaledTime += delta;
    _time.time += delta * _time.timeScale;
    if (_mode == ClockMode::Real)
      _time.realtimeSinceStartup = _lastReal - _realStart + _realOffset;
    else
      _time.realtimeSinceStartup += delta;

    RunPhase(_pollInput);
    RunPosted();
    _timers.Tick();
    _tweens.Tick(_time.deltaTime, _time.unscaledDeltaTime);
    RunPhase(_update);
    RunPhase(_lateUpdate);
    RunPhase(_render);
    RunPhase(_endFrame);
  }
  // Checked after the scope has closed, so quit listeners see InFrame() as false.
  if (_quitRequested && !_quitFired) {
    _quitFired = true;
    Fire(LifecycleEvent::Quit);
  }
}

int FrameLoop::RunFrames(int frames) {
  int run = 0;
  while (run < frames && !_quitRequested) {
    Step();
    ++run;
  }
  return run;
}

int FrameLoop::RunFor(double seconds) {
  const double end = _time.unscaledTime + seconds;
  int run = 0;
  while (_time.unscaledTime + kTolerance < end && !_quitRequested) {
    Step();
    ++run;
  }
  return run;
}

bool FrameLoop::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  const double end = _time.unscaledTime + maxSeconds;
  while (true) {
    // Asked before the limit, so a condition met by the very last frame still counts as success.
    if (done()) return true;
    if (_quitRequested || _time.unscaledTime + kTolerance >= end) return false;
    Step();
  }
}

void FrameLoop::Run() {
  while (!_quitRequested) Step();
}

void FrameLoop::AdvanceClock(double seconds) {
  if (seconds <= 0) return;
  // On the real clock the offset shows from the next frame on; the virtual clock does not use it
  // and is moved directly.
  _realOffset += seconds;
  if (_mode == ClockMode::Virtual) _time.realtimeSinceStartup += seconds;
}

void FrameLoop::RequestQuit() {
  if (_quitRequested) return;
  _quitRequested = true;
  if (!_inFrame) {
    _quitFired = true;
    Fire(LifecycleEvent::Quit);
  }
}

void FrameLoop::SendToBackground() {
  if (_inBackground) return;
  _inBackground = true;
  Fire(LifecycleEvent::Background);
}

void FrameLoop::BringToForeground() {
  if (!_inBackground) return;
  _inBackground = false;
  Fire(LifecycleEvent::Foreground);
}

}  // namespace platform

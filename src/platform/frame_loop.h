// The frame loop: every frame runs poll input, timers (posted work, timers, tweens), update, late
// update, render and end-of-frame, in that order. Drawing happens only in the render phase and
// never changes state. Lifecycle events (background, foreground, quit) go to their listeners.
//
// Headless runs use the virtual clock: every Step() advances time by the fixed frame time
// (default 1/60 s) at once, so a test plays minutes of game time in milliseconds. The window
// uses the real clock: each Step() advances by the wall time since the previous one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/timers.h"
#include "platform/tween.h"

namespace platform {

// The clock as seen by the current frame.
struct Time {
  // Game seconds of this frame (unscaled delta times the time scale).
  float deltaTime = 0;
  // Seconds of this frame, ignoring the time scale.
  float unscaledDeltaTime = 0;
  // Game seconds since the loop started (sum of deltaTime).
  double time = 0;
  // Seconds since the loop started, ignoring the time scale (sum of unscaledDeltaTime).
  double unscaledTime = 0;
  // Seconds since the loop was created by the loop's clock, background included; the one to
  // measure real elapsed time with. Equals unscaledTime plus any AdvanceClock() on the
  // virtual clock.
  double realtimeSinceStartup = 0;
  // Frames started so far; during the n-th frame this is n.
  std::uint64_t frameCount = 0;
  float timeScale = 1;
};

enum class LifecycleEvent { Background, Foreground, Quit };

enum class ClockMode { Virtual, Real };

class FrameLoop {
 public:
  static constexpr double kDefaultFrameTime = 1.0 / 60.0;
  // A real-clock frame never advances more than this (a breakpoint or a stalled window must
  // not fire every timer at once).
  static constexpr double kMaxRealDelta = 1.0 / 3.0;

  explicit FrameLoop(ClockMode mode = ClockMode::Virtual, double frameTime = kDefaultFrameTime);
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  const Time& GetTime() const { return _time; }
  Timers& GetTimers() { return _timers; }
  Tweens& GetTweens() { return _tweens; }
  ClockMode Mode() const { return _mode; }

  // The virtual clock's frame time; must be > 0.
  void SetFrameTime(double seconds);
  double FrameTime() const { return _frameTime; }
  // Scales deltaTime; 0 pauses game time (timers and tweens on game time stop).
  void SetTimeScale(float scale);
  // The real clock's source, in seconds (a steady clock by default); for tests of real mode.
  void SetRealClock(std::function<double()> nowSeconds);

  // Phase listeners, called in the order they were added; dispose the handle to remove one.
  // A listener added during a phase first runs in the next frame; a disposed one stops at once.
  Disposable OnPollInput(std::function<void()> fn);
  Disposable OnUpdate(std::function<void()> fn);
  Disposable OnLateUpdate(std::function<void()> fn);
  Disposable OnRender(std::function<void()> fn);
  // Bookkeeping after render (per-frame input deltas are cleared here).
  Disposable OnEndFrame(std::function<void()> fn);
  Disposable OnLifecycle(std::function<void(LifecycleEvent)> fn);

  // Shorthands for GetTimers().
  Disposable After(double seconds, std::function<void()> fn) {
    return _timers.After(seconds, std::move(fn));
  }
  Disposable NextFrame(std::function<void()> fn) { return _timers.NextFrame(std::move(fn)); }
  Disposable EveryFrame(std::function<void()> fn) { return _timers.EveryFrame(std::move(fn)); }

  // Runs `fn` on the loop at the start of the next frame's timers phase. The one call here that
  // other threads may make (a worker hands its result to the main loop this way).
  void Post(std::function<void()> fn);

  // Real seconds until the loop has work: 0 while tweens run, work is posted or a callback
  // runs every frame; else until the next timer is due (infinite when none is). An idle caller
  // may sleep that long (and should wake for input and Post).
  double SecondsUntilWork() const;
  // Called (on the posting thread) after each Post, so a caller sleeping until work can wake.
  void SetWakeUp(std::function<void()> wakeUp);

  // Runs one frame: fixed frame time on the virtual clock, measured time on the real one.
  void Step();
  // Runs one frame of exactly `deltaSeconds` (>= 0) on either clock.
  void Step(double deltaSeconds);
  // Runs `frames` frames or until quit; returns the frames run.
  int RunFrames(int frames);
  // Runs until `seconds` of unscaled time have passed or quit; returns the frames run.
  int RunFor(double seconds);
  // Runs until `done()` holds (checked before each frame), quit, or `maxSeconds` of unscaled
  // time; true when `done()` held.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds);
  // Runs until quit (the window's main loop on the real clock).
  void Run();
  // Moves realtimeSinceStartup on without running frames (a headless stand-in for time spent
  // in the background, when no frames run).
  void AdvanceClock(double seconds);

  // Asks the loop to end. Quit listeners run once: at the end of the current frame when
  // called during a frame, at once otherwise. Later frames do not run.
  void RequestQuit();
  bool QuitRequested() const { return _quitRequested; }
  // The app lost or regained the foreground (window minimised or focus lost). Listeners run
  // at once, and only on a change.
  void SendToBackground();
  void BringToForeground();
  bool InBackground() const { return _inBackground; }

 private:
  template <class Fn>
  struct Listeners {
    struct Item {
      Fn fn;
      Disposable handle;
    };
    std::vector<std::shared_ptr<Item>> items;
    Disposable Add(Fn fn);
  };
  void RunFrame(double delta);
  void RunPosted();
  void RunPhase(Listeners<std::function<void()>>& phase);
  void Fire(LifecycleEvent event);
  double RealNow() const;

  ClockMode _mode;
  double _frameTime;
  Time _time;
  Timers _timers{_time};
  Tweens _tweens;
  std::function<double()> _realClock;
  double _lastReal = 0;
  double _realStart = 0;
  double _realOffset = 0;
  Listeners<std::function<void()>> _pollInput, _update, _lateUpdate, _render, _endFrame;
  Listeners<std::function<void(LifecycleEvent)>> _lifecycle;
  mutable std::mutex _postedMutex;
  std::vector<std::function<void()>> _posted;
  std::function<void()> _wakeUp;
  bool _quitRequested = false;
  bool _quitFired = false;
  bool _inBackground = false;
  bool _inFrame = false;
};

}  // namespace platform

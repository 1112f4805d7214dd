// Cancellable subscriptions and the loop's timers: one-shot delays, next-frame,
// every-frame and interval callbacks. Every callback runs on the frame loop, in its
// timers phase, never from inside the call that scheduled it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct Time;

// Something that can be cancelled once; cancelling again does nothing.
class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
  virtual bool IsDisposed() const = 0;
};

// A copyable handle to one subscription. Copies share the subscription; dropping every
// handle does NOT cancel it (as with a fire-and-forget timer). Disposing twice, or from
// inside the subscription's own callback, is safe. A default handle is already disposed.
class Disposable : public IDisposable {
 public:
  Disposable() = default;
  // A live subscription; `onDispose` (may be empty) runs once, on the first Dispose().
  static Disposable Create(std::function<void()> onDispose = {});

  void Dispose() override;
  bool IsDisposed() const override;

  // Marks the subscription finished without running `onDispose` (a one-shot timer that fired).
  void MarkDone();

 private:
  struct State {
    bool disposed = false;
    std::function<void()> onDispose;
  };
  std::shared_ptr<State> _state;
};

// A group of subscriptions cancelled at once. After Dispose() the group stays disposed and
// anything added later is disposed at once; to start over, assign a new CompositeDisposable
// (the old one is not disposed by the assignment: dispose it first when that is meant).
class CompositeDisposable : public IDisposable {
 public:
  CompositeDisposable() = default;

  void Add(Disposable item);
  // Disposes every member; the group stays usable.
  void Clear();
  void Dispose() override;
  bool IsDisposed() const override { return _disposed; }

  // Members held: the pending ones and finished ones not yet dropped (finished members are
  // dropped whenever one is added). Use ActiveCount() to ask whether anything is pending.
  std::size_t Count() const { return _items.size(); }
  // Members still pending (not disposed and, for timers, not fired).
  std::size_t ActiveCount() const;

 private:
  std::vector<Disposable> _items;
  bool _disposed = false;
};

// The timer queue of one frame loop. FrameLoop owns one and ticks it; code reaches it
// through FrameLoop::GetTimers() or the forwarding helpers on FrameLoop.
class Timers {
 public:
  // `time` is the loop's clock, read at every Tick().
  explicit Timers(const Time& time);
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // Calls `fn` once, in the first frame whose time is at least `seconds` after now
  // (scaled game time, or unscaled when `unscaled`). A delay of 0 fires in the next frame.
  // The handle is disposed (MarkDone) when the timer fires.
  Disposable After(double seconds, std::function<void()> fn, bool unscaled = false);
  // Calls `fn` once, in the next frame.
  Disposable NextFrame(std::function<void()> fn);
  // Calls `fn` in every frame from the next one on, until disposed.
  Disposable EveryFrame(std::function<void()> fn);
  // Calls `fn` every `seconds` of game time (first after `seconds`), until disposed; at most
  // once per frame.
  Disposable Every(double seconds, std::function<void()> fn, bool unscaled = false);

  // Runs the due callbacks of this frame in the order they were scheduled. Callbacks
  // scheduled during the tick wait for the next one. Called by the loop.
  void Tick();
  // Subscriptions not yet fired or disposed.
  std::size_t Pending() const;
  // Seconds until the next callback is due (0 when one runs every frame), by the clock it
  // runs on, with game time divided by `timeScale` (infinite while a paused clock holds it);
  // infinite when nothing is scheduled.
  double SecondsUntilDue(float timeScale) const;
  // Disposes every subscription.
  void CancelAll();

 private:
  enum class Kind { Once, EveryFrame, Interval };
  struct Entry {
    Kind kind;
    double due = 0;
    double interval = 0;
    bool unscaled = false;
    std::uint64_t frameScheduled = 0;
    std::function<void()> fn;
    Disposable handle;
  };
  double Now(bool unscaled) const;
  Disposable Schedule(Entry entry);

  const Time& _time;
  std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace platform

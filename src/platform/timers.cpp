#include "platform/timers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/frame_loop.h"

namespace platform {

// [SECTION] Disposable

Disposable Disposable::Create(std::function<void()> onDispose) {
  Disposable d;
  d._state = std::make_shared<State>();
  d._state->onDispose = std::move(onDispose);
  return d;
}

void Disposable::Dispose() {
  if (!_state || _state->disposed) return;
  _state->disposed = true;
  // Moved out first so that a callback disposing this handle again finds nothing to run.
  auto fn = std::move(_state->onDispose);
  _state->onDispose = nullptr;
  if (fn) fn();
}

bool Disposable::IsDisposed() const {
  return !_state || _state->disposed;
}

void Disposable::MarkDone() {
  if (!_state) return;
  _state->disposed = true;
  _state->onDispose = nullptr;
}

// [SECTION] CompositeDisposable

void CompositeDisposable::Add(Disposable item) {
  if (_disposed) {
    item.Dispose();
    return;
  }
  // Finished members are dropped here so a long-lived group does not grow without bound.
  std::erase_if(_items, [](const Disposable& d) { return d.IsDisposed(); });
  _items.push_back(std::move(item));
}

void CompositeDisposable::Clear() {
  // Swapped out first: a member's dispose callback may add to or clear this group.
  std::vector<Disposable> items;
  items.swap(_items);
  for (auto& item : items) item.Dispose();
}

void CompositeDisposable::Dispose() {
  if (_disposed) return;
  _disposed = true;
  Clear();
}

std::size_t CompositeDisposable::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(
      _items.begin(), _items.end(), [](const Disposable& d) { return !d.IsDisposed(); }));
}

// [SECTION] Timers

namespace {
// Sums of frame times drift by rounding; a timer due at 1 s must fire in frame 60 at 60 Hz.
constexpr double kTolerance = 1e-7;
}  // namespace

Timers::Timers(const Time& time) : _time(time) {}

double Timers::Now(bool unscaled) const {
  return unscaled ? _time.unscaledTime : _time.time;
}

Disposable Timers::Schedule(Entry entry) {
  entry.frameScheduled = _time.frameCount;
  entry.handle = Disposable::Create();
  Disposable handle = entry.handle;
  _entries.push_back(std::make_shared<Entry>(std::move(entry)));
  return handle;
}

Disposable Timers::After(double seconds, std::function<void()> fn, bool unscaled) {
  Entry e{Kind::Once, Now(unscaled) + std::max(0.0, seconds), 0, unscaled, 0, std::move(fn), {}};
  return Schedule(std::move(e));
}

Disposable Timers::NextFrame(std::function<void()> fn) {
  return After(0, std::move(fn));
}

Disposable Timers::EveryFrame(std::function<void()> fn) {
  return Schedule(Entry{Kind::EveryFrame, 0, 0, false, 0, std::move(fn), {}});
}

Disposable Timers::Every(double seconds, std::function<void()> fn, bool unscaled) {
  const double interval = std::max(0.0, seconds);
  return Schedule(
      Entry{Kind::Interval, Now(unscaled) + interval, interval, unscaled, 0, std::move(fn), {}});
}

void Timers::Tick() {
  // Only the entries that exist now take part; the vector may grow while callbacks run.
  std::vector<std::shared_ptr<Entry>> current = _entries;
  for (auto& entry : current) {
    if (entry->handle.IsDisposed()) continue;
    // Nothing fires in the frame it was scheduled in.
    if (entry->frameScheduled >= _time.frameCount) continue;
    const double now = Now(entry->unscaled);
    switch (entry->kind) {
      case Kind::Once:
        if (now + kTolerance < entry->due) continue;
        entry->handle.MarkDone();
        entry->fn();
        break;
      case Kind::EveryFrame:
        entry->fn();
        break;
      case Kind::Interval:
        if (now + kTolerance < entry->due) continue;
        // A long frame that spans several intervals fires once and keeps the phase.
        if (entry->interval > 0)
          entry->due += entry->interval *
                        (std::max(0.0, std::floor((now - entry->due) / entry->interval)) + 1);
        else
          entry->due = now;
        entry->fn();
        break;
    }
  }
  std::erase_if(_entries, [](const auto& e) { return e->handle.IsDisposed(); });
}

std::size_t Timers::Pending() const {
  return static_cast<std::size_t>(std::count_if(
      _entries.begin(), _entries.end(), [](const auto& e) { return !e->handle.IsDisposed(); }));
}

double Timers::SecondsUntilDue(float timeScale) const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const auto& e : _entries) {
    if (e->handle.IsDisposed()) continue;
    if (e->kind == Kind::EveryFrame) return 0;
    double left = std::max(0.0, e->due - Now(e->unscaled));
    if (!e->unscaled) {
      if (timeScale <= 0) continue;
      left /= timeScale;
    }
    soonest = std::min(soonest, left);
  }
  return soonest;
}

void Timers::CancelAll() {
  std::vector<std::shared_ptr<Entry>> entries;
  entries.swap(_entries);
  for (auto& e : entries) e->handle.Dispose();
}

}  // namespace platform

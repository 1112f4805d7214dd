/*
 * Passes text lines between threads first in, first out, with one mutex guarding every access to
 * the deque; PopFor sleeps on the condition variable that Push signals.
 */
#include "engine/line_queue.h"

namespace kt {

void LineQueue::Push(std::string line) {
  {
    std::lock_guard lock(_mutex);
    _lines.push_back(std::move(line));
  }
  _ready.notify_one();
}

std::optional<std::string> LineQueue::TryPop() {
  std::lock_guard lock(_mutex);
  if (_lines.empty()) return std::nullopt;
  std::string line = std::move(_lines.front());
  _lines.pop_front();
  return line;
}

std::optional<std::string> LineQueue::PopFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(_mutex);
  // The predicate is checked under the lock, so a spurious wakeup never leads to front() on an
  // empty deque.
  if (!_ready.wait_for(lock, timeout, [this] { return !_lines.empty(); })) return std::nullopt;
  std::string line = std::move(_lines.front());
  _lines.pop_front();
  return line;
}

void LineQueue::Clear() {
  std::lock_guard lock(_mutex);
  _lines.clear();
}

size_t LineQueue::Size() const {
  std::lock_guard lock(_mutex);
  return _lines.size();
}

}  // namespace kt

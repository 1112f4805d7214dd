#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace kt {

// A queue of text lines shared between threads; TryPop never blocks, so the
// game's per-frame poll can use it.
class LineQueue {
 public:
  void Push(std::string line);
  std::optional<std::string> TryPop();
  // Waits up to `timeout` for a line.
  std::optional<std::string> PopFor(std::chrono::milliseconds timeout);
  void Clear();
  size_t Size() const;

 private:
  mutable std::mutex _mutex;
  std::condition_variable _ready;
  std::deque<std::string> _lines;
};

}  // namespace kt

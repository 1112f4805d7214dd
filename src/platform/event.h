// An event with its list of callbacks. Add returns the subscription: disposing it removes the
// callback, and after the event is gone does nothing.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/timers.h"

namespace platform {

template <typename... Args>
class Event {
 public:
  Disposable Add(std::function<void(Args...)> callback) {
    const int id = ++_lastId;
    _callbacks->emplace_back(id, std::move(callback));
    return Disposable::Create([weak = std::weak_ptr<Callbacks>(_callbacks), id] {
      if (std::shared_ptr<Callbacks> callbacks = weak.lock())
        std::erase_if(*callbacks, [id](const auto& entry) { return entry.first == id; });
    });
  }
  // A callback may remove itself or add others while it runs.
  void Raise(Args... args) {
    Callbacks callbacks = *_callbacks;
    for (auto& [id, callback] : callbacks) callback(args...);
  }
  std::size_t Count() const { return _callbacks->size(); }

 private:
  using Callbacks = std::vector<std::pair<int, std::function<void(Args...)>>>;
  std::shared_ptr<Callbacks> _callbacks = std::make_shared<Callbacks>();
  int _lastId = 0;
};

}  // namespace platform

// A list of callbacks with one argument; a subscription is a Disposable that removes its
// callback (and outlives the event safely).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/timers.h"

template <class Arg>
class ProfileEvent {
 public:
  using Listener = std::function<void(const Arg&)>;

  platform::Disposable Subscribe(Listener listener) {
    const int id = _state->nextId++;
    _state->listeners.emplace(id, std::move(listener));
    std::weak_ptr<State> weak = _state;
    return platform::Disposable::Create([weak, id] {
      if (auto state = weak.lock()) state->listeners.erase(id);
    });
  }

  // Runs every listener in subscription order; a listener may unsubscribe itself.
  void Raise(const Arg& value) const {
    std::vector<Listener> copy;
    for (const auto& [id, fn] : _state->listeners) copy.push_back(fn);
    for (const Listener& fn : copy) fn(value);
  }

  std::size_t Count() const { return _state->listeners.size(); }

 private:
  struct State {
    int nextId = 0;
    std::map<int, Listener> listeners;
  };
  std::shared_ptr<State> _state = std::make_shared<State>();
};

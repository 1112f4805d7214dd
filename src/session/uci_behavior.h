#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/timers.h"
#include "session/uci_transport.h"

namespace Uci {

// A list of callbacks. Add returns the subscription; disposing it removes the callback (after
// the event is gone it does nothing).
template <typename... Args>
class UciEvent {
 public:
  platform::Disposable Add(std::function<void(Args...)> callback) {
    const int id = ++_lastId;
    _callbacks->emplace_back(id, std::move(callback));
    return platform::Disposable::Create([weak = std::weak_ptr<Callbacks>(_callbacks), id] {
      if (std::shared_ptr<Callbacks> callbacks = weak.lock())
        std::erase_if(*callbacks, [id](const auto& entry) { return entry.first == id; });
    });
  }
  // A callback may remove itself or add others while it runs.
  void Raise(Args... args) {
    Callbacks callbacks = *_callbacks;
    for (auto& [id, callback] : callbacks) callback(args...);
  }
  size_t Count() const { return _callbacks->size(); }

 private:
  using Callbacks = std::vector<std::pair<int, std::function<void(Args...)>>>;
  std::shared_ptr<Callbacks> _callbacks = std::make_shared<Callbacks>();
  int _lastId = 0;
};

// Pumps text lines to and from the engine: commands out at once, at most one
// output line per frame in.
class UciBehavior {
 public:
  // The name of the native engine library.
  static constexpr const char* DllPath = "kt";
  static constexpr size_t kBufferCapacity = 512;

  // Starts the engine behind `transport`. The owner calls Update() once a frame.
  explicit UciBehavior(std::unique_ptr<IUciTransport> transport);
  ~UciBehavior();
  UciBehavior(const UciBehavior&) = delete;
  UciBehavior& operator=(const UciBehavior&) = delete;

  // The per-frame poll: takes at most one output line and raises OnMessageReceived with it.
  void Update();
  void SendMessage(const std::string& msg);
  // Stops the engine; later calls do nothing.
  void Stop();

  std::string uciStringBuilder;
  void* memObj = nullptr;
  UciEvent<const std::string&> OnMessageReceived;

 private:
  std::unique_ptr<IUciTransport> _transport;
  bool _stopped = false;
};

}  // namespace Uci

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "session/uci_transport.h"

namespace Uci {

// The bridge's events (OnMessageReceived, OnBestMoveCalculated, ...).
template <typename... Args>
using UciEvent = platform::Event<Args...>;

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

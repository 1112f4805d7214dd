#include "session/uci_behavior.h"

#include <spdlog/spdlog.h>

namespace Uci {

UciBehavior::UciBehavior(std::unique_ptr<IUciTransport> transport)
    : _transport(std::move(transport)) {
  uciStringBuilder.reserve(kBufferCapacity);
  // "UCI engine is running" is logged once the engine has answered its handshake.
  _transport->Start();
}

UciBehavior::~UciBehavior() = default;

void UciBehavior::Update() {
  if (_stopped) return;
  std::optional<std::string> line = _transport->Poll();
  if (!line) return;
  uciStringBuilder = *line;
  OnMessageReceived.Raise(uciStringBuilder);
  uciStringBuilder.clear();
}

void UciBehavior::SendMessage(const std::string& msg) {
  if (!_stopped) _transport->Send(msg);
}

void UciBehavior::Stop() {
  if (_stopped) return;
  _stopped = true;
  _transport->Stop();
}

}  // namespace Uci

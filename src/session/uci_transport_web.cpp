// The browser build links the engine library into the game: the transport calls its four
// entry points directly instead of loading the library.
#include "session/uci_transport.h"

#include "engine/kt/kt_api.h"

namespace Uci {

std::string DefaultKtLibraryPath() {
  return "(linked in)";
}

KtLibraryTransport::KtLibraryTransport(std::string libraryPath)
    : _libraryPath(libraryPath.empty() ? DefaultKtLibraryPath() : std::move(libraryPath)) {}

KtLibraryTransport::~KtLibraryTransport() = default;

bool KtLibraryTransport::Loaded() {
  return true;
}

void* KtLibraryTransport::Symbol(const char*, void*& cache) {
  return cache;
}

void KtLibraryTransport::Start() {
  run_engine();
}

void KtLibraryTransport::Stop() {
  stop_engine();
}

void KtLibraryTransport::Send(const std::string& line) {
  push_uci(line.c_str());
}

std::optional<std::string> KtLibraryTransport::Poll() {
  if (pull_uci(_buffer, kBufferCapacity) == 0) return std::nullopt;
  _buffer[kBufferCapacity - 1] = '\0';
  std::string line(_buffer);
  _buffer[0] = '\0';
  return line;
}

}  // namespace Uci

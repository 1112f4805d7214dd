/*
 * Carries UCI lines to and from the native engine library through four C functions found by name
 * at run time. Every call goes through Symbol, which loads the library on first use and caches the
 * address, so constructing the transport touches no engine code. If the library or a function is
 * absent, the call does nothing and Poll returns no line.
 */
#include "session/uci_transport.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "platform/paths.h"

namespace Uci {

namespace {

using RunEngine = void (*)();
using StopEngine = void (*)();
using PushUci = void (*)(const char*);
using PullUci = int32_t (*)(char*, int32_t);

}  // namespace

std::string DefaultKtLibraryPath() {
  // A variable that is set but empty is treated as unset.
  if (const char* env = std::getenv("VELMORA_KT_LIBRARY"); env && *env) return env;
  std::filesystem::path libs = ProgramLibraryDir();
  if (!libs.empty()) {
    std::filesystem::path beside = libs / "libkt.so";
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return std::filesystem::weakly_canonical(beside, ec);
  }
  // A name without a slash makes dlopen search the system's library paths.
  return "libkt.so";
}

KtLibraryTransport::KtLibraryTransport(std::string libraryPath)
    : _libraryPath(libraryPath.empty() ? DefaultKtLibraryPath() : std::move(libraryPath)) {}

KtLibraryTransport::~KtLibraryTransport() {
  // The library stays loaded: its threads may still be winding down, and
  // unloading code that is running would crash the game.
}

bool KtLibraryTransport::Loaded() {
  // Loading is tried once, even if it fails, so the frequent Poll calls neither retry it nor
  // repeat its log line.
  if (!_loadTried) {
    _loadTried = true;
    // RTLD_NOW resolves all undefined functions here, so an incomplete library fails at load and
    // not in the middle of a game.
    _handle = dlopen(_libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!_handle)
      spdlog::error("engine library {} could not be loaded: {}", _libraryPath, dlerror());
  }
  return _handle != nullptr;
}

// `cache` is the caller's own slot for this name; sharing one between two names would call the
// wrong function.
void* KtLibraryTransport::Symbol(const char* name, void*& cache) {
  if (cache) return cache;
  if (!Loaded()) return nullptr;
  cache = dlsym(_handle, name);
  if (!cache) spdlog::error("engine library {} has no entry point {}", _libraryPath, name);
  return cache;
}

void KtLibraryTransport::Start() {
  if (void* f = Symbol("run_engine", _runEngine)) reinterpret_cast<RunEngine>(f)();
}

void KtLibraryTransport::Stop() {
  if (void* f = Symbol("stop_engine", _stopEngine)) reinterpret_cast<StopEngine>(f)();
}

void KtLibraryTransport::Send(const std::string& line) {
  // The pointer is valid only during this call.
  if (void* f = Symbol("push_uci", _pushUci)) reinterpret_cast<PushUci>(f)(line.c_str());
}

std::optional<std::string> KtLibraryTransport::Poll() {
  void* f = Symbol("pull_uci", _pullUci);
  if (!f) return std::nullopt;
  // Zero means nothing is waiting. A line holds at most 511 characters, since the last of the 512
  // bytes is the terminator.
  if (reinterpret_cast<PullUci>(f)(_buffer, kBufferCapacity) == 0) return std::nullopt;
  // The library terminates the text; the last byte is forced in case it did not.
  _buffer[kBufferCapacity - 1] = '\0';
  std::string line(_buffer);
  _buffer[0] = '\0';
  return line;
}

}  // namespace Uci

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Uci {

// The line channel the bridge talks over: the native engine library in the
// game, a script of lines in tests.
class IUciTransport {
 public:
  virtual ~IUciTransport() = default;
  // Starts the engine behind the channel.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Send(const std::string& line) = 0;
  // One pending output line, if any; never blocks.
  virtual std::optional<std::string> Poll() = 0;
};

// The transport over the native library `kt`, loaded with dlopen and its four
// entry points looked up by name on first use, each lookup kept.
class KtLibraryTransport : public IUciTransport {
 public:
  // The capacity of the output buffer handed to pull_uci.
  static constexpr int32_t kBufferCapacity = 512;

  // `libraryPath` empty: $VELMORA_KT_LIBRARY, then libkt.so in the program's own library
  // folder (ProgramLibraryDir), then the loader's own search for libkt.so.
  explicit KtLibraryTransport(std::string libraryPath = {});
  ~KtLibraryTransport() override;
  KtLibraryTransport(const KtLibraryTransport&) = delete;
  KtLibraryTransport& operator=(const KtLibraryTransport&) = delete;

  void Start() override;
  void Stop() override;
  void Send(const std::string& line) override;
  std::optional<std::string> Poll() override;

  // False when the library could not be loaded; the reason is logged.
  bool Loaded();

 private:
  void* Symbol(const char* name, void*& cache);

  std::string _libraryPath;
  void* _handle = nullptr;
  bool _loadTried = false;
  void* _runEngine = nullptr;
  void* _stopEngine = nullptr;
  void* _pushUci = nullptr;
  void* _pullUci = nullptr;
  char _buffer[kBufferCapacity] = {};
};

// Where the library is looked for when no path is given.
std::string DefaultKtLibraryPath();

}  // namespace Uci

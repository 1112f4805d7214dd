#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kt {

// The line a reader pushes when the engine's output ends (the process died
// or closed its stdout). It cannot be a real UCI line: those never hold NUL.
inline const std::string kEndOfOutput{"\0eof", 4};
// The line a reader pushes in place of an output line longer than kMaxEngineLine bytes; the
// rest of that line, up to its line break, is dropped.
inline const std::string kLineTooLong{"\0long", 5};
inline constexpr size_t kMaxEngineLine = 64 * 1024;

// The environment an engine is started with: only PATH, HOME, the locale, TMPDIR and the
// loader's search path of the game's own environment, so no setting or secret reaches it.
std::vector<std::string> EngineEnvironment(char** from);

// One UCI engine child process: stdin and stdout on pipes, stderr discarded, a
// minimal environment, and a reader thread that hands every output line to a sink.
class EngineProcess {
 public:
  using Sink = std::function<void(std::string)>;
  // `sink` receives each output line on the reader thread, then kEndOfOutput.
  explicit EngineProcess(Sink sink) : _sink(std::move(sink)) {}
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Starts `path` with no arguments and no shell. False when it cannot run.
  bool Start(const std::string& path);
  // Writes one line (a newline is added). False when the pipe is broken.
  bool Send(const std::string& line);
  bool IsRunning();
  // Asks the engine to quit, waits briefly, then kills it.
  void Stop();
  // Ends the process at once (SIGKILL), as a crash would.
  void Kill();
  pid_t Pid() const { return _pid; }

 private:
  void ReadLoop(int fd);
  void Reap(bool wait);

  Sink _sink;
  pid_t _pid = -1;
  int _toEngine = -1;
  std::thread _reader;
};

// Finds the engine to run: `setting` when given (a path, or a name looked up
// like a command), otherwise "stockfish" on PATH and in the games folders.
// Empty when nothing executable is found.
std::string FindEngineBinary(const std::string& setting);

}  // namespace kt

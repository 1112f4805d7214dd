#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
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
// How long a quitting engine is given before it is ended.
inline constexpr std::chrono::milliseconds kQuitGrace{2000};

// The environment an engine is started with: only PATH, HOME, the locale, TMPDIR and the
// loader's search path of the game's own environment, so no setting or secret reaches it.
std::vector<std::string> EngineEnvironment(char** from);

// An engine program and the arguments it is started with.
struct EngineCommand {
  std::string path;
  std::vector<std::string> args;
};

// The words of a command line, split at blanks; '...' and "..." group words and a backslash
// takes the next character as it is. No shell ever reads it. Nullopt, with `error` set, for an
// unclosed quote.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text,
                                                         std::string& error);

// What the engine setting names: the program to start, or why none can be.
struct EngineLookup {
  std::optional<EngineCommand> command;
  std::string path;    // the path or name that was looked for (empty: none was set)
  std::string reason;  // "not found", "not executable", ... when `command` is empty
};

// Reads the engine setting: a path, a command name looked up like a shell would, or a whole
// command line with arguments ("/usr/games/gnuchess --uci"); `args` follow the setting's own.
// Empty: "stockfish" on PATH and in the games folders.
EngineLookup FindEngine(const std::string& setting, const std::vector<std::string>& args = {});

// One UCI engine child process: stdin and stdout on pipes, stderr discarded, a
// minimal environment, no descriptor of the game but those three, its own process group, and
// a reader thread that hands every output line to a sink.
class EngineProcess {
 public:
  using Sink = std::function<void(std::string)>;
  // `sink` receives each output line on the reader thread, then kEndOfOutput.
  explicit EngineProcess(Sink sink) : _sink(std::move(sink)) {}
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Starts `path` with `args` and no shell. False when it cannot run.
  bool Start(const std::string& path, const std::vector<std::string>& args = {});
  bool Start(const EngineCommand& command) { return Start(command.path, command.args); }
  // Writes one line (a newline is added). False when the pipe is broken, or stays full for
  // kQuitGrace (an engine that no longer reads).
  bool Send(const std::string& line);
  bool IsRunning();
  // Asks the engine to quit and gives it kQuitGrace; then SIGTERM, then SIGKILL, both to its
  // process group. Never waits for the output pipe to close: a helper that left the group may
  // hold it open for ever.
  void Stop();
  // Ends the process at once (SIGKILL), as a crash would.
  void Kill();
  pid_t Pid() const { return _pid; }

 private:
  void ReadLoop(int fd, int wake);
  // Ends the process group (after `grace` for the engine to exit by itself) and the reader.
  void Reap(std::chrono::milliseconds grace);

  Sink _sink;
  pid_t _pid = -1;
  int _toEngine = -1;
  // Written to end the reader while the engine's output pipe is still open.
  int _wakeReader[2] = {-1, -1};
  std::thread _reader;
};

// The program FindEngine finds for `setting`; empty when none.
std::string FindEngineBinary(const std::string& setting);

}  // namespace kt

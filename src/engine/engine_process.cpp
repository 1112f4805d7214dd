/*
 * Runs a UCI engine as a child process and turns its output into lines. Start wires two pipes,
 * spawns the program and launches a reader thread; after that, commands go out through Send on the
 * caller's thread while ReadLoop hands lines to the sink on its own. Stop and Kill both end in
 * Reap, which collects the child, closes the input pipe and joins the reader, so the sink is not
 * called again once they return. The reader ends when the last write end of the output pipe is
 * closed, which is why the process group is killed before the join.
 */
#include "engine/engine_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

extern char** environ;

namespace kt {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The first executable regular file wins, with the folders of PATH tried in order: for
// PATH=/usr/bin, stockfish is tried as /usr/bin/stockfish, then /usr/games/stockfish. Empty PATH
// entries are skipped and do not stand for the current folder as they would in a shell.
std::string LookUpCommand(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream in(path);
    std::string dir;
    while (std::getline(in, dir, ':'))
      if (!dir.empty()) dirs.push_back(dir);
  }
  // Debian installs engines under the games folders, which are often not on PATH.
  dirs.push_back("/usr/games");
  dirs.push_back("/usr/local/games");
  for (const std::string& dir : dirs) {
    std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

// The name before the first '=' must match in full: PATH=/bin is kept, PATH_INFO=x is not. Entries
// are copied, so the result does not depend on the source array.
std::vector<std::string> EngineEnvironment(char** from) {
  static const char* const kKept[] = {"PATH",   "HOME",     "LANG",   "LANGUAGE",
                                      "LC_ALL", "LC_CTYPE", "TMPDIR", "LD_LIBRARY_PATH"};
  std::vector<std::string> out;
  for (char** entry = from; entry && *entry; ++entry) {
    std::string_view text(*entry);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = text.substr(0, equals);
    for (const char* kept : kKept)
      if (name == kept) out.emplace_back(text);
  }
  return out;
}

std::string FindEngineBinary(const std::string& setting) {
  if (!setting.empty()) {
    // A setting with a slash is a path and is not searched for; if it cannot be run, the result is
    // empty rather than some other engine.
    if (setting.find('/') != std::string::npos)
      return IsExecutableFile(setting) ? setting : std::string{};
    return LookUpCommand(setting);
  }
  return LookUpCommand("stockfish");
}

EngineProcess::~EngineProcess() {
  Stop();
}

bool EngineProcess::Start(const std::string& path) {
  Stop();
  int in[2];
  int out[2];
  // Close-on-exec keeps these four descriptors out of the engine; the dup2 actions below give it
  // copies without that flag as stdin and stdout.
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The child must not inherit a blocked SIGPIPE or the game's signal mask.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Its own process group, so that ending it also ends what it started (a wrapper script's
  // engine, a helper still holding the output pipe).
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  std::vector<std::string> environment = EngineEnvironment(environ);
  std::vector<char*> envp;
  // envp borrows the strings' buffers, so environment must stay unchanged until posix_spawn
  // returns.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child's ends are dropped here; an out[1] left open in this process would keep the reader
  // from ever seeing end of file.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return false;
  }
  _pid = pid;
  _toEngine = in[1];
  int fromEngine = out[0];
  _reader = std::thread([this, fromEngine] { ReadLoop(fromEngine); });
  return true;
}

void EngineProcess::ReadLoop(int fd) {
  // Only the bytes of the line being read are kept, at most kMaxEngineLine of them; each
  // chunk is scanned once.
  std::string pending;
  bool dropping = false;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const char* at = chunk;
    const char* end = chunk + n;
    while (at < end) {
      const char* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
      const char* stop = newline ? newline : end;
      if (!dropping) {
        pending.append(at, static_cast<size_t>(stop - at));
        // The check follows the append, so pending can pass the limit by less than one chunk. The
        // marker goes out once, at the moment the limit is passed, and the later chunks of that
        // line are skipped.
        if (pending.size() > kMaxEngineLine) {
          pending.clear();
          pending.shrink_to_fit();
          dropping = true;
          _sink(kLineTooLong);
        }
      }
      if (!newline) break;
      if (!dropping) {
        if (!pending.empty() && pending.back() == '\r') pending.pop_back();
        _sink(std::move(pending));
      }
      // The move above leaves pending in an unspecified state, so it is cleared before the next
      // line is gathered.
      pending.clear();
      dropping = false;
      at = newline + 1;
    }
  }
  close(fd);
  _sink(kEndOfOutput);
}

bool EngineProcess::Send(const std::string& line) {
  if (_toEngine < 0) return false;
  std::string data = line + "\n";
  size_t done = 0;
  // write may take only part of the data, so the loop goes on from done until the whole line is
  // out.
  while (done < data.size()) {
    ssize_t n = write(_toEngine, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool EngineProcess::IsRunning() {
  if (_pid <= 0) return false;
  int status = 0;
  pid_t r = waitpid(_pid, &status, WNOHANG);
  if (r == 0) return true;
  // The child has ended or cannot be waited for. Clearing _pid keeps later calls from signalling a
  // number the system may reuse; the pipe and the reader stay until Reap.
  kill(-_pid, SIGKILL);
  _pid = -1;
  return false;
}

void EngineProcess::Reap(bool wait) {
  if (_pid > 0) {
    int status = 0;
    if (wait) {
      waitpid(_pid, &status, 0);
    } else {
      // Give a quitting engine a moment before it is killed.
      for (int i = 0; i < 50 && waitpid(_pid, &status, WNOHANG) == 0; ++i) usleep(10 * 1000);
      // If the loop has already collected the child, waitpid gives -1 here, not 0, and the kill is
      // skipped.
      if (waitpid(_pid, &status, WNOHANG) == 0) {
        kill(-_pid, SIGKILL);
        waitpid(_pid, &status, 0);
      }
    }
    // What the engine left running in its group would keep the output pipe open.
    kill(-_pid, SIGKILL);
    _pid = -1;
  }
  if (_toEngine >= 0) {
    close(_toEngine);
    _toEngine = -1;
  }
  if (_reader.joinable()) _reader.join();
}

void EngineProcess::Stop() {
  if (_pid > 0) Send("quit");
  Reap(false);
}

void EngineProcess::Kill() {
  // SIGKILL goes first because Reap(true) waits for the child without a time limit.
  if (_pid > 0) kill(-_pid, SIGKILL);
  Reap(true);
}

}  // namespace kt

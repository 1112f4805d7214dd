/*
 * Finds the engine program a setting names, runs it as a child process and carries text lines both
 * ways. FindEngine turns the setting into a path and arguments; Start spawns that with pipes and a
 * reader thread, Send writes to the child's input, and ReadLoop passes its output to the sink.
 * Stop and Kill both finish in Reap, which ends the process group first, then the reader, and
 * closes the descriptors last. The sink runs on the reader thread, which Reap joins, so the sink
 * must not call Start, Stop or Kill itself.
 */
#include "engine/engine_process.h"

#include <fcntl.h>
#include <poll.h>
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

#ifndef __EMSCRIPTEN__
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // The regular-file test matters because a directory can carry the execute bit as well.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Why `path` cannot be run; empty when it can.
std::string WhyNotRunnable(const std::string& path) {
  struct stat info {};
  // EACCES here means a folder along the path may not be searched.
  if (stat(path.c_str(), &info) != 0) return errno == EACCES ? "not readable" : "not found";
  if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return "not executable";
  return {};
}

// The first match wins, so a program on PATH goes before one in the games folders. Empty PATH
// entries are skipped rather than read as the current directory.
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

EngineLookup FindProgram(const std::string& program, std::vector<std::string> args) {
  EngineLookup found;
  found.path = program;
  // A slash marks a path to use as it stands, with no PATH search; a bare name is looked up, and
  // `path` then holds the full path found, or still the name when there is none.
  if (program.find('/') != std::string::npos) {
    found.reason = WhyNotRunnable(program);
    if (found.reason.empty()) found.command = EngineCommand{program, std::move(args)};
    return found;
  }
  std::string path = LookUpCommand(program);
  if (path.empty()) {
    found.reason = "not found";
    return found;
  }
  found.path = path;
  found.command = EngineCommand{path, std::move(args)};
  return found;
}
#endif  // __EMSCRIPTEN__

}  // namespace

std::vector<std::string> EngineEnvironment(char** from) {
  static const char* const kKept[] = {"PATH",   "HOME",     "LANG",   "LANGUAGE",
                                      "LC_ALL", "LC_CTYPE", "TMPDIR", "LD_LIBRARY_PATH"};
  std::vector<std::string> out;
  for (char** entry = from; entry && *entry; ++entry) {
    std::string_view text(*entry);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = text.substr(0, equals);
    // Names must match in full: PATH=/bin is kept, PATHX=1 is not.
    for (const char* kept : kKept)
      if (name == kept) out.emplace_back(text);
  }
  return out;
}

// Quotes may open in the middle of a word and join what touches them: x "a b"c '' gives the three
// words x, a bc and an empty one. Inside single quotes a backslash is an ordinary character, and
// so is one that ends the text.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& text,
                                                         std::string& error) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote == '"' && i + 1 < text.size()) {
        word += text[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word.
      word.clear();
      inWord = false;
    } else {
      // Kept apart from the word's text so that a pair of quotes with nothing between them still
      // yields an empty argument.
      inWord = true;
      if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '\\' && i + 1 < text.size()) {
        word += text[++i];
      } else {
        word += c;
      }
    }
  }
  if (quote) {
    error = std::string("unclosed ") + quote + " in '" + text + "'";
    return std::nullopt;
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

// The browser build runs its engine in a Web Worker (engine_process_web.cpp).
#ifndef __EMSCRIPTEN__
EngineLookup FindEngine(const std::string& setting, const std::vector<std::string>& args) {
  if (setting.empty()) {
    EngineLookup found = FindProgram("stockfish", args);
    // An empty path tells the caller that no setting was given, even when the default engine was
    // found.
    found.path.clear();
    return found;
  }
  // A path that exists is taken whole, blanks and all; otherwise a setting with blanks is a
  // command line.
  struct stat info {};
  if (setting.find_first_of(" \t\"'") == std::string::npos || stat(setting.c_str(), &info) == 0)
    return FindProgram(setting, args);
  std::string error;
  std::optional<std::vector<std::string>> words = SplitCommandLine(setting, error);
  // No words at all means the setting held only blanks; no value means a quote was left open.
  if (!words || words->empty()) {
    EngineLookup found;
    found.path = setting;
    found.reason = words ? "no program named" : error;
    return found;
  }
  std::vector<std::string> all(words->begin() + 1, words->end());
  all.insert(all.end(), args.begin(), args.end());
  return FindProgram(words->front(), std::move(all));
}

std::string FindEngineBinary(const std::string& setting) {
  EngineLookup found = FindEngine(setting);
  return found.command ? found.command->path : std::string{};
}

EngineProcess::~EngineProcess() {
  Stop();
}

bool EngineProcess::Start(const std::string& path, const std::vector<std::string>& args) {
  Stop();
  int in[2];
  int out[2];
  // Close-on-exec keeps these descriptors out of other programs the game may start. The dup2
  // actions below give the child copies without that flag, so its stdin and stdout survive the
  // exec.
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  if (pipe2(_wakeReader, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    _wakeReader[0] = _wakeReader[1] = -1;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Whatever the game has open (its log, its stores, a socket) stays out of the engine's
  // reach, close-on-exec or not.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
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
  // The signal mask, signal defaults and process group set above take effect only with these
  // flags.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  // argv and envp point into these strings, so both vectors must live until posix_spawn returns.
  std::vector<std::string> words = {path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = EngineEnvironment(environ);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child's ends must not stay open here: a spare write end would keep the reader from ever
  // seeing end of output, and a spare read end would hide from Send that the engine is gone.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    for (int fd : {in[1], out[0], _wakeReader[0], _wakeReader[1]}) close(fd);
    _wakeReader[0] = _wakeReader[1] = -1;
    return false;
  }
  _pid = pid;
  _toEngine = in[1];
  // Non-blocking, so that a full pipe makes write fail with EAGAIN and Send can limit its wait.
  fcntl(_toEngine, F_SETFL, fcntl(_toEngine, F_GETFL) | O_NONBLOCK);
  int fromEngine = out[0];
  int wake = _wakeReader[0];
  // The reader gets its descriptors by value. It closes the output pipe itself, while Reap closes
  // the wake pipe after the join.
  _reader = std::thread([this, fromEngine, wake] { ReadLoop(fromEngine, wake); });
  return true;
}

void EngineProcess::ReadLoop(int fd, int wake) {
  // Only the bytes of the line being read are kept, at most kMaxEngineLine of them; each
  // chunk is scanned once.
  std::string pending;
  bool dropping = false;
  char chunk[4096];
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Looked at before the output, so a wake-up ends the loop even while the engine keeps writing.
    if (fds[1].revents) break;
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
        // Tested after each append, so `pending` passes the limit by at most one chunk of 4096
        // bytes. The marker goes out once per long line, because `dropping` then skips the rest up
        // to the newline.
        if (pending.size() > kMaxEngineLine) {
          pending.clear();
          pending.shrink_to_fit();
          dropping = true;
          _sink(kLineTooLong);
        }
      }
      if (!newline) break;
      if (!dropping) {
        // Takes off one carriage return, for engines that end lines with CR LF.
        if (!pending.empty() && pending.back() == '\r') pending.pop_back();
        _sink(std::move(pending));
      }
      pending.clear();
      dropping = false;
      at = newline + 1;
    }
  }
  close(fd);
  // Sent however the loop ended, be it end of output, an error or a wake-up, so the sink can rely
  // on it as the last call.
  _sink(kEndOfOutput);
}

bool EngineProcess::Send(const std::string& line) {
  if (_toEngine < 0) return false;
  std::string data = line + "\n";
  size_t done = 0;
  while (done < data.size()) {
    // A write may take only part of the line, so `done` marks where the next one goes on. A broken
    // pipe comes back as an error only while SIGPIPE is ignored or blocked in the game.
    ssize_t n = write(_toEngine, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // An engine that stopped reading (stopped, or hung) is not waited for without end.
      pollfd fd{_toEngine, POLLOUT, 0};
      if (poll(&fd, 1, static_cast<int>(kQuitGrace.count())) > 0) continue;
      return false;
    }
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool EngineProcess::IsRunning() {
  if (_pid <= 0) return false;
  int status = 0;
  // WNOHANG makes this a query: 0 means still running. Any other result means the child has been
  // reaped or cannot be waited for, so its group is ended and the pid forgotten; the pipe and the
  // reader stay until Reap.
  pid_t r = waitpid(_pid, &status, WNOHANG);
  if (r == 0) return true;
  kill(-_pid, SIGKILL);
  _pid = -1;
  return false;
}

// Works without a live pid too, since the pipe and reader may outlast a process that IsRunning has
// already reaped. Everything released is reset, so a second call finds nothing to do.
void EngineProcess::Reap(std::chrono::milliseconds grace) {
  if (_pid > 0) {
    int status = 0;
    auto exited = [&](std::chrono::milliseconds within) {
      const auto deadline = std::chrono::steady_clock::now() + within;
      for (;;) {
        pid_t r = waitpid(_pid, &status, WNOHANG);
        // An error other than EINTR means there is no child left to wait for, which counts as
        // exited.
        if (r == _pid || (r < 0 && errno != EINTR)) return true;
        // Tested after waitpid, so even a grace of 0 looks once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(10 * 1000);
      }
    };
    if (!exited(grace)) {
      kill(-_pid, SIGTERM);
      if (!exited(std::chrono::milliseconds(500))) {
        kill(-_pid, SIGKILL);
        while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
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
  if (_reader.joinable()) {
    // A helper that left the group may still hold the output pipe: the reader is told to end
    // rather than waited for.
    const char byte = 0;
    // The byte stays in the pipe, so it works whether the reader is in poll or busy with a chunk;
    // if the reader has already ended, it goes unread.
    while (write(_wakeReader[1], &byte, 1) < 0 && errno == EINTR) {
    }
    _reader.join();
  }
  // Closed only after the join: the reader polls the first of these, and a number closed earlier
  // could be reused for another file.
  for (int& fd : _wakeReader) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void EngineProcess::Stop() {
  if (_pid > 0) {
    Send("quit");
    // End of input too, for an engine that reads to the end rather than for "quit".
    close(_toEngine);
    // Reset so that Reap does not close the same number again.
    _toEngine = -1;
  }
  Reap(kQuitGrace);
}

void EngineProcess::Kill() {
  if (_pid > 0) kill(-_pid, SIGKILL);
  // If the killed process is not yet reapable at the first look, Reap sends SIGTERM and waits up
  // to 500 ms, which changes nothing for a process already being killed.
  Reap(std::chrono::milliseconds(0));
}

#endif  // __EMSCRIPTEN__

}  // namespace kt

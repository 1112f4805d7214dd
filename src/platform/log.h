#pragma once

// The game's log. Code logs through spdlog's default logger (spdlog::info,
// spdlog::warn, spdlog::error, ...); InitLog points it at stderr, a rotating
// file in the data folder and the in-memory ring that the in-game console
// shows. Call InitLog first thing; lines logged before it reach only stdout.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/timers.h"

enum class LogLevel { Trace, Debug, Info, Warn, Error, Critical };

// One line as the console keeps it.
struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string message;    // the text as logged (may hold colour markup)
  std::string formatted;  // "[HH:MM:SS.mmm] [level] message"
};

struct LogOptions {
  // Where velmora.log rotates; empty: no file.
  std::filesystem::path dataDir;
  bool toStderr = true;
  LogLevel level = LogLevel::Info;
  std::size_t ringLines = 2000;
  std::size_t fileBytes = 5 * 1024 * 1024;
  std::size_t fileCount = 3;
};

inline constexpr std::string_view kLogFileName = "velmora.log";

// Sets up the default logger; may be called again to reconfigure. Returns an
// error text when the log file could not be opened (the other sinks still work),
// else an empty string.
std::string InitLog(const LogOptions& options);
// Flushes every sink.
void FlushLog();
void SetLogLevel(LogLevel level);

// The console's ring buffer, oldest line first.
std::vector<LogLine> ConsoleLogLines();
// The ring buffer's formatted lines joined by '\n' (what "sendlogs" ships).
std::string ConsoleLogText();
void ClearConsoleLog();
void SetConsoleLogCapacity(std::size_t lines);

// Listeners hear every line that reaches the ring, on the thread that logged
// it. A listener must neither log nor read the console log itself. Disposing the
// subscription removes the listener; once it returns, the listener is not called again.
using LogListener = std::function<void(const LogLine&)>;
platform::Disposable AddLogListener(LogListener listener);

// Stored or engine text quoted in a log line: at most `limit` characters, and when cut, the
// full length is stated ("... (52428800 characters)"), so one value never floods the log.
inline constexpr std::size_t kLogQuoteLimit = 200;
std::string CutForLog(std::string_view text, std::size_t limit = kLogQuoteLimit);

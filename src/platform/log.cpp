/*
 * Sets up the program's default spdlog logger and keeps recent lines in memory for the console.
 * InitLog builds the logger from optional stderr and file sinks, each wrapped to strip colour
 * tags, and from a ring sink that keeps the tags. The ring is a single shared instance made on
 * first use, so its lines and listeners carry over when InitLog runs again. The console functions
 * work on that ring directly, while the level and flush functions act on the current default
 * logger.
 */
#include "platform/log.h"

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"

namespace {

constexpr const char* kPattern = "[%H:%M:%S.%e] [%l] %v";

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Trace:
      return spdlog::level::trace;
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warn:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    case LogLevel::Critical:
      return spdlog::level::critical;
  }
  // Reached only by a value outside the enumeration.
  return spdlog::level::info;
}

LogLevel FromSpd(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
      return LogLevel::Trace;
    case spdlog::level::debug:
      return LogLevel::Debug;
    case spdlog::level::info:
      return LogLevel::Info;
    case spdlog::level::warn:
      return LogLevel::Warn;
    case spdlog::level::err:
      return LogLevel::Error;
    // Takes in critical and the values spdlog defines beyond it, such as off.
    default:
      return LogLevel::Critical;
  }
}

// Keeps the last lines for the console and tells the listeners about each one.
class RingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit RingSink(std::size_t capacity) : _capacity(capacity) {}

  // Returns copies, so the caller can walk the lines without holding the lock while other threads
  // log. The base class holds the same mutex around sink_it_, which therefore must not lock it
  // again.
  std::vector<LogLine> Lines() {
    std::lock_guard lock(mutex_);
    return {_lines.begin(), _lines.end()};
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    _lines.clear();
  }
  void SetCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    _capacity = capacity;
    Trim();
  }
  int AddListener(LogListener listener) {
    std::lock_guard lock(mutex_);
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // listener.
    _listeners.emplace_back(++_nextListener, std::move(listener));
    return _nextListener;
  }
  void RemoveListener(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t buffer;
    formatter_->format(msg, buffer);
    LogLine line;
    line.level = FromSpd(msg.level);
    // The message is the bare text; the formatted line also has the time and level in front.
    line.message.assign(msg.payload.data(), msg.payload.size());
    line.formatted.assign(buffer.data(), buffer.size());
    // The formatter ends each line with a line break, which the console lines do not carry. Line
    // breaks at the end of the message itself go too.
    while (!line.formatted.empty() &&
           (line.formatted.back() == '\n' || line.formatted.back() == '\r')) {
      line.formatted.pop_back();
    }
    // Runs before the line is moved into the deque, which would leave listeners an emptied one.
    // The mutex is held and is not recursive, so a listener must not log, read the console lines
    // or add or remove listeners on this thread.
    for (const auto& [id, listener] : _listeners) listener(line);
    _lines.push_back(std::move(line));
    Trim();
  }
  void flush_() override {}

 private:
  // The caller must hold the mutex. With a capacity of 3 and 5 lines, the 2 oldest go; a capacity
  // of 0 keeps none.
  void Trim() {
    while (_lines.size() > _capacity) _lines.pop_front();
  }

  std::size_t _capacity;
  std::deque<LogLine> _lines;
  std::vector<std::pair<int, LogListener>> _listeners;
  int _nextListener = 0;
};

// Passes lines on to another sink without the console's colour markup: a terminal and a log
// file show the text, not the tags.
class PlainSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit PlainSink(spdlog::sink_ptr inner) : _inner(std::move(inner)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::string_view payload(msg.payload.data(), msg.payload.size());
    if (payload.find("<color=") == std::string_view::npos &&
        payload.find("</color>") == std::string_view::npos) {
      // Without a tag the message passes through as it is, with no string built.
      _inner->log(msg);
      return;
    }
    // The payload of a log_msg is only a view, so this string must outlive the call to the inner
    // sink. The copied message keeps the original level and time.
    const std::string plain = ChessExtensions::StripColorMarkup(payload);
    spdlog::details::log_msg copy(msg);
    copy.payload = plain;
    _inner->log(copy);
  }
  void flush_() override { _inner->flush(); }
  // The inner sink does the formatting, so patterns and formatters are handed on to it.
  void set_pattern_(const std::string& pattern) override { _inner->set_pattern(pattern); }
  void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override {
    _inner->set_formatter(std::move(formatter));
  }

 private:
  spdlog::sink_ptr _inner;
};

std::shared_ptr<RingSink>& Ring() {
  static auto ring = [] {
    // This capacity holds until InitLog or SetConsoleLogCapacity sets another; lines and listeners
    // can be used before InitLog.
    auto sink = std::make_shared<RingSink>(2000);
    sink->set_pattern(kPattern);
    return sink;
  }();
  return ring;
}

}  // namespace

std::string InitLog(const LogOptions& options) {
  std::string error;
  std::vector<spdlog::sink_ptr> sinks;
  if (options.toStderr) {
    auto stderrSink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    stderrSink->set_pattern(kPattern);
    sinks.push_back(std::make_shared<PlainSink>(stderrSink));
  }
  if (!options.dataDir.empty()) {
    try {
      auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          (options.dataDir / kLogFileName).string(), options.fileBytes, options.fileCount);
      file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
      sinks.push_back(std::make_shared<PlainSink>(file));
    } catch (const std::exception& e) {
      // A file that cannot be opened does not stop the setup: the other sinks still work, and the
      // caller gets this text instead of an empty string.
      error = "cannot open the log file in " + options.dataDir.string() + ": " + e.what();
    }
  }
  Ring()->SetCapacity(options.ringLines);
  sinks.push_back(Ring());

  auto logger = std::make_shared<spdlog::logger>("velmora", sinks.begin(), sinks.end());
  logger->set_level(ToSpd(options.level));
  // Warnings and errors go to the file at once: they are what a crash report
  // or a shipped log needs, and a crash would lose a buffered tail.
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
  // The rest reaches the file within a second, so a log read while the game runs is current.
  static const bool flushing = [] {
    // Started once per process. It flushes the registered loggers, so one installed by a later
    // InitLog is covered as well.
    spdlog::flush_every(std::chrono::seconds(1));
    return true;
  }();
  (void)flushing;
  // Logged only now, so that it goes through the new logger and can reach the console.
  if (!error.empty()) spdlog::error("{}", error);
  return error;
}

void FlushLog() {
  spdlog::default_logger()->flush();
}

void SetLogLevel(LogLevel level) {
  // The logger tests the level before its sinks, so lines below it miss the ring and the listeners
  // too. Lines already kept stay.
  spdlog::default_logger()->set_level(ToSpd(level));
}

std::vector<LogLine> ConsoleLogLines() {
  return Ring()->Lines();
}

std::string ConsoleLogText() {
  std::string text;
  for (const auto& line : Ring()->Lines()) {
    if (!text.empty()) text += '\n';
    text += line.formatted;
  }
  return text;
}

void ClearConsoleLog() {
  Ring()->Clear();
}

void SetConsoleLogCapacity(std::size_t lines) {
  Ring()->SetCapacity(lines);
}

platform::Disposable AddLogListener(LogListener listener) {
  // The listener hears only lines logged from now on; earlier ones come from ConsoleLogLines.
  const int id = Ring()->AddListener(std::move(listener));
  // The ring lives until the program ends; a subscription disposed after that does nothing.
  return platform::Disposable::Create([ring = std::weak_ptr<RingSink>(Ring()), id] {
    if (std::shared_ptr<RingSink> sink = ring.lock()) sink->RemoveListener(id);
  });
}

std::string CutForLog(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // The limit counts bytes, and the suffix comes on top of it. In "aéb" the é fills bytes 1 and 2;
  // a limit of 2 would split it, so the cut steps back to 1 and keeps "a".
  std::size_t cut = limit;
  // Never end inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " characters)";
}

/*
 * Turns error and critical log lines into entries in a report file for this run and, when there is
 * an upload address, into JSON posts sent one at a time. The log listener captures a line on the
 * logging thread and posts it to the loop, where Collect and the upload queue do their work. Fatal
 * signals take a separate path: a handler writes its own file from global buffers, and a later
 * start uploads that file and renames it once the server has accepted it.
 */
#include "services/crash_reporter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/chess_extensions.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace fs = std::filesystem;

namespace {

// Must match the name OnFatalSignal writes, since uploading and pruning recognise fatal reports by
// it.
constexpr std::string_view kFatalPrefix = "fatal-";

std::string NowText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form, because log lines may arrive from several threads at once.
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string StackHere() {
  std::array<void*, 48> frames{};
  const int n = backtrace(frames.data(), static_cast<int>(frames.size()));
  char** names = backtrace_symbols(frames.data(), n);
  std::string stack;
  // The first frames are the log machinery itself.
  for (int i = 0; i < n; ++i) {
    // backtrace_symbols returns null when it cannot allocate; each frame is then written as "?".
    stack += names ? names[i] : "?";
    stack += '\n';
  }
  // The names share one allocated block, so a single free releases them all.
  std::free(names);
  return stack;
}

// [SECTION] fatal signals: everything below runs in a signal handler and uses only calls that
// are safe there (open, write, close, backtrace after a first warm-up call, raise).

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A signal handler receives no object, so the folder is kept in a global of fixed size that can be
// read without allocating.
char gFatalDir[4096] = {};
bool gFatalInstalled = false;
struct sigaction gPrevious[std::size(kFatalSignals)];
// Gives the handler room to run when the fault was an overflow of the normal stack.
alignas(16) char gAltStack[64 * 1024];

// Appends `text` at `at` and returns the new end, so calls can be chained. Text that does not fit
// is cut, and one byte is kept for the terminator.
std::size_t Append(char* out, std::size_t at, std::size_t cap, const char* text) {
  while (*text && at + 1 < cap) out[at++] = *text++;
  out[at] = '\0';
  return at;
}

// Collects the digits from the last to the first, then writes them backwards: 305 is stored as 5,
// 0, 3 and comes out as "305". The do loop makes 0 print as "0". It replaces the printf family,
// which is not safe in a signal handler.
std::size_t AppendNumber(char* out, std::size_t at, std::size_t cap, unsigned long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && n < 23);
  while (n > 0 && at + 1 < cap) out[at++] = digits[--n];
  out[at] = '\0';
  return at;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

void OnFatalSignal(int sig) {
  // The 64 extra bytes hold the rest of the name: "/fatal-" (7), two numbers of at most 20 digits,
  // a dash and ".txt" come to 52, plus the terminator.
  char path[sizeof gFatalDir + 64];
  std::size_t at = Append(path, 0, sizeof path, gFatalDir);
  at = Append(path, at, sizeof path, "/fatal-");
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  at = AppendNumber(path, at, sizeof path, static_cast<unsigned long>(now.tv_sec));
  at = Append(path, at, sizeof path, "-");
  at = AppendNumber(path, at, sizeof path, static_cast<unsigned long>(getpid()));
  Append(path, at, sizeof path, ".txt");
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char head[128];
    std::size_t n = Append(head, 0, sizeof head, "fatal signal ");
    n = AppendNumber(head, n, sizeof head, static_cast<unsigned long>(sig));
    n = Append(head, n, sizeof head, " (");
    n = Append(head, n, sizeof head, SignalName(sig));
    // The line break after the bracket matters: the upload takes the first line, such as "fatal
    // signal 11 (SIGSEGV)", as the message and the rest as the stack.
    n = Append(head, n, sizeof head, ")\nstack:\n");
    ssize_t ignored = write(fd, head, n);
    (void)ignored;
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate memory in the
    // handler.
    backtrace_symbols_fd(frames, count, fd);
    fsync(fd);
    close(fd);
  }
  // Ends the process as the signal would have without us.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

CrashReporterOptions CrashReporterOptionsFromSettings(const Settings& settings,
                                                      const fs::path& dataDir) {
  CrashReporterOptions options;
  // An empty data folder leaves reportDir at its default instead of making a path relative to the
  // working directory.
  if (!dataDir.empty()) options.reportDir = dataDir / "crash-reports";
  options.uploadUrl = settings.GetOr(SettingKeys::kCrashUrl);
  return options;
}

CrashReporter::CrashReporter(platform::FrameLoop& loop, platform::HttpClient* http,
                             CrashReporterOptions options)
    : _loop(loop), _http(http), _options(std::move(options)) {
  if (!Enabled()) return;
  if (!_options.reportDir.empty()) {
    std::error_code ec;
    fs::create_directories(_options.reportDir, ec);
    if (ec) {
      spdlog::warn("crash reporter: cannot create {}: {}", _options.reportDir.string(),
                   ec.message());
      // An empty folder switches off the report file, the fatal handler and the search for pending
      // reports; log lines can still be uploaded.
      _options.reportDir.clear();
    } else {
      fs::permissions(_options.reportDir, fs::perms::owner_all, fs::perm_options::replace, ec);
      // Runs before this run's file is named, so that file is not among the candidates for
      // removal.
      PruneOldReports();
      _runReport = _options.reportDir / ("run-" + std::to_string(std::time(nullptr)) + "-" +
                                         std::to_string(getpid()) + ".txt");
    }
  }
  std::weak_ptr<bool> alive = _alive;
  // Runs on whichever thread logged: it only captures the line and hands it to the loop.
  _listener = AddLogListener([this, alive](const LogLine& line) {
    // Warnings are left out, which lets the reporter log its own failures as warnings without
    // reporting them again.
    if (line.level != LogLevel::Error && line.level != LogLevel::Critical) return;
    // The stack and the time are taken here because the posted task runs later, on the loop's own
    // stack.
    Entry entry{line.level == LogLevel::Error ? "error" : "exception",
                ChessExtensions::StripColorMarkup(line.message), StackHere(), NowText()};
    _loop.Post([this, alive, entry = std::move(entry)]() mutable {
      if (alive.lock()) Collect(std::move(entry));
    });
  });
  UploadPendingFatalReports();
}

CrashReporter::~CrashReporter() {
  *_alive = false;
  _listener.Dispose();
  if (_http && _request) _http->Cancel(_request);
}

void CrashReporter::Collect(Entry entry) {
  ++_collected;
  if (!_runReport.empty()) {
    std::error_code ec;
    const auto size = fs::exists(_runReport, ec) ? fs::file_size(_runReport, ec) : 0;
    // The size is tested before writing, so the last entry may carry the file past the limit;
    // later ones are no longer written but are still uploaded.
    if (!ec && size < _options.maxReportBytes) {
      std::ofstream out(_runReport, std::ios::app);
      out << "[" << entry.time << "] " << entry.kind << ": " << entry.message << "\n"
          << entry.stack << "\n";
    }
  }
  if (_options.uploadUrl.empty() || !_http) return;
  nlohmann::json json = {{"kind", entry.kind},
                         {"message", entry.message},
                         {"stack", entry.stack},
                         {"time", entry.time}};
  // Log text may hold invalid UTF-8, on which a strict dump throws; the bad bytes are replaced
  // instead.
  QueueUpload(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void CrashReporter::QueueUpload(std::string json, fs::path sentMarker) {
  _uploads.push_back({std::move(json), std::move(sentMarker)});
  while (_uploads.size() > _options.maxQueuedUploads) _uploads.pop_front();
  UploadNext();
}

void CrashReporter::UploadNext() {
  // One upload at a time: the answer's callback clears the flag and calls this again, which drains
  // the queue in order.
  if (_uploading || _uploads.empty() || !_http) return;
  _uploading = true;
  Upload upload = std::move(_uploads.front());
  _uploads.pop_front();
  std::weak_ptr<bool> alive = _alive;
  _request = _http->PostJson(
      _options.uploadUrl, std::move(upload.json),
      [this, alive, marker = upload.sentMarker](const platform::HttpResponse& response) {
        if (!alive.lock()) return;
        _uploading = false;
        _request = 0;
        if (response.Succeeded()) {
          if (!marker.empty()) {
            std::error_code ec;
            fs::path sent = marker;
            // The new ending takes the file out of the pending search, which wants ".txt". After a
            // failure the name stays, so the report is tried again at the next start, while a
            // plain log entry is not retried.
            sent += ".sent";
            fs::rename(marker, sent, ec);
          }
        } else {
          // A warning, not an error: an error line would be reported again.
          spdlog::warn("crash reporter: upload failed ({}{})",
                       platform::HttpOutcomeName(response.outcome),
                       response.Answered() ? ", HTTP " + std::to_string(response.status) : "");
        }
        UploadNext();
      });
}

void CrashReporter::UploadPendingFatalReports() {
  if (_options.reportDir.empty() || _options.uploadUrl.empty() || !_http) return;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(_options.reportDir, ec)) {
    const std::string name = file.path().filename().string();
    if (!name.starts_with(kFatalPrefix) || !name.ends_with(".txt")) continue;
    std::ifstream in(file.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > _options.maxReportBytes) text.resize(_options.maxReportBytes);
    // Without a line break the whole text becomes the message and the stack is empty.
    const std::size_t firstLine = text.find('\n');
    nlohmann::json json = {
        {"kind", "fatal"},
        {"message", text.substr(0, firstLine)},
        {"stack", firstLine == std::string::npos ? "" : text.substr(firstLine + 1)},
        {"time", name}};
    QueueUpload(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), file.path());
  }
}

void CrashReporter::PruneOldReports() {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  for (const auto& file : fs::directory_iterator(_options.reportDir, ec)) {
    const std::string name = file.path().filename().string();
    // Fatal reports still waiting for upload are neither removed nor counted. Without an upload
    // address they age out like the others.
    const bool unsentFatal =
        name.starts_with(kFatalPrefix) && name.ends_with(".txt") && !_options.uploadUrl.empty();
    if (!file.is_regular_file(ec) || unsentFatal) continue;
    files.emplace_back(file.last_write_time(ec), file.path());
  }
  if (files.size() <= _options.maxReportFiles) return;
  std::sort(files.begin(), files.end());
  // Sorted oldest first, so the surplus is at the front: with 12 files and a limit of 10, indexes
  // 0 and 1 are removed.
  for (std::size_t i = 0; i + _options.maxReportFiles < files.size(); ++i)
    fs::remove(files[i].second, ec);
}

std::optional<fs::path> CrashReporter::LastReport() const {
  if (_options.reportDir.empty()) return std::nullopt;
  std::error_code ec;
  std::optional<fs::path> newest;
  fs::file_time_type newestTime{};
  for (const auto& file : fs::directory_iterator(_options.reportDir, ec)) {
    if (!file.is_regular_file(ec)) continue;
    const auto time = file.last_write_time(ec);
    // A file whose time cannot be read is passed over instead of being compared with a meaningless
    // time.
    if (ec) continue;
    if (!newest || time > newestTime) {
      newest = file.path();
      newestTime = time;
    }
  }
  return newest;
}

void CrashReporter::InstallFatalHandler() {
  if (_options.reportDir.empty()) return;
  const std::string dir = _options.reportDir.string();
  // A path that does not fit with its terminator is refused, since a cut one would point to
  // another folder.
  if (dir.size() >= sizeof gFatalDir) return;
  std::memcpy(gFatalDir, dir.c_str(), dir.size() + 1);
  // backtrace loads its unwinder on first use; done here, not inside the handler.
  void* warm[4];
  backtrace(warm, 4);
  stack_t alt{};
  alt.ss_sp = gAltStack;
  alt.ss_size = sizeof gAltStack;
  sigaltstack(&alt, nullptr);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  // SA_ONSTACK selects the stack set above; SA_RESETHAND restores the default action on entry, so
  // a second fault of the same kind inside the handler ends the process instead of looping.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &action, gFatalInstalled ? nullptr : &gPrevious[i]);
  gFatalInstalled = true;
}

void CrashReporter::Crash() {
  spdlog::critical("forced crash");
  // abort does not flush buffered output, so the line is written out first. The SIGABRT it raises
  // then reaches the fatal handler if one is installed.
  FlushLog();
  std::abort();
}

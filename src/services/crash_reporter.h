// Crash reporting: error and exception log lines (error and critical level), each with the
// stack where it was logged, are collected on the main loop into this run's report file in the
// report folder, and uploaded as JSON to the crash address when one is set. A fatal signal
// writes a last report of its own before the process ends; it is uploaded at the next start.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/frame_loop.h"
#include "platform/http_client.h"
#include "platform/settings.h"

struct CrashReporterOptions {
  // Where reports are written; empty: none are written.
  std::filesystem::path reportDir;
  // Where reports are uploaded; empty: none are uploaded.
  std::string uploadUrl;
  // A run's report file stops growing here (the later entries are still uploaded).
  std::size_t maxReportBytes = 1024 * 1024;
  // Entries waiting for upload beyond this are dropped, oldest first.
  std::size_t maxQueuedUploads = 50;
  // Report files kept in the folder; older ones are removed at start (a fatal report still
  // waiting for its upload is kept).
  std::size_t maxReportFiles = 20;
};

// The report folder in the data folder and crash_url from the release settings.
CrashReporterOptions CrashReporterOptionsFromSettings(const Settings& settings,
                                                      const std::filesystem::path& dataDir);

class CrashReporter {
 public:
  CrashReporter(platform::FrameLoop& loop, platform::HttpClient* http,
                CrashReporterOptions options);
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // On whenever there is a report folder or an upload address.
  bool Enabled() const { return !_options.reportDir.empty() || !_options.uploadUrl.empty(); }

  // Makes SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT write "fatal-<time>-<pid>.txt" in the
  // report folder (signal, stack) and then end the process as the signal would.
  void InstallFatalHandler();

  // Ends the process with a fatal error, to exercise the reporting.
  [[noreturn]] static void Crash();

  // The newest report file in the folder, if any.
  std::optional<std::filesystem::path> LastReport() const;
  // This run's report file (exists once an entry was written).
  const std::filesystem::path& RunReport() const { return _runReport; }
  std::size_t EntriesCollected() const { return _collected; }

 private:
  struct Entry {
    std::string kind;  // "error", "exception" or "fatal"
    std::string message;
    std::string stack;
    std::string time;
  };
  void Collect(Entry entry);
  void QueueUpload(std::string json, std::filesystem::path sentMarker = {});
  void UploadNext();
  void UploadPendingFatalReports();
  void PruneOldReports();

  platform::FrameLoop& _loop;
  platform::HttpClient* _http;
  CrashReporterOptions _options;
  std::filesystem::path _runReport;
  platform::Disposable _listener;
  std::size_t _collected = 0;
  struct Upload {
    std::string json;
    std::filesystem::path sentMarker;  // a fatal report renamed to .sent once accepted
  };
  std::deque<Upload> _uploads;
  bool _uploading = false;
  platform::HttpClient::RequestId _request = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

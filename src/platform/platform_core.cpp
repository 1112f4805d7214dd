/*
 * Starts the process-wide services in dependency order and flushes them on request.
 */
#include "platform/platform_core.h"

#include "platform/paths.h"
#include "platform/prefs.h"
#include "platform/settings.h"

std::optional<std::string> StartPlatformCore(const CoreOptions& options) {
  std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  // Checked before anything is installed, so a failure leaves the current data folder, log and
  // stores as they were.
  if (auto error = CheckDataDir(dataDir)) return error;
  SetDataDir(dataDir);

  LogOptions log;
  log.dataDir = dataDir;
  log.toStderr = options.logToStderr;
  log.level = options.logLevel;
  InitLog(log);
  spdlog::info("Data folder: {}", dataDir.string());

  std::filesystem::path configFile =
      options.configFile.empty() ? DefaultConfigFile() : options.configFile;
  std::string settingsError;
  Settings settings = Settings::Load(configFile, &settingsError);
  if (!settingsError.empty()) {
    spdlog::warn("Release settings: {}", settingsError);
  }
  spdlog::debug("Release settings from {}:\n{}", configFile.string(), settings.Describe());
  InstallSettings(std::move(settings));

  // Opened after InitLog, so that messages about a busy or damaged store reach the configured
  // sinks.
  InstallPrefs(PrefsStore::Open(dataDir / kPrefsFileName));
  return std::nullopt;
}

void FlushPlatformCore() {
  // Save() logs its own failure, so the log is flushed after it.
  Prefs().Save();
  FlushLog();
}

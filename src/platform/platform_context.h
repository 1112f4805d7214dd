#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/console.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"
#include "platform/settings.h"

// What every layer takes from the platform: the preference store, the console's commands, the
// player's notices, the release settings, the data folder and the wall clock. The program
// makes one at start and passes it down through the constructors; a test makes its own.
class PlatformContext {
 public:
  // Preferences in memory, no settings, no data folder, the system's clock: a test's or a
  // tool's context.
  PlatformContext();
  // The game's: the store in `dataDir` (see PrefsStore::Open, which tells the player of a
  // damaged or busy file through these notices) and the settings read at start.
  PlatformContext(std::filesystem::path dataDir, Settings settings);
  PlatformContext(const PlatformContext&) = delete;
  PlatformContext& operator=(const PlatformContext&) = delete;

  PrefsStore& Prefs() { return *_prefs; }
  ConsoleCommands& Console() { return _console; }
  PlayerNotices& Notices() { return _notices; }
  const Settings& ReleaseSettings() const { return _settings; }
  // The folder of the player's data; empty when the context keeps nothing on the disk.
  const std::filesystem::path& DataDir() const { return _dataDir; }
  // Seconds since the epoch.
  std::int64_t Now() const { return _clock(); }

  // Test seams: another store (a file, to see what a restart reads), other settings, a clock.
  void UsePrefs(std::unique_ptr<PrefsStore> store);
  void UseSettings(Settings settings) { _settings = std::move(settings); }
  void UseDataDir(std::filesystem::path dir) { _dataDir = std::move(dir); }
  void UseClock(std::function<std::int64_t()> now) { _clock = std::move(now); }

 private:
  // Before the store: opening it may post a notice.
  PlayerNotices _notices;
  ConsoleCommands _console;
  Settings _settings;
  std::filesystem::path _dataDir;
  std::unique_ptr<PrefsStore> _prefs;
  std::function<std::int64_t()> _clock;
};

// Velmora Chess in a browser: the page has mounted the data folder (kept in the browser's
// IndexedDB) and loaded it before this runs, and holds the lock that keeps a second tab out.
// The game then runs on the page's frames; every database commit is written back to the
// browser's storage on the next frame.
#include <emscripten.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "app/game_root.h"
#include "app/startup_loader.h"
#include "app/window_app.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "session/game_library.h"

namespace {

// Where the page mounts the browser's storage, and where it put the assets.
constexpr const char* kDataDir = "/data";
constexpr const char* kAssetsDir = "/assets";

std::atomic<bool> gCommitted{false};

int OnCommit(void*) {
  gCommitted = true;
  return 0;  // the commit goes ahead
}

// Every connection the game opens marks its commits, so none is left out of the storage.
int WatchCommits(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_commit_hook(db, OnCommit, nullptr);
  return SQLITE_OK;
}

}  // namespace

int main() {
  setenv("VELMORA_ASSETS", kAssetsDir, 1);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchCommits));
  const std::filesystem::path data = kDataDir;
  if (auto problem = CheckDataDir(data)) {
    EM_ASM({ Module.velmoraFailed(UTF8ToString($0)); }, problem->c_str());
    return 1;
  }
  SetDataDir(data);
  LogOptions logOptions;
  logOptions.dataDir = data;
  logOptions.toStderr = true;
  if (std::string error = InitLog(logOptions); !error.empty())
    spdlog::error("log: {}", error);
  std::string settingsError;
  InstallSettings(Settings::Load(DefaultConfigFile(), &settingsError));
  if (!settingsError.empty()) spdlog::error("settings: {}", settingsError);
  InstallPrefs(PrefsStore::Open(data / kPrefsFileName));

  GameRootOptions options;
  options.dataDir = data;
  options.stateDir = data;
  options.libraryFile = data / GameLibrary::kFileName;
  options.audioDevice = true;
  options.clock = platform::ClockMode::Real;
  // The page lives as long as the tab: the game is never torn down.
  auto* root = new GameRoot(options);
  new StartupLoader(root->Loop(), root->Router());
  static platform::Disposable sync = root->Loop().OnUpdate([] {
    if (gCommitted.exchange(false)) EM_ASM({ Module.velmoraSync(); });
  });
  WindowAppOptions windowOptions = GameWindowOptions(*root);
  windowOptions.msaa = 0;
  if (RunWindowed(*root, windowOptions) != 0) {
    EM_ASM({ Module.velmoraFailed("no WebGL 2 canvas could be opened"); });
    return 1;
  }
  return 0;
}

// Velmora Chess: parses the command line, sets up the data folder, the log and the settings,
// and runs the game: headless (optionally playing a script) or in a window.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "app/game_root.h"
#include "app/library_recorder.h"
#include "app/script_runner.h"
#include "app/startup_loader.h"
#include "app/ui/router.h"
#include "app/window_app.h"
#include "platform/console_table.h"
#include "platform/data_folder_lock.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/platform_context.h"
#include "rules/opening_names.h"
#include "rules/rules_log.h"
#include "session/game_library.h"
#include "velmora_version.h"

namespace {

volatile std::sig_atomic_t gQuitSignal = 0;

void OnQuitSignal(int) {
  gQuitSignal = 1;
}

// The headless loop without a script: runs frames while the game has work and sleeps until its
// next timer otherwise (at most a quarter second, so a quit signal is seen soon).
void RunHeadless(platform::FrameLoop& loop) {
  std::mutex mutex;
  std::condition_variable woken;
  bool posted = false;
  loop.SetWakeUp([&] {
    std::lock_guard<std::mutex> lock(mutex);
    posted = true;
    woken.notify_one();
  });
  while (!loop.QuitRequested()) {
    if (gQuitSignal) {
      loop.RequestQuit();
      break;
    }
    loop.Step();
    const double wait = std::min(loop.SecondsUntilWork(), 0.25);
    if (wait <= 0) {
      // Frames at the real clock's pace while something moves.
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex);
    woken.wait_for(lock, std::chrono::duration<double>(wait), [&] { return posted; });
    posted = false;
  }
  loop.SetWakeUp({});
}

void RouteRulesLog() {
  SetRulesLogSink([](RulesLogLevel level, RulesLogColor, const std::string& text) {
    switch (level) {
      // The rules core's own lines are traces of its steps (castling counters, promotions,
      // the legality test's log): for a maintainer, not the story of a game.
      case RulesLogLevel::Info:
        spdlog::debug("{}", text);
        break;
      case RulesLogLevel::Warning:
        spdlog::warn("{}", text);
        break;
      case RulesLogLevel::Error:
        spdlog::error("{}", text);
        break;
    }
  });
}

// The progress of an import of a large file on stderr: one line redrawn on a terminal, a line
// per tenth of the file elsewhere.
class ImportProgressLine {
 public:
  explicit ImportProgressLine(const std::string& file) : _file(Escaped(file)) {}
  ~ImportProgressLine() {
    if (_drawn && _terminal) std::cerr << "\n";
  }
  void Show(const PgnImportProgress& p) {
    if (p.bytesTotal == 0) return;
    const int percent = static_cast<int>(p.bytesRead * 100 / p.bytesTotal);
    if (percent == _shown || (!_terminal && percent < 100 && percent / 10 <= _shown / 10)) return;
    _shown = percent;
    _drawn = true;
    std::cerr << (_terminal ? "\r" : "") << "importing " << _file << ": " << percent << "% ("
              << p.games << " games read)" << (_terminal ? "" : "\n") << std::flush;
  }

 private:
  std::string _file;
  bool _terminal = isatty(STDERR_FILENO) != 0;
  bool _drawn = false;
  int _shown = -1;
};

// --export-pgn and --import-pgn: the library's PGN files without a game. Exit status 0 when
// the file was written or at least one game was read or found already stored (skipped games
// are listed), else 1. Text from the file is escaped, so a file cannot drive the terminal.
int RunLibraryCommand(PlatformContext& platform, const std::filesystem::path& libraryFile,
                      const std::string& exportFile, const std::string& importFile) {
  std::unique_ptr<GameLibrary> library = GameLibrary::Open(libraryFile, &platform.Notices());
  // Imported games are named by their opening, as the game names them.
  OpeningNames openings;
  if (!importFile.empty())
    if (auto folder = FindAsset("openings")) openings.LoadFolder(*folder);
  library->SetOpeningNames(&openings);
  std::uint64_t cursor = 0;
  for (const PlayerNotice& notice : platform.Notices().Since(cursor))
    std::cout << "notice: " << Escaped(notice.text) << "\n";
  int status = 0;
  if (!importFile.empty()) {
    PgnImportOptions options;
    std::error_code ec;
    std::optional<ImportProgressLine> line;
    if (std::filesystem::file_size(importFile, ec) > (1u << 20) && !ec) {
      line.emplace(importFile);
      options.progress = [&line](const PgnImportProgress& p) { line->Show(p); };
    }
    const PgnImportReport report =
        library->ImportPgnFile(importFile, LibraryPlayerName(platform.Prefs()), options);
    line.reset();
    for (const std::string& warning : report.warnings)
      std::cout << "warning: " << Escaped(warning) << "\n";
    for (const std::string& error : report.errors) std::cout << "error: " << Escaped(error) << "\n";
    if (!report.failure.empty()) std::cout << "error: " << Escaped(report.failure) << "\n";
    std::cout << "imported " << report.imported << " games from " << Escaped(importFile) << ", "
              << report.Skipped() << " skipped";
    if (report.duplicates > 0) std::cout << " (" << report.duplicates << " already in the library)";
    std::cout << "\n";
    if (!report.failure.empty() || (report.imported == 0 && !report.errors.empty())) status = 1;
  }
  if (!exportFile.empty()) {
    auto written = library->ExportPgnFile(exportFile);
    if (written) {
      std::cout << "exported " << written.value() << " games to " << Escaped(exportFile) << "\n";
    } else {
      std::cout << "error: " << Escaped(written.error()) << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Velmora Chess", "velmora"};
  bool headless = false;
  std::string dataDir;
  std::string enginePath;
  std::string scriptFile;
  cli.add_flag("--headless", headless, "Run without a window (no GL, no sound)");
  cli.add_option("--data-dir", dataDir, "Folder for saved games, settings and the log");
  cli.add_option("--engine", enginePath, "UCI engine program to play against");
  cli.add_option("--script", scriptFile, "Play a script of player actions and exit with its result")
      ->check(CLI::ExistingFile);
  std::string exportPgn;
  std::string importPgn;
  cli.add_option("--export-pgn", exportPgn,
                 "Write every game of the library to a PGN file and exit");
  cli.add_option("--import-pgn", importPgn,
                 "Read the games of a PGN file into the library and exit")
      ->check(CLI::ExistingFile);
  cli.set_version_flag("--version", "velmora " VELMORA_VERSION);
  // The commands a --script file and the in-game console take, from the one command table.
  cli.footer(CommandListText());
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "velmora: " << e.what() << "\n\n" << cli.help();
    return 2;
  }

  // A player who started the game from a desktop launcher sees no terminal: a window run tells
  // why it cannot start in a box as well.
  const bool atDesktop = !headless && scriptFile.empty() && exportPgn.empty() && importPgn.empty();
  auto refuseToStart = [atDesktop](const std::string& why) {
    std::cerr << "velmora: " << why << "\n";
    if (atDesktop) ShowStartupError(why);
    return 2;
  };
  const std::filesystem::path data =
      dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  if (auto problem = CheckDataDir(data)) return refuseToStart(*problem);
  // Held until the process ends: a second copy on this folder would overwrite this one's saved
  // game, so it does not start.
  const DataFolderLock folderLock = DataFolderLock::Take(data);
  if (folderLock.GetState() == DataFolderLock::State::InUse)
    return refuseToStart(DataFolderLock::InUseMessage(data));
  // An installed game keeps its log and crash reports apart from the player's data; with
  // --data-dir everything stays in the one folder.
  const std::filesystem::path state = dataDir.empty() ? DefaultStateDir() : data;
  if (state != data) {
    if (auto problem = CheckDataDir(state)) std::cerr << "velmora: " << *problem << "\n";
  }
  LogOptions logOptions;
  logOptions.dataDir = state;
  logOptions.toStderr = scriptFile.empty();
  if (std::string error = InitLog(logOptions); !error.empty())
    std::cerr << "velmora: " << error << "\n";
  RouteRulesLog();
  if (folderLock.GetState() == DataFolderLock::State::Failed)
    spdlog::warn("{}: the lock file cannot be made; a second copy of the game would go unnoticed",
                 (data / kDataFolderLockName).string());
  std::string settingsError;
  Settings settings = Settings::Load(DefaultConfigFile(), &settingsError);
  if (!settingsError.empty()) spdlog::error("settings: {}", settingsError);
  // The preference store, console, notices, settings and data folder of this run; every layer
  // is handed it (or its parts) when it is made.
  PlatformContext platform(data, std::move(settings));

  if (!exportPgn.empty() || !importPgn.empty())
    return RunLibraryCommand(platform, data / GameLibrary::kFileName, exportPgn, importPgn);

  GameRootOptions options;
  options.enginePath = enginePath;
  options.dataDir = data;
  options.stateDir = state;
  options.fatalHandler = true;
  options.libraryFile = data / GameLibrary::kFileName;
  // Only a window plays through the sound device; headless runs keep the recording null mixer.
  options.audioDevice = !headless;
  // Headless scripts run on the virtual clock; a window and a free-running game on real time.
  options.clock =
      headless && !scriptFile.empty() ? platform::ClockMode::Virtual : platform::ClockMode::Real;
  if (!headless) {
    if (const std::string reason = MissingDisplayReason(); !reason.empty()) {
      FlushLog();
      return refuseToStart(reason + "; use --headless or run under a desktop session");
    }
  }
  int status = 0;
  {
    GameRoot root(platform, options);
    if (!headless) {
      std::function<int(IWindowDriver&)> script;
      WindowAppOptions windowOptions = GameWindowOptions(root);
      if (!scriptFile.empty()) {
        script = [&](IWindowDriver& window) {
          ScriptRunner runner(root, &window, std::cout);
          return runner.RunFile(scriptFile);
        };
      }
      // A player at the window sees the loading bar while the game's files are checked.
      std::optional<StartupLoader> loader;
      if (scriptFile.empty()) loader.emplace(root.Loop(), root.Router());
      status = RunWindowed(root, windowOptions, script);
      if (status != 0 && scriptFile.empty()) {
        status = refuseToStart(
            "no window could be opened (no display or no OpenGL 3.3; see the log); use "
            "--headless or run under a desktop session");
      }
    } else if (!scriptFile.empty()) {
      ScriptRunner runner(root, nullptr, std::cout);
      status = runner.RunFile(scriptFile);
    } else {
      std::signal(SIGTERM, OnQuitSignal);
      std::signal(SIGINT, OnQuitSignal);
      std::cout << "velmora: running headless with no script; Ctrl-C to quit" << std::endl;
      RunHeadless(root.Loop());
    }
    root.Shutdown();
  }
  platform.Prefs().Save();
  FlushLog();
  return status;
}

// Velmora Chess: parses the command line, sets up the data folder, the log and the settings,
// and runs the game: headless (optionally playing a script) or in a window.
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "app/game_root.h"
#include "app/library_recorder.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "rules/rules_log.h"
#include "session/game_library.h"

namespace {

volatile std::sig_atomic_t gQuitSignal = 0;

void OnQuitSignal(int) {
  gQuitSignal = 1;
}

void RouteRulesLog() {
  SetRulesLogSink([](RulesLogLevel level, RulesLogColor, const std::string& text) {
    switch (level) {
      case RulesLogLevel::Info:
        spdlog::info("{}", text);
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

// --export-pgn and --import-pgn: the library's PGN files without a game. Exit status 0 when
// the file was written or at least one game was read (skipped games are listed), else 1.
int RunLibraryCommand(const std::filesystem::path& libraryFile, const std::string& exportFile,
                      const std::string& importFile) {
  std::unique_ptr<GameLibrary> library = GameLibrary::Open(libraryFile);
  int status = 0;
  if (!importFile.empty()) {
    const PgnImportReport report = library->ImportPgnFile(importFile, LibraryPlayerName());
    for (const std::string& error : report.errors) std::cout << "error: " << error << "\n";
    std::cout << "imported " << report.imported << " games from " << importFile << ", "
              << report.errors.size() << " skipped\n";
    if (report.imported == 0 && !report.errors.empty()) status = 1;
  }
  if (!exportFile.empty()) {
    auto written = library->ExportPgnFile(exportFile);
    if (written) {
      std::cout << "exported " << written.value() << " games to " << exportFile << "\n";
    } else {
      std::cout << "error: " << written.error() << "\n";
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

  const std::filesystem::path data =
      dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  if (auto problem = CheckDataDir(data)) {
    std::cerr << "velmora: " << *problem << "\n";
    return 2;
  }
  SetDataDir(data);
  LogOptions logOptions;
  logOptions.dataDir = data;
  logOptions.toStderr = scriptFile.empty();
  if (std::string error = InitLog(logOptions); !error.empty())
    std::cerr << "velmora: " << error << "\n";
  RouteRulesLog();
  std::string settingsError;
  InstallSettings(Settings::Load(DefaultConfigFile(), &settingsError));
  if (!settingsError.empty()) spdlog::error("settings: {}", settingsError);
  InstallPrefs(PrefsStore::Open(data / kPrefsFileName));

  if (!exportPgn.empty() || !importPgn.empty())
    return RunLibraryCommand(data / GameLibrary::kFileName, exportPgn, importPgn);

  GameRootOptions options;
  options.enginePath = enginePath;
  options.libraryFile = data / GameLibrary::kFileName;
  // Headless scripts run on the virtual clock; a window and a free-running game on real time.
  options.clock =
      headless && !scriptFile.empty() ? platform::ClockMode::Virtual : platform::ClockMode::Real;
  int status = 0;
  {
    GameRoot root(options);
    if (!headless) {
      std::function<int(IWindowDriver&)> script;
      WindowAppOptions windowOptions;
      if (!scriptFile.empty()) {
        script = [&](IWindowDriver& window) {
          ScriptRunner runner(root, &window, std::cout);
          return runner.RunFile(scriptFile);
        };
      }
      windowOptions.drawUi = [&root] { root.DrawScreens(); };
      status = RunWindowed(root, windowOptions, script);
      if (status != 0 && scriptFile.empty())
        std::cerr << "velmora: no window could be opened (see the log); --headless runs "
                     "without one\n";
    } else if (!scriptFile.empty()) {
      ScriptRunner runner(root, nullptr, std::cout);
      status = runner.RunFile(scriptFile);
    } else {
      std::signal(SIGTERM, OnQuitSignal);
      std::signal(SIGINT, OnQuitSignal);
      root.Loop().OnUpdate([&root] {
        if (gQuitSignal) root.Loop().RequestQuit();
      });
      root.Loop().Run();
    }
    root.Shutdown();
  }
  Prefs().Save();
  FlushLog();
  return status;
}

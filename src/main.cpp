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
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "rules/rules_log.h"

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

  GameRootOptions options;
  options.enginePath = enginePath;
  options.dataDir = data;
  options.fatalHandler = true;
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

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/log.h"

// Start-up of the headless core, in the order the rest relies on: data folder,
// log, release settings, preference store.
struct CoreOptions {
  std::filesystem::path dataDir;     // empty: DefaultDataDir()
  std::filesystem::path configFile;  // empty: DefaultConfigFile()
  bool logToStderr = true;
  LogLevel logLevel = LogLevel::Info;
};

// Sets the data folder, starts the log (stderr, velmora.log, console ring),
// installs the release settings and opens and installs the preference store.
// When the data folder is unusable nothing is set up and the returned text
// says why (the program reports it and exits); otherwise returns nullopt.
std::optional<std::string> StartPlatformCore(const CoreOptions& options);

// At pause and quit: folds the preference store's log into its file and
// flushes the log sinks.
void FlushPlatformCore();

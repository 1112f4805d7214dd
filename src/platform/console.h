#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/timers.h"

// The arguments typed after a command's name, split at blanks ("quoted text"
// stays one argument).
using ConsoleArgs = std::vector<std::string>;
using ConsoleHandler = std::function<void(const ConsoleArgs& args)>;

// Who may run a command: anyone with the console, or only while debug mode is on (cheats and
// test aids: hidden from the listing and refused otherwise).
enum class CommandAccess { Everyone, DebugOnly };

struct ConsoleCommandInfo {
  std::string name;
  std::string description;
  CommandAccess access = CommandAccess::Everyone;
};

// The named commands of the in-game console. Layers register theirs when they
// are created; the console window lists them and runs typed lines.
class ConsoleCommands {
 public:
  ConsoleCommands() = default;
  ConsoleCommands(const ConsoleCommands&) = delete;
  ConsoleCommands& operator=(const ConsoleCommands&) = delete;

  // Registers `name`; a second registration of the same name replaces the
  // first (a controller that is created again brings its new handler). Disposing the returned
  // subscription removes the command, unless a later registration has replaced it.
  platform::Disposable Register(std::string name, std::string description, ConsoleHandler handler,
                                CommandAccess access = CommandAccess::Everyone);
  bool Unregister(std::string_view name);
  // Registers "help", which lists the commands that may run now.
  void RegisterHelp();
  bool Has(std::string_view name) const;
  // In registration order: every command, and the ones that may run now.
  std::vector<ConsoleCommandInfo> List() const;
  std::vector<ConsoleCommandInfo> Available() const;

  // Tells whether debug mode is on (default: off); the debug mode installs it.
  void SetDebugGate(std::function<bool()> debugActive) { _debugActive = std::move(debugActive); }
  bool DebugActive() const { return _debugActive && _debugActive(); }

  // Runs one typed line: echoes it to the log, then runs the command. An empty
  // line does nothing; an unknown command, or a handler that throws, is
  // answered with an error line. Returns true when a handler ran to its end.
  bool Run(std::string_view commandLine);

  // Splits a typed line into words.
  static std::vector<std::string> Split(std::string_view commandLine);

 private:
  struct Entry {
    std::string name;
    std::string description;
    ConsoleHandler handler;
    CommandAccess access = CommandAccess::Everyone;
    std::uint64_t id = 0;
  };
  std::vector<Entry> _commands;
  std::uint64_t _lastId = 0;
  // Seen by the subscriptions, so that one disposed after the registry is gone does nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::function<bool()> _debugActive;
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/result.h"
#include "platform/console_table.h"
#include "platform/timers.h"

// The arguments typed after a command's name, split at blanks ("quoted text"
// stays one argument).
using ConsoleArgs = std::vector<std::string>;
using ConsoleHandler = std::function<void(const ConsoleArgs& args)>;
// A handler that says whether it did what was asked (the console logs why not; a script fails).
using CheckedHandler = std::function<Result<Done>(const ConsoleArgs& args)>;

struct ConsoleCommandInfo {
  std::string name;
  std::string description;
  CommandAccess access = CommandAccess::Everyone;
};

// The named commands of the in-game console. Layers register the handlers of theirs when they
// are created; the console window lists them and runs typed lines.
class ConsoleCommands {
 public:
  ConsoleCommands() = default;
  ConsoleCommands(const ConsoleCommands&) = delete;
  ConsoleCommands& operator=(const ConsoleCommands&) = delete;

  // Registers the handler of a command of the command table (console_table.h), which gives its
  // help and access; a name the table does not declare for the console is refused with an
  // error line (and an empty subscription). The handler returns void or Result<Done>.
  template <class F>
  platform::Disposable Register(std::string_view name, F handler) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, const ConsoleArgs&>>) {
      return RegisterDeclared(name, [h = std::move(handler)](const ConsoleArgs& args) {
        h(args);
        return Result<Done>::Ok({});
      });
    } else {
      return RegisterDeclared(name, CheckedHandler(std::move(handler)));
    }
  }
  // Registers a command the table does not declare (a tool's or a test's own). A second
  // registration of the same name replaces the first (a controller that is created again brings
  // its new handler). Disposing the returned subscription removes the command, unless a later
  // registration has replaced it.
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
  // answered with an error line, and a handler's failure with a warning that
  // says why. Returns true when a handler ran to its end and did what was asked.
  bool Run(std::string_view commandLine);
  // Runs the handler registered for `name` with `args`, without the echo (script mode runs the
  // commands it shares with the console so); fails for a name that is not registered or may
  // not run now, or with what the handler answered.
  Result<Done> Call(std::string_view name, const ConsoleArgs& args);

  // Splits a typed line into words.
  static std::vector<std::string> Split(std::string_view commandLine);

 private:
  platform::Disposable RegisterDeclared(std::string_view name, CheckedHandler handler);
  platform::Disposable Add(std::string name, std::string description, CheckedHandler handler,
                           CommandAccess access);

  struct Entry {
    std::string name;
    std::string description;
    CheckedHandler handler;
    CommandAccess access = CommandAccess::Everyone;
    std::uint64_t id = 0;
  };
  std::vector<Entry> _commands;
  std::uint64_t _lastId = 0;
  // Seen by the subscriptions, so that one disposed after the registry is gone does nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::function<bool()> _debugActive;
};

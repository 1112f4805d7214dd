#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The arguments typed after a command's name, split at blanks ("quoted text"
// stays one argument).
using ConsoleArgs = std::vector<std::string>;
using ConsoleHandler = std::function<void(const ConsoleArgs& args)>;

struct ConsoleCommandInfo {
  std::string name;
  std::string description;
};

// The named commands of the in-game console. Layers register theirs when they
// are created; the console window lists them and runs typed lines.
class ConsoleCommands {
 public:
  // Registers `name`; a second registration of the same name replaces the
  // first (a controller that is created again brings its new handler).
  void Register(std::string name, std::string description, ConsoleHandler handler);
  bool Unregister(std::string_view name);
  bool Has(std::string_view name) const;
  // In registration order.
  std::vector<ConsoleCommandInfo> List() const;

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
  };
  std::vector<Entry> _commands;
};

// The process-wide registry (holds a built-in "help" that lists the commands).
ConsoleCommands& Console();

/*
 * Keeps the list of console commands and runs typed lines against it. Both forms of Register end
 * in Add, the declared one after taking help and access from the command table. Run splits a line,
 * finds the entry by its first word, checks its access and turns a failure into a log line; Call
 * makes the same checks for arguments already split and hands the failure back. Access is checked
 * when a command is run, so a debug command stays registered while debug mode is off.
 */
#include "platform/console.h"

#include <algorithm>
#include <exception>

#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"

platform::Disposable ConsoleCommands::Register(std::string name, std::string description,
                                               ConsoleHandler handler, CommandAccess access) {
  return Add(
      std::move(name), std::move(description),
      [h = std::move(handler)](const ConsoleArgs& args) {
        // An empty handler still becomes an entry that answers Ok.
        if (h) h(args);
        return Result<Done>::Ok({});
      },
      access);
}

platform::Disposable ConsoleCommands::RegisterDeclared(std::string_view name,
                                                       CheckedHandler handler) {
  const CommandRow* row = FindCommandRow(name);
  // A name declared only for scripts, such as "move", is refused just like an unknown one.
  if (!row || !row->In(kInConsole)) {
    spdlog::error("console: \"{}\" is no console command of the command table", name);
    return {};
  }
  return Add(row->name, row->help, std::move(handler), row->access);
}

platform::Disposable ConsoleCommands::Add(std::string name, std::string description,
                                          CheckedHandler handler, CommandAccess access) {
  // Ids are not reused, so an old subscription cannot remove a later registration, even after
  // Unregister.
  const std::uint64_t id = ++_lastId;
  auto it = std::find_if(_commands.begin(), _commands.end(),
                         [&name](const Entry& entry) { return entry.name == name; });
  // The replaced entry keeps its place in the list but takes the new id: after ids 1 and 2 under
  // one name, disposing the first subscription erases nothing.
  if (it != _commands.end()) {
    it->description = std::move(description);
    it->handler = std::move(handler);
    it->access = access;
    it->id = id;
  } else {
    _commands.push_back({std::move(name), std::move(description), std::move(handler), access, id});
  }
  // Removes this registration only: one that replaced it under the same name stays.
  return platform::Disposable::Create([alive = std::weak_ptr<bool>(_alive), this, id] {
    if (alive.lock()) std::erase_if(_commands, [id](const Entry& entry) { return entry.id == id; });
  });
}

bool ConsoleCommands::Unregister(std::string_view name) {
  return std::erase_if(_commands, [name](const Entry& entry) { return entry.name == name; }) > 0;
}

bool ConsoleCommands::Has(std::string_view name) const {
  return std::any_of(_commands.begin(), _commands.end(),
                     [name](const Entry& entry) { return entry.name == name; });
}

std::vector<ConsoleCommandInfo> ConsoleCommands::List() const {
  std::vector<ConsoleCommandInfo> list;
  list.reserve(_commands.size());
  for (const auto& entry : _commands) list.push_back({entry.name, entry.description, entry.access});
  return list;
}

std::vector<ConsoleCommandInfo> ConsoleCommands::Available() const {
  std::vector<ConsoleCommandInfo> list;
  // Asked once, so the whole list rests on one answer of the gate.
  const bool debug = DebugActive();
  for (const auto& entry : _commands)
    if (debug || entry.access == CommandAccess::Everyone)
      list.push_back({entry.name, entry.description, entry.access});
  return list;
}

// Quotes toggle blank-splitting and are dropped: a"b c"d gives the single word ab cd, and "" gives
// an empty word. A quote left open takes the rest of the line.
std::vector<std::string> ConsoleCommands::Split(std::string_view commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is cleared before the next word.
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

bool ConsoleCommands::Run(std::string_view commandLine) {
  auto words = Split(commandLine);
  // A line of blanks counts as empty and is not echoed.
  if (words.empty()) return false;
  spdlog::info("> {}", commandLine);
  auto it = std::find_if(_commands.begin(), _commands.end(),
                         [&words](const Entry& entry) { return entry.name == words[0]; });
  if (it == _commands.end()) {
    spdlog::error("{}", ChessExtensions::Color(
                            "Unknown command \"" + words[0] + "\"; \"help\" lists the commands.",
                            LogColor::Red()));
    return false;
  }
  if (it->access == CommandAccess::DebugOnly && !DebugActive()) {
    spdlog::warn("{}", ChessExtensions::Color(
                           "Command \"" + words[0] + "\" is only available in debug mode.",
                           LogColor::Red()));
    return false;
  }
  // Copies the words, since words[0] is still needed for the messages below.
  ConsoleArgs args(words.begin() + 1, words.end());
  // The handler may register or unregister commands, so it runs from a copy.
  CheckedHandler handler = it->handler;
  try {
    // An entry with an empty handler counts as done here, while Call reports it as no command.
    const Result<Done> done = handler ? handler(args) : Result<Done>::Ok({});
    if (!done) spdlog::warn("{}: {}", words[0], done.error());
    return done.ok();
  } catch (const std::exception& e) {
    spdlog::error("{}", ChessExtensions::Color("Command \"" + words[0] + "\" failed: " + e.what(),
                                               LogColor::Red()));
  } catch (...) {
    spdlog::error("{}",
                  ChessExtensions::Color("Command \"" + words[0] + "\" failed", LogColor::Red()));
  }
  // Reached after either catch: a handler that threw counts as failed.
  return false;
}

Result<Done> ConsoleCommands::Call(std::string_view name, const ConsoleArgs& args) {
  auto it = std::find_if(_commands.begin(), _commands.end(),
                         [name](const Entry& entry) { return entry.name == name; });
  if (it == _commands.end() || !it->handler)
    return Result<Done>::Fail("no command " + std::string(name));
  if (it->access == CommandAccess::DebugOnly && !DebugActive())
    return Result<Done>::Fail(std::string(name) + " is only available in debug mode");
  // Copied for the same reason as in Run: a change to the list could destroy the stored handler
  // while it runs.
  CheckedHandler handler = it->handler;
  // Nothing is caught here, so an exception from the handler reaches the caller.
  return handler(args);
}

// Help and access come from the "help" row of the table. The handler may hold this because the
// registry can be neither copied nor moved.
void ConsoleCommands::RegisterHelp() {
  Register("help", [this](const ConsoleArgs&) {
    for (const auto& info : Available()) spdlog::info("{} - {}", info.name, info.description);
  });
}

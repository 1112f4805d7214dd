// The game's commands, each declared once: its name, the arguments it takes, its usage line, the
// line of help that describes it, and where it may be typed (the in-game console, a script, and
// whether it needs the game's window). The console's "help", the program's --help and the
// script parser all read this table; the layer that owns a command registers its handler under
// the name (ConsoleCommands::Register, the script runner's handlers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Who may run a command: anyone with the console, or only while debug mode is on (cheats and
// test aids: hidden from the listing and refused otherwise).
enum class CommandAccess { Everyone, DebugOnly };

// Where a command may be typed (bits of CommandRow::places).
enum CommandPlace : unsigned {
  kInConsole = 1u << 0,
  kInScript = 1u << 1,
  // The window's commands: a headless run answers them with an error.
  kNeedsWindow = 1u << 2,
};

struct CommandRow {
  std::string name;
  // The number of words after the name that a script line may give; -1 for any number (the rest
  // of the line). The console hands whatever was typed to the handler, which answers itself.
  int minArgs = 0;
  int maxArgs = 0;
  // The argument form, as the error of a malformed script line quotes it.
  std::string usage;
  // What it does, in one line (the console's help lists "name - help").
  std::string help;
  unsigned places = 0;
  CommandAccess access = CommandAccess::Everyone;

  bool In(unsigned place) const { return (places & place) != 0; }
};

// Every command, in the order the listings show them.
const std::vector<CommandRow>& CommandTable();
// Null for a name the table does not declare.
const CommandRow* FindCommandRow(std::string_view name);
// The command list of the program's --help: the script commands with their usage and help,
// then the console's, as its "help" lists them.
std::string CommandListText();

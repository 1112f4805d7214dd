/*
 * Builds the table of commands once and answers lookups and the full listing from it. MakeTable
 * writes the rows, CommandTable keeps them for the life of the program, and FindCommandRow and
 * CommandListText both walk them in order. ConsoleCommands::RegisterDeclared takes a command's
 * help and access from the row found here, so a console command needs its row before its handler
 * can be registered by name alone.
 */
#include "platform/console_table.h"

#include "core/looks.h"

namespace {

// Short names for the place bits, to keep the rows below readable.
constexpr unsigned kScript = kInScript;
constexpr unsigned kConsole = kInConsole;
// The window bit is added to a place and does not replace one: 2 | 4 makes 6, so In(kInScript) and
// In(kNeedsWindow) hold while In(kInConsole) does not.
constexpr unsigned kScriptWindow = kInScript | kNeedsWindow;
constexpr unsigned kConsoleWindow = kInConsole | kNeedsWindow;
// All three bits, 1 | 2 | 4 = 7, for commands that both the console and a script may give.
constexpr unsigned kEverywhereWindow = kInConsole | kInScript | kNeedsWindow;
constexpr CommandAccess kDebug = CommandAccess::DebugOnly;

// The order of the rows is the order of the listing, so a new command belongs beside its
// relatives. Names have to be unique, because a lookup stops at the first match.
std::vector<CommandRow> MakeTable() {
  // One text serves the usage and help of both "board" and "pieces", so the two show the same
  // choices.
  const std::string boards = NameChoices(kTypeBoardNames);
  // Each row gives name, minArgs, maxArgs, usage, help, places and, if needed, access; a row that
  // stops at places is open to everyone. The counts leave out the command's own name: "new-game
  // white opponent 5 pvp" has four words after it, the maximum, while "expect" takes two or more
  // because its maximum is -1.
  return {
      // Playing a game.
      {"new-game", 1, 4, "new-game white|black [opponent LEVEL] [pvp]",
       "start a game as white or black, against the engine at LEVEL 0..25 or two players at "
       "one board",
       kScript},
      {"move", 1, 1, "move UCI",
       "play a move by its squares on the screen (a fifth letter, e7e8q, answers the promotion)",
       kScript},
      {"tap", 1, 1, "tap SQUARE", "tap a square of the board", kScript},
      {"wait", 1, 1, "wait SECONDS", "let game time pass", kScript},
      {"wait-engine", 0, 0, "wait-engine", "wait for the engine's reply and name it", kScript},
      {"hint", 0, 0, "hint", "ask the engine for a move and name it", kScript},
      {"promote", 1, 1, "promote q|r|b|n", "answer the promotion popup", kScript},
      {"undo", 0, 0, "undo", "take the last move back", kScript},
      {"resign", 0, 0, "resign", "resign the game", kScript},
      {"expect", 2, -1,
       "expect fen FEN | expect result win|loss|draw|none [REASON] | expect screen NAME | "
       "expect popup NAME|None | expect text TEXT (screen, popup, text: [within SECONDS])",
       "check the position, the result, the screen, the popup or a shown text; the script "
       "fails when it does not hold",
       kScript},
      // The screens.
      {"ui", 0, 0, "ui", "list the screen, the popup and the visible widgets", kScript},
      {"press", 1, 1, "press ID", "press a widget", kScript},
      {"set", 2, -1, "set ID VALUE", "set a widget's value", kScript},
      {"key", 1, 1, "key Escape|Return|Tab|F1|Home|...", "press a key", kScript},
      {"console", 1, -1, "console COMMAND [ARGS]", "run a console command", kScript},
      {"print", 1, 2,
       "print fen|pgn|moves|result|sound|profile|tournament|opponents|services|rating|opening|"
       "training|coach|log N",
       "print what the game holds", kScript},
      {"tournament", 1, 2, "tournament skill NAME | tournament start",
       "choose the tournament's skill or play its next game", kScript},
      {"training", 1, 2, "training next | training answer MOVE",
       "show the next training position that is due, or answer it", kScript},
      {"pick-opponent", 1, -1, "pick-opponent INDEX|NAME", "choose an opponent in the gallery",
       kScript},
      {"quit", 0, 0, "quit", "quit as the player does", kScript},
      {"kill", 0, 0, "kill", "end the process at once, as a crash would", kScript},
      {"continue", 0, 0, "continue", "continue the saved game", kScript},
      {"review", 0, 0, "review", "open the review of the finished game", kScript},
      {"review-prev", 0, 0, "review-prev", "step back in the review", kScript},
      {"review-next", 0, 0, "review-next", "step forward in the review", kScript},
      {"dimension", 1, 1, "dimension 2d|3d", "show the board flat or in 3D", kScript},
      // The window.
      {"screenshot", 1, 1, "screenshot FILE.png", "save what the window shows", kScriptWindow},
      {"window", 2, 2, "window W H", "resize the window", kScriptWindow},
      {"camera", 1, 1, "camera white|black|custom|precustom",
       "camera white|black|custom|precustom|2d: fly the camera", kEverywhereWindow},
      {"board", 1, 1, "board " + boards, "board " + boards, kEverywhereWindow},
      {"pieces", 1, 1, "pieces " + boards, "pieces " + boards, kEverywhereWindow},
      {"room", 1, 1, "room " + NameChoices(kTypeEnvironmentNames),
       "room Room|Library|SecondLibrary|Office|LoftOffice|Caffe|...", kEverywhereWindow},
      {"shadows", 1, 1, "shadows on|off", "shadows on|off: the shadow map", kConsoleWindow},
      {"drag", 4, 4, "drag X Y X Y", "drag the pointer from one point of the window to another",
       kScriptWindow},
      // The profile.
      {"type", 2, -1, "type ID TEXT", "type text into a field", kScript},
      {"photo", 1, -1, "photo FILE|camera", "take the profile's photo from a file or the camera",
       kScript},
      // The console's own.
      {"help", 0, 0, "help", "list the console commands", kConsole},
      {"DebugEnable", 0, 0, "DebugEnable", "Will active debug mode", kConsole},
      {"DebugDisable", 0, 0, "DebugDisable", "Will disable debug mode", kConsole},
      {"share", 0, 0, "share", "share", kConsole},
      {"sendlogs", 0, 0, "sendlogs", "send log to telegram", kConsole},
      {"crash", 0, 1, "crash confirm", "crash", kConsole, kDebug},
      {"ClearPrefs", 0, 0, "ClearPrefs", "delete every stored preference", kConsole},
      {"ChangePromotedBotType", 0, 1, "ChangePromotedBotType 1-5", "enter 1-5 for changing type",
       kConsole},
      // Test aids.
      {"national", 0, 0, "national", "open national tournament", kConsole, kDebug},
      {"world", 0, 0, "world", "open world tournament", kConsole, kDebug},
      {"international", 0, 0, "international", "open international tournament", kConsole, kDebug},
      {"wint", 0, 0, "wint", "win in tournament", kConsole, kDebug},
      {"drawt", 0, 0, "drawt", "draw in tournament", kConsole, kDebug},
      {"win", 0, 0, "win", "win", kConsole, kDebug},
      {"draw", 0, 0, "draw", "draw", kConsole, kDebug},
  };
}

// Puts the places first and the conditions after semicolons: "camera" gives "console, script;
// needs the window" and "crash" gives "console; debug mode only". Every row has the console or the
// script bit, so the text does not begin with a semicolon.
std::string PlacesText(const CommandRow& row) {
  std::string out;
  if (row.In(kInConsole)) out += "console";
  // The comma is needed only when "console" already stands before it.
  if (row.In(kInScript)) out += out.empty() ? "script" : ", script";
  if (row.In(kNeedsWindow)) out += "; needs the window";
  if (row.access == CommandAccess::DebugOnly) out += "; debug mode only";
  return out;
}

}  // namespace

const std::vector<CommandRow>& CommandTable() {
  // Built at the first call and constant from then on, so references and row pointers handed out
  // stay valid until the program's static objects are destroyed.
  static const std::vector<CommandRow> table = MakeTable();
  return table;
}

// Compares the whole name with case, so "debugenable" does not find "DebugEnable". The pointer
// refers into the shared table and must not be deleted.
const CommandRow* FindCommandRow(std::string_view name) {
  for (const CommandRow& row : CommandTable())
    if (row.name == name) return &row;
  return nullptr;
}

// Lists debug-only commands too, marked as such, whether or not debug mode is on; the console's
// "help" leaves them out while it is off.
std::string CommandListText() {
  std::string out =
      "Commands (a script gives one a line, '#' starts a comment; the in-game console's \"help\" "
      "lists those it takes now):\n";
  // Each row takes two lines, the help indented deeper than the usage: "undo" gives "  undo
  // (script)" and below it "      take the last move back".
  for (const CommandRow& row : CommandTable())
    out += "  " + row.usage + "  (" + PlacesText(row) + ")\n      " + row.help + "\n";
  return out;
}

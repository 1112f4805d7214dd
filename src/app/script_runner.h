// Script mode: plays a text file of player actions against the running game, one command per
// line ('#' starts a comment), and prints one result line per command ("line N: ..."). The
// whole script is read first; a malformed line stops it before anything runs.
//
// Exit status: 0 when every command ran and every expectation held, 1 when one failed (the
// failing line says so and the script stops there), 2 for a malformed script.
//
// Result lines: "line N: ok <command>" for an action; "line N: error <command>: <why>" for an
// action the game refused (a move that is not legal for the player now, a promote with no
// popup open, "error: needs the window" for the window commands in a headless run);
// "line N: FAIL <what>: expected ..., got ..." for an expectation that did not hold; and for
// the queries "line N: fen <FEN>", "moves <uci ...>", "result <win|loss|draw|none> [<reason>
// <1-0|0-1|1/2-1/2>]", "hint <from> <to>", "sound <the last ten sounds asked for, by name, or
// none> music <the music clip playing, or none>", "pgn", "services" and "log N" (their text
// follows on lines starting with "| "), and "profile", name, FirstOpen and "WxH" or "default"
// separated by tabs. A `move` that opens the promotion popup says "(promotion popup open)";
// a fifth letter (e7e8q) answers it at once. Results are from the human player's side; the
// reasons are checkmate, stalemate, insufficient-material, fifty-move, threefold-repetition,
// resignation and debug. A script that ends without quit or kill quits as the app does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_table.h"
#include "rules/parse_result.h"

class GameRoot;
class IWindowDriver;

// Text from outside for an output line: control characters (a terminal escape sequence among
// them) are written as \xNN, so a file or a script cannot drive the terminal it reports to.
// Tabs stay: they separate the fields of tab-separated answers and drive nothing.
std::string Escaped(std::string_view text);

struct ScriptCommand {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
  // The line as written, without its comment.
  std::string text;
};

class ScriptRunner {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFailed = 1;
  static constexpr int kMalformed = 2;
  // Wall-clock seconds an engine reply (or a hint) may take before the command fails.
  static constexpr double kEngineTimeout = 120.0;
  // The seconds of a trailing "within SECONDS" of expect's arguments; none without one.
  static std::optional<double> WithinSeconds(const std::vector<std::string>& args);

  // `window` is null in headless runs; the window-only commands then answer with an error.
  ScriptRunner(GameRoot& root, IWindowDriver* window, std::ostream& out);

  // Reads a whole script; the error names the first malformed line.
  static cgParseResult<std::vector<ScriptCommand>> Parse(std::string_view text);
  // Runs parsed commands; returns the exit status. `kill` ends the process from inside.
  int Run(const std::vector<ScriptCommand>& commands);
  // Reads, parses and runs a file.
  int RunFile(const std::filesystem::path& file);
  // The names of every script command, in the command table's order.
  static std::vector<std::string> CommandNames();
  // Called after every command that succeeded; false fails the script there (tests look at
  // the game between the steps of a script).
  std::function<bool(const ScriptCommand&)> afterCommand;

 private:
  struct Outcome {
    bool ok = true;
    // The text after "line N: ".
    std::string text;
    // Extra lines printed after the result line (logs, PGN).
    std::vector<std::string> details;
  };
  // What runs each script command (script_runner.cpp).
  struct Handler;
  static const Handler kHandlers[];
  static const Handler* FindHandler(std::string_view name);
  // The command table's row of a script command; null for a name scripts do not take.
  static const CommandRow* FindCommand(std::string_view name);

  Outcome NewGame(const ScriptCommand& c);
  Outcome Move(const ScriptCommand& c);
  Outcome Tap(const ScriptCommand& c);
  Outcome Wait(const ScriptCommand& c);
  Outcome WaitEngine(const ScriptCommand& c);
  Outcome Hint(const ScriptCommand& c);
  Outcome Promote(const ScriptCommand& c);
  Outcome Undo(const ScriptCommand& c);
  Outcome Resign(const ScriptCommand& c);
  Outcome Expect(const ScriptCommand& c);
  // The screens (script_runner_ui.cpp).
  Outcome UiList(const ScriptCommand& c);
  Outcome Press(const ScriptCommand& c);
  Outcome SetWidget(const ScriptCommand& c);
  Outcome Key(const ScriptCommand& c);
  Outcome ConsoleCommand(const ScriptCommand& c);
  Outcome ExpectUi(const ScriptCommand& c);
  // The shown screen, popup or text as `args` (without a "within") names it.
  Outcome ExpectUiNow(const std::vector<std::string>& args);
  Outcome Print(const ScriptCommand& c);
  Outcome PickOpponent(const ScriptCommand& c);
  Outcome TrainingCommand(const ScriptCommand& c);
  Outcome Continue(const ScriptCommand& c);
  Outcome Review(const ScriptCommand& c);
  Outcome ReviewPrev(const ScriptCommand& c);
  Outcome ReviewNext(const ScriptCommand& c);
  Outcome Dimension(const ScriptCommand& c);
  Outcome Tournament(const ScriptCommand& c);
  Outcome WindowCommand(const ScriptCommand& c);
  // A command of both the console and scripts: the console's handler runs it.
  Outcome SharedCommand(const ScriptCommand& c);
  // The profile's commands (script_profile_commands.cpp).
  Outcome Type(const ScriptCommand& c);
  Outcome Photo(const ScriptCommand& c);

  // Runs frames for `seconds` of game time or until `done` holds (checked before each frame);
  // while the engine is thinking the frames are paced so that game time follows real time.
  bool Advance(double seconds, const std::function<bool()>& done = {});
  // Runs frames until `done` holds or `seconds` of wall-clock time have passed.
  bool AdvanceWallClock(double seconds, const std::function<bool()>& done);
  // Writes a "notice: ..." line for each player notice posted since the last call.
  void PrintNotices();
  void Settle();
  void PointerTap(float x, float y);
  void Quit();

  GameRoot& _root;
  IWindowDriver* _window;
  std::ostream& _out;
  std::uint64_t _noticeCursor = 0;
};

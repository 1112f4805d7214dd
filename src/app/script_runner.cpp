/*
 * Turns a script's text into checked commands and plays them against the running game, printing a
 * reply as it goes. Parse accepts or refuses the script as a whole, so a malformed last line means
 * that nothing has run. Run then passes a command to its handler here or to the console, and the
 * first failure ends the run. Handlers act on the game root, let the frame loop step through
 * Settle, Advance or AdvanceWallClock, and return an Outcome. Many of them index and parse
 * arguments untested, relying on the checks Parse made.
 */
#include "app/script_runner.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

#include "app/game_root.h"
#include "app/play_actions.h"
#include "app/tournament_actions.h"
#include "app/window_app.h"
#include "core/decimal_text.h"
#include "platform/chess_extensions.h"
#include "platform/console.h"
#include "platform/log.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"
#include "tournament/tournament_model.h"

// [SECTION] The handlers of the script commands. The commands themselves (their arguments,
// checked before anything runs, usage and help) are rows of the command table
// (platform/console_table.cpp); a new command is one row there and its handler here.

struct ScriptRunner::Handler {
  const char* name;
  // Null for quit and kill, which end the run themselves.
  Outcome (ScriptRunner::*run)(const ScriptCommand&);
};

// Names must match the rows of the command table. A script row that is not also a console command
// and has no entry here is reported as unknown. Three names share WindowCommand, which tells them
// apart by the command's name.
const ScriptRunner::Handler ScriptRunner::kHandlers[] = {
    {"new-game", &ScriptRunner::NewGame},
    {"move", &ScriptRunner::Move},
    {"tap", &ScriptRunner::Tap},
    {"wait", &ScriptRunner::Wait},
    {"wait-engine", &ScriptRunner::WaitEngine},
    {"hint", &ScriptRunner::Hint},
    {"promote", &ScriptRunner::Promote},
    {"undo", &ScriptRunner::Undo},
    {"resign", &ScriptRunner::Resign},
    {"expect", &ScriptRunner::Expect},
    {"ui", &ScriptRunner::UiList},
    {"press", &ScriptRunner::Press},
    {"set", &ScriptRunner::SetWidget},
    {"key", &ScriptRunner::Key},
    {"console", &ScriptRunner::ConsoleCommand},
    {"print", &ScriptRunner::Print},
    {"tournament", &ScriptRunner::Tournament},
    {"training", &ScriptRunner::TrainingCommand},
    {"pick-opponent", &ScriptRunner::PickOpponent},
    {"quit", nullptr},
    {"kill", nullptr},
    {"continue", &ScriptRunner::Continue},
    {"review", &ScriptRunner::Review},
    {"review-prev", &ScriptRunner::ReviewPrev},
    {"review-next", &ScriptRunner::ReviewNext},
    {"dimension", &ScriptRunner::Dimension},
    {"screenshot", &ScriptRunner::WindowCommand},
    {"window", &ScriptRunner::WindowCommand},
    {"drag", &ScriptRunner::WindowCommand},
    {"type", &ScriptRunner::Type},
    {"photo", &ScriptRunner::Photo},
};

// A result that is not null means the name is listed, not that it can be called: quit and kill
// have entries with a null run, which is enough for FindCommand to accept them.
const ScriptRunner::Handler* ScriptRunner::FindHandler(std::string_view name) {
  for (const Handler& handler : kHandlers)
    if (name == handler.name) return &handler;
  return nullptr;
}

// Decides what a script may use: the row must be marked for scripts, and something must be able to
// run it, either the console or an entry in kHandlers. A row without either is treated like a name
// that does not exist.
const CommandRow* ScriptRunner::FindCommand(std::string_view name) {
  const CommandRow* row = FindCommandRow(name);
  if (!row || !row->In(kInScript)) return nullptr;
  // The console's handler runs a command of both; script mode has its own for the others.
  return row->In(kInConsole) || FindHandler(name) ? row : nullptr;
}

namespace {

bool IsSquareName(std::string_view s) {
  return s.size() == 2 && s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8';
}

// Checks the shape of a move, not whether it is legal on the board. A promotion may be written
// without its letter, so both e7e8 and e7e8q pass, while e7e5q is refused.
bool IsUciMove(std::string_view s) {
  if (s.size() != 4 && s.size() != 5) return false;
  if (!IsSquareName(s.substr(0, 2)) || !IsSquareName(s.substr(2, 2))) return false;
  if (s.size() == 4) return true;
  if (std::string_view("qrbn").find(s[4]) == std::string_view::npos) return false;
  // A promotion letter only on a pawn's step onto the last row: from the seventh row to the
  // eighth, or from the second to the first, straight or one file aside.
  const bool white = s[1] == '7' && s[3] == '8';
  // The file letters are subtracted as characters: e7f8q gives a distance of 1 and passes, e7g8q
  // gives 2 and fails.
  const bool black = s[1] == '2' && s[3] == '1';
  return (white || black) && std::abs(s[0] - s[2]) <= 1;
}

std::optional<double> ParseNumber(const std::string& s) {
  return ParseDecimal<double>(s);
}

// The whole text has to be a number that fits an int: "12x", an empty text and an overflowing
// value all give nothing. A leading plus sign is refused too, because from_chars does not accept
// one.
std::optional<int> ParseInt(const std::string& s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

// Gives nothing both when there is no "within" and when the word after it is not a number.
// CheckArguments looks for the word itself, so it can report the second case instead of treating
// it as a condition without a time limit.
std::optional<double> ScriptRunner::WithinSeconds(const std::vector<std::string>& args) {
  if (args.size() < 3 || args[args.size() - 2] != "within") return std::nullopt;
  return ParseNumber(args.back());
}

namespace {

// Splits at any white space, so a carriage return at the end of a line never becomes part of a
// word. Expect also uses it to count the fields of a FEN.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The argument check of one command; empty when the line is well-formed.
std::string CheckArguments(const ScriptCommand& c) {
  // Parse compares the argument count with the command's row before calling this, so arguments the
  // row requires are read here without a size test. Lowering a row's minimum means adding such a
  // test.
  const auto& a = c.args;
  const std::string& n = c.name;
  if (n == "new-game") {
    if (a[0] != "white" && a[0] != "black") return "colour must be white or black";
    // The step past LEVEL keeps the number from being read as an option. In "white opponent 7
    // pvp", opponent is at 1 and takes the 7 at 2, then the loop goes on with pvp at 3.
    for (std::size_t i = 1; i < a.size(); ++i) {
      if (a[i] == "pvp") continue;
      if (a[i] == "opponent") {
        if (i + 1 >= a.size()) return "opponent needs a LEVEL";
        auto level = ParseInt(a[i + 1]);
        if (!level || *level < 0 || *level > 25) return "LEVEL must be a whole number 0..25";
        ++i;
        continue;
      }
      return "unexpected \"" + a[i] + "\"";
    }
  } else if (n == "move") {
    if (!IsUciMove(a[0]))
      return "\"" + a[0] + "\" is not a coordinate move such as e2e4 (or e7e8q for a promotion)";
  } else if (n == "tap") {
    if (!IsSquareName(a[0])) return "\"" + a[0] + "\" is not a square name";
  } else if (n == "wait") {
    auto s = ParseNumber(a[0]);
    // The finite test is needed beside the range: a NaN is neither below 0 nor above 86400, so the
    // two comparisons alone would let it through.
    if (!s || !std::isfinite(*s) || *s < 0 || *s > 86400)
      return "SECONDS must be a number 0..86400";
  } else if (n == "promote") {
    if (a[0].size() != 1 || std::string_view("qrbn").find(a[0][0]) == std::string_view::npos)
      return "choose q, r, b or n";
  } else if (n == "expect") {
    if (a[0] == "screen" || a[0] == "popup" || a[0] == "text") {
      // A condition a moment may bring: "within SECONDS" waits for it, in wall time.
      const bool within = a.size() >= 3 && a[a.size() - 2] == "within";
      if (within) {
        const auto s = ScriptRunner::WithinSeconds(a);
        if (!s || !std::isfinite(*s) || *s < 0 || *s > 3600)
          return "within SECONDS must be a number 0..3600";
      }
      // The two words of "within SECONDS" are not part of the condition. "popup Login within 5"
      // has 4 arguments, which leaves 2, the kind and one NAME; a text may have more words after
      // its kind.
      const std::size_t words = a.size() - (within ? 2 : 0);
      if (a[0] == "text") return words >= 2 ? std::string() : "expect text takes a TEXT";
      return words == 2 ? std::string() : "expect " + a[0] + " takes one NAME";
    }
    // No check of the fields here: Expect compares as many of them as the script gives.
    if (a[0] == "fen") return {};
    if (a[0] != "result") return "expect fen, result, screen, popup or text";
    if (a[1] != "win" && a[1] != "loss" && a[1] != "draw" && a[1] != "none")
      return "result must be win, loss, draw or none";
    if (a.size() > 3) return "expect result takes at most a REASON";
  } else if (n == "print") {
    const std::string& what = a[0];
    if (what == "log") {
      if (a.size() != 2) return "print log needs N";
      auto count = ParseInt(a[1]);
      if (!count || *count < 1 || *count > 10000) return "N must be a whole number 1..10000";
    } else if (what == "fen" || what == "pgn" || what == "moves" || what == "result" ||
               what == "sound" || what == "profile" || what == "tournament" ||
               what == "opponents" || what == "services" || what == "rating" || what == "opening" ||
               what == "training" || what == "coach") {
      if (a.size() != 1) return "print " + what + " takes no more arguments";
    } else {
      return "print fen, pgn, moves, result, sound, profile, tournament, opponents, services, "
             "rating, opening, training, coach or log N";
    }
  } else if (n == "tournament") {
    if (a[0] == "skill") {
      if (a.size() != 2) return "tournament skill needs NAME";
      if (!ParseTournamentSkill(a[1]))
        return "NAME must be Beginner, Easy, Intermediate, "
               "Advanced, Expert or Master";
    } else if (a[0] == "start") {
      if (a.size() != 1) return "tournament start takes no more arguments";
    } else {
      return "tournament skill NAME or tournament start";
    }
  } else if (n == "training") {
    if (a[0] == "next") {
      if (a.size() != 1) return "training next takes no more arguments";
    } else if (a[0] == "answer") {
      if (a.size() != 2 || !IsUciMove(a[1])) return "training answer needs a MOVE like e2e4";
    } else {
      return "training next or training answer MOVE";
    }
  } else if (n == "dimension") {
    if (a[0] != "2d" && a[0] != "3d") return "dimension 2d or 3d";
  } else if (n == "window") {
    auto w = ParseInt(a[0]);
    auto h = ParseInt(a[1]);
    if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192)
      return "W and H must be whole numbers 64..8192";
  } else if (n == "drag") {
    for (const auto& v : a)
      if (!ParseNumber(v)) return "X and Y must be numbers";
  }
  return {};
}

}  // namespace

// Keeps a reply on one line by writing control characters as codes, so a line feed becomes \x0a.
// Tabs stay because they separate the fields that print gives. The loop variable is unsigned so
// that the bytes of UTF-8 letters, 0x80 and above, do not count as below 0x20 and pass through
// unchanged.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// [SECTION] Parsing

ScriptRunner::ScriptRunner(GameRoot& root, IWindowDriver* window, std::ostream& out)
    : _root(root), _window(window), _out(out) {}

std::vector<std::string> ScriptRunner::CommandNames() {
  std::vector<std::string> out;
  for (const CommandRow& row : CommandTable())
    if (FindCommand(row.name)) out.push_back(row.name);
  return out;
}

// Stops at the first line that is wrong and returns its number and the reason instead of the
// commands gathered so far. Blank lines and comment lines give no command but still count, so the
// numbers match the file.
cgParseResult<std::vector<ScriptCommand>> ScriptRunner::Parse(std::string_view text) {
  std::vector<ScriptCommand> commands;
  int lineNumber = 0;
  std::size_t start = 0;
  // The start may equal the size when the text ends in a line feed: "wait 1" and its line feed are
  // 7 characters, the second pass begins at 7, finds an empty line and leaves the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // The cut is made before the words are split and knows no quoting, so a # ends the line inside
    // typed text or a path as well.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    std::vector<std::string> words = Words(line);
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    ScriptCommand c;
    c.line = lineNumber;
    c.name = words[0];
    c.args.assign(words.begin() + 1, words.end());
    // The raw line is kept beside the words because Type and Photo take their text from it with
    // the inner spaces as written, which the split words have lost. Spaces, tabs and the carriage
    // return at the end are removed.
    c.text = std::string(line);
    while (!c.text.empty() &&
           (c.text.back() == ' ' || c.text.back() == '\r' || c.text.back() == '\t'))
      c.text.pop_back();
    const CommandRow* info = FindCommand(c.name);
    if (!info)
      return cgParseResult<std::vector<ScriptCommand>>::Fail(
          fmt::format("line {}: unknown command \"{}\"", lineNumber, c.name));
    const int count = static_cast<int>(c.args.size());
    // A negative maximum means that the command takes any number of arguments from its minimum
    // upwards.
    if (count < info->minArgs || (info->maxArgs >= 0 && count > info->maxArgs))
      return cgParseResult<std::vector<ScriptCommand>>::Fail(
          fmt::format("line {}: usage: {}", lineNumber, info->usage));
    if (std::string why = CheckArguments(c); !why.empty())
      return cgParseResult<std::vector<ScriptCommand>>::Fail(
          fmt::format("line {}: {}: {} (usage: {})", lineNumber, c.name, why, info->usage));
    commands.push_back(std::move(c));
    if (end == text.size()) break;
  }
  return cgParseResult<std::vector<ScriptCommand>>::Ok(std::move(commands));
}

// An unreadable file and a script that does not parse both give kMalformed, and in both cases no
// command has run. kFailed, by contrast, means that the game may already have been changed by
// earlier commands.
int ScriptRunner::RunFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    _out << "error: cannot read script " << file.string() << "\n";
    return kMalformed;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto parsed = Parse(buffer.str());
  if (!parsed) {
    _out << "error: " << Escaped(parsed.error()) << "\n";
    return kMalformed;
  }
  return Run(*parsed);
}

// [SECTION] Running

int ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
  // Commands run in order until one fails, the script quits or the list ends. Running off the end
  // shuts down in the same way as quit, but prints no reply for it.
  for (const ScriptCommand& c : commands) {
    if (c.name == "quit") {
      Quit();
      _out << "line " << c.line << ": ok quit" << std::endl;
      return kOk;
    }
    if (c.name == "kill") {
      // As a crash would: no quit event, nothing flushed beyond what is already written.
      _out << "line " << c.line << ": ok kill" << std::endl;
      // _Exit runs no destructors and flushes no C streams, so the reply has to be pushed out by
      // hand first or its reader might never get it.
      std::fflush(stdout);
      std::_Exit(kOk);
    }
    Outcome result;
    const CommandRow* row = FindCommand(c.name);
    const Handler* handler = FindHandler(c.name);
    // An exception from a handler becomes an ordinary failed reply, so the script still ends
    // through Quit with the preferences saved.
    try {
      // This test comes before the call because WindowCommand uses the window without looking
      // whether there is one. A new command that does the same needs kNeedsWindow in its row.
      // Handlers for which the window is optional test it themselves.
      if (row && row->In(kNeedsWindow) && !_window)
        result = {false, fmt::format("error: needs the window ({})", c.name), {}};
      else if (handler && handler->run)
        result = (this->*(handler->run))(c);
      else if (row && row->In(kInConsole))
        result = SharedCommand(c);
    } catch (const std::exception& e) {
      result = {false, fmt::format("error {}: {}", c.name, e.what()), {}};
    }
    _out << "line " << c.line << ": " << Escaped(result.text) << "\n";
    // The bar at the start of a detail line sets it apart from the reply, which begins with the
    // line number.
    for (const std::string& d : result.details) _out << "| " << Escaped(d) << "\n";
    PrintNotices();
    _out.flush();
    // The hook is asked only after a command that succeeded. When it returns false the run ends as
    // a failure, although the reply already printed says ok.
    if (!result.ok || (afterCommand && !afterCommand(c))) {
      Quit();
      return kFailed;
    }
  }
  Quit();
  return kOk;
}

// Quitting is requested only if the game has not done so itself, so that a script ending after the
// game's own quit does not ask twice. The save follows the request, and the log is flushed last.
void ScriptRunner::Quit() {
  if (!_root.Loop().QuitRequested()) _root.Loop().RequestQuit();
  _root.Platform().Prefs().Save();
  FlushLog();
}

// Steps the loop for a span of game time. The condition is tested before each step, so one that
// already holds costs no frame. With a condition, false means that time ran out or the game is
// quitting; without one, false can only mean quitting. At 0.02 s a step, 0.5 s takes about 25
// steps.
bool ScriptRunner::Advance(double seconds, const std::function<bool()>& done) {
  platform::FrameLoop& loop = _root.Loop();
  const double end = loop.GetTime().unscaledTime + seconds;
  while (loop.GetTime().unscaledTime < end) {
    if (done && done()) return true;
    if (loop.QuitRequested()) return false;
    const auto frameStart = std::chrono::steady_clock::now();
    loop.Step();
    if (_window) _window->RenderFrame();
    // The engine thinks in real time: while it does, each frame lasts as long as the game
    // time it stepped, so that game time does not race ahead of it.
    if (_root.Session().EngineThinking()) {
      // A step of 0.02 s that took 0.005 s to run and draw is followed by a sleep of about 0.015
      // s. If the frame took longer than its game time, the wake-up time has passed and there is
      // no sleep.
      const auto frame = std::chrono::duration<double>(loop.GetTime().unscaledDeltaTime);
      std::this_thread::sleep_until(
          frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame));
    }
  }
  return done ? done() : true;
}

// For waits on the engine, whose limit has to be real seconds: game time may pass faster than the
// clock and would use up the limit early. Unlike Advance, this calls the condition without testing
// it, so one must be given.
bool ScriptRunner::AdvanceWallClock(double seconds, const std::function<bool()>& done) {
  platform::FrameLoop& loop = _root.Loop();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    if (loop.QuitRequested()) return false;
    loop.Step();
    if (_window) _window->RenderFrame();
    // A short sleep keeps this loop from spinning at full speed while the engine needs the
    // processor.
    if (_root.Session().EngineThinking()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more because the last step may have met the condition just as the deadline passed.
  return done();
}

void ScriptRunner::PrintNotices() {
  for (const PlayerNotice& notice : _root.Platform().Notices().Since(_noticeCursor))
    _out << "notice: " << Escaped(notice.text) << "\n";
}

// Gives what a command set off half a second of game time to play out before the next command.
// Handlers that report the resulting state mostly call this first, so the reply shows the game
// after the change.
void ScriptRunner::Settle() {
  Advance(0.5);
}

// The step between press and release puts them in different frames, as a real tap would. Without
// it the loop would get both at once and might never see the pointer down.
void ScriptRunner::PointerTap(float x, float y) {
  _root.Input().Press({x, y});
  _root.Loop().Step();
  _root.Input().Release({x, y});
  _root.Loop().Step();
}

// [SECTION] Game commands

ScriptRunner::Outcome ScriptRunner::NewGame(const ScriptCommand& c) {
  play::NewGameChoice choice;
  choice.colour = c.args[0] == "black" ? PieceColor::Black : PieceColor::White;
  for (std::size_t i = 1; i < c.args.size(); ++i) {
    if (c.args[i] == "pvp") choice.playerVsPlayer = true;
    // Moves on to the LEVEL, which CheckArguments has already found to be a whole number from 0 to
    // 25. Without this option the level stays unset and StartGame has to choose; the reply
    // therefore reads the level back from the menu.
    if (c.args[i] == "opponent") choice.level = ParseInt(c.args[++i]);
  }
  play::StartGame(_root, choice);
  Settle();
  return {true,
          fmt::format("ok new-game {}{}", c.args[0],
                      choice.playerVsPlayer
                          ? " pvp"
                          : fmt::format(" engine level {}", _root.Menu().activeOpponent.Level)),
          {}};
}

ScriptRunner::Outcome ScriptRunner::Move(const ScriptCommand& c) {
  // The script names the squares on the screen, as the session's front takes them.
  const std::string& uci = c.args[0];
  GameSession& session = _root.Session();
  const Result<Done> made =
      session.Move(SquareOfName(uci.substr(0, 2)), SquareOfName(uci.substr(2, 2)));
  if (!made) return {false, fmt::format("error move {}: {}", uci, made.error()), {}};
  std::string note;
  // A pawn that reaches the last row leaves the choice of piece open. With e7e8q the fifth letter
  // answers it at once; after e7e8 the popup stays open, and a later promote command can answer
  // it.
  if (session.View().promotionOpen) {
    if (uci.size() == 5) {
      (void)session.Promote(uci[4]);
    } else {
      note = " (promotion popup open)";
    }
  }
  Settle();
  return {true, fmt::format("ok move {}{}", uci, note), {}};
}

ScriptRunner::Outcome ScriptRunner::Tap(const ScriptCommand& c) {
  const int square = SquareOfName(c.args[0]);
  if (_window) {
    const auto p = _window->SquareScreenPosition(square);
    const Result<Done> tapped = p ? _window->Drag(p->x, p->y, p->x, p->y) : Result<Done>::Ok({});
    if (!p || !tapped)
      return {false, fmt::format("error tap {}: {}", c.args[0], tapped.error()), {}};
    Advance(0.1);
  } else {
    const platform::Vec2 p = _root.PieceScreenPoint(square);
    PointerTap(p.x, p.y);
  }
  Settle();
  return {true, fmt::format("ok tap {}", c.args[0]), {}};
}

// The number is used untested in both branches because CheckArguments has already refused anything
// but 0 to 86400.
ScriptRunner::Outcome ScriptRunner::Wait(const ScriptCommand& c) {
  // A window on the real clock waits as it does for a player: it draws only what changes.
  if (_window && _root.Loop().Mode() == platform::ClockMode::Real)
    _window->Idle(*ParseNumber(c.args[0]));
  else
    Advance(*ParseNumber(c.args[0]));
  return {true, fmt::format("ok wait {}", c.args[0]), {}};
}

ScriptRunner::Outcome ScriptRunner::WaitEngine(const ScriptCommand&) {
  GameSession& session = _root.Session();
  // The coach looking at the player's move holds the engine's turn for a moment.
  GameCoach& coach = _root.Coach();
  // Both count as busy: while the coach is judging the player's move the engine may not have
  // begun, and without that part the command would report that nothing is thinking.
  auto busy = [&session, &coach] { return session.EngineBusy() || coach.Judging(); };
  auto coachHolds = [&coach] {
    return Outcome{false,
                   "FAIL wait-engine: the coach holds the reply: " + coach.LastRemark().text +
                       " (answer with press Warning/FirstAnswer, SecondAnswer or ThirdAnswer)",
                   {}};
  };
  // Tested before the busy check, since a coach who is waiting for an answer should be reported as
  // such and not as an idle engine.
  if (coach.Speaking()) return coachHolds();
  if (!busy()) return {false, "error wait-engine: the engine is not thinking", {}};
  const int before = session.MovesMade();
  const bool played = AdvanceWallClock(kEngineTimeout, [&] {
    // The wait ends when the game is finished, when a move has been added and the engine is idle
    // again, or when nothing is busy any more. The last case ends it without a move, for instance
    // when the coach begins to speak, and the tests below tell these cases apart.
    return session.Finished() || (session.MovesMade() != before && !session.EngineBusy()) ||
           !busy();
  });
  if (!played) return {false, "FAIL wait-engine: no engine move within 120 s", {}};
  // With the move count unchanged, a speaking coach explains the missing reply, so this comes
  // before the message about a refused one.
  if (session.MovesMade() == before && coach.Speaking()) return coachHolds();
  if (session.MovesMade() == before)
    return {false, "FAIL wait-engine: the engine made no move (its reply was refused)", {}};
  Settle();
  const std::optional<ShownMove> last = _root.Session().View().lastMove;
  return {true,
          fmt::format("ok wait-engine {}{}", last ? NameOfSquare(last->from) : "",
                      last ? NameOfSquare(last->to) : ""),
          {}};
}

ScriptRunner::Outcome ScriptRunner::Hint(const ScriptCommand&) {
  if (!play::PlayerMayAskHint(_root)) return {false, "error hint: it is not the player's turn", {}};
  bool shown = false;
  _root.Session().Hint([&shown] { shown = true; });
  if (!AdvanceWallClock(kEngineTimeout, [&shown] { return shown; }))
    return {false, "FAIL hint: no suggestion within 120 s", {}};
  // The flag says only that the callback ran. The squares come from the session's view and may be
  // missing, which is reported as a different failure from running out of time.
  const std::optional<ShownMove> squares = _root.Session().View().suggestion;
  if (!squares) return {false, "FAIL hint: the engine suggested no move", {}};
  return {
      true, fmt::format("hint {} {}", NameOfSquare(squares->from), NameOfSquare(squares->to)), {}};
}

ScriptRunner::Outcome ScriptRunner::Promote(const ScriptCommand& c) {
  if (!_root.Session().Promote(c.args[0][0]))
    return {false, "error promote: the promotion popup is not open", {}};
  Settle();
  return {true, fmt::format("ok promote {}", c.args[0]), {}};
}

ScriptRunner::Outcome ScriptRunner::Undo(const ScriptCommand&) {
  GameSession& session = _root.Session();
  const int before = session.MovesMade();
  if (!session.TakeBack()) return {false, "error undo: the game is over", {}};
  // The take-back lock lasts 0.5 s; a following undo must find it open again.
  Advance(0.6);
  // Reports how many moves the take-back removed, which need not be one: from 6 moves down to 4
  // prints 2.
  return {true, fmt::format("ok undo {}", before - session.MovesMade()), {}};
}

ScriptRunner::Outcome ScriptRunner::Resign(const ScriptCommand&) {
  if (!_root.Session().Resign()) return {false, "error resign: the game is over", {}};
  Settle();
  return {true, "ok resign", {}};
}

ScriptRunner::Outcome ScriptRunner::Tournament(const ScriptCommand& c) {
  if (c.args[0] == "skill" && c.args.size() == 2) {
    if (!play::SetTournamentSkill(_root, c.args[1]))
      return {false, "error tournament: unknown skill " + c.args[1], {}};
    return {true, "ok tournament skill " + c.args[1], {}};
  }
  if (c.args[0] == "start" && c.args.size() == 1) {
    const Result<Done> started = play::StartTournamentGame(_root);
    if (!started) return {false, "error tournament: " + started.error(), {}};
    Settle();
    return {true, "ok tournament start", {}};
  }
  return {false, "error tournament: usage tournament skill NAME | tournament start", {}};
}

ScriptRunner::Outcome ScriptRunner::Expect(const ScriptCommand& c) {
  if (c.args[0] == "screen" || c.args[0] == "popup" || c.args[0] == "text") return ExpectUi(c);
  if (c.args[0] == "fen") {
    std::string expected;
    // Parse has split the FEN at its spaces, so the fields are joined again with single spaces
    // before the comparison.
    for (std::size_t i = 1; i < c.args.size(); ++i) expected += (i > 1 ? " " : "") + c.args[i];
    const std::string actual = _root.Session().Fen();
    // Fewer fields than six compare only those fields.
    const std::size_t fields = Words(expected).size();
    // Only as many fields are taken from the board as the script gave: with a placement and "w",
    // two are compared and the castling rights and counters may be anything. If more are given
    // than the board's FEN has, the joined texts differ and the check fails.
    std::vector<std::string> actualWords = Words(actual);
    std::string compared;
    for (std::size_t i = 0; i < fields && i < actualWords.size(); ++i)
      compared += (i ? " " : "") + actualWords[i];
    if (compared != expected)
      return {
          false, fmt::format("FAIL expect fen: expected \"{}\", got \"{}\"", expected, actual), {}};
    return {true, "ok expect fen", {}};
  }
  const PlayedResult result = _root.Session().View().result;
  const std::string actual = play::OutcomeWord(result.outcome);
  if (actual != c.args[1])
    return {false,
            fmt::format("FAIL expect result: expected {}, got {}{}", c.args[1], actual,
                        result.reason.empty() ? "" : " " + result.reason),
            {}};
  // The reason is optional in the script, so it is compared only when given, and after the outcome
  // itself has matched.
  if (c.args.size() == 3 && result.reason != c.args[2])
    return {false,
            fmt::format("FAIL expect result: expected reason {}, got {}", c.args[2],
                        result.reason.empty() ? "none" : result.reason),
            {}};
  return {true, fmt::format("ok expect result {}", actual), {}};
}

// Reads the state and replies at once, without stepping the game. Values on a line are mostly
// separated by tabs because names and texts may contain spaces; longer answers go into detail
// lines.
ScriptRunner::Outcome ScriptRunner::Print(const ScriptCommand& c) {
  const std::string& what = c.args[0];
  if (what == "fen") return {true, "fen " + _root.Session().Fen(), {}};
  if (what == "profile") return {true, "profile\t" + _root.Profile().Summary(), {}};
  if (what == "rating") {
    const PlayerRating r = _root.Progress().Rating();
    return {true,
            fmt::format("rating {}\t{}\t{:.5g}\t{}", std::lround(r.rating),
                        std::lround(r.deviation), r.volatility, r.games),
            {}};
  }
  if (what == "coach") {
    const CoachRemark& remark = _root.Coach().LastRemark();
    if (remark.kind == CoachKind::None) return {true, "coach none", {}};
    return {true, fmt::format("coach {}\t{}", CoachKindName(remark.kind), remark.text), {}};
  }
  if (what == "training") {
    Trainer& training = _root.Training();
    const TrainingCounts n = training.Deck().Counts(training.Now());
    return {true, fmt::format("training {}\t{}\t{}", n.due, n.learned, n.total), {}};
  }
  if (what == "opening") {
    const std::string label = _root.Progress().OpeningOf(_root.Session());
    // The label is split at its first space only: one such as "C50 Italian Game" prints C50, a tab
    // and then "Italian Game". An empty label has no space and prints a dash.
    const std::size_t space = label.find(' ');
    if (space == std::string::npos) return {true, "opening -", {}};
    return {true, "opening " + label.substr(0, space) + "\t" + label.substr(space + 1), {}};
  }
  if (what == "opponents") {
    const AiDatas& catalogue = _root.Catalogue();
    Outcome out{true, fmt::format("opponents {}", catalogue.Opponents.size()), {}};
    // The number printed first is the position in the catalogue, which pick-opponent accepts in
    // place of a name.
    for (std::size_t i = 0; i < catalogue.Opponents.size(); ++i) {
      const OpponentData& o = catalogue.Opponents[i];
      out.details.push_back(fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}", i, o.Name, o.Level,
                                        o.Rating, AiPersonalityName(o.Personality),
                                        AiBookName(o.Book), o.CountryName, o.Played ? "yes" : "no",
                                        o.Loosed ? "yes" : "no"));
    }
    return out;
  }
  if (what == "moves") return {true, "moves " + _root.Session().PlayedMoves(), {}};
  if (what == "tournament") {
    std::vector<std::string> lines = play::DescribeTournament(_root);
    // The first line becomes the reply and the rest its details, so DescribeTournament has to
    // return at least one line.
    return {true, lines.front(), {lines.begin() + 1, lines.end()}};
  }
  if (what == "result") {
    const PlayedResult result = _root.Session().View().result;
    std::string text = fmt::format("result {}", play::OutcomeWord(result.outcome));
    // The outcome is empty while the game is unfinished; then the word alone is printed, without a
    // reason or score.
    if (result.outcome) text += " " + result.reason + " " + result.score;
    return {true, text, {}};
  }
  if (what == "services") {
    Outcome out{true, "services", {}};
    out.details = _root.Services().DescribeLines();
    return out;
  }
  if (what == "sound") {
    const presentation::MusicManager& sound = _root.Sound();
    std::vector<std::string_view> names;
    for (presentation::SoundType type : sound.RecentSounds())
      names.push_back(presentation::SoundTypeName(type));
    const std::string music = sound.PlayingMusicClip();
    return {true,
            fmt::format("sound {} music {}",
                        names.empty() ? "none" : fmt::format("{}", fmt::join(names, " ")),
                        music.empty() ? "none" : music),
            {}};
  }
  if (what == "pgn") {
    Outcome out{true, "pgn", {}};
    std::istringstream lines(play::GamePgn(_root));
    for (std::string l; std::getline(lines, l);) out.details.push_back(l);
    return out;
  }
  // What is left here is "log N": CheckArguments lets no other word through and has checked N. A
  // new word for print needs its branch above this line, or it would be read as a log request.
  const int count = *ParseInt(c.args[1]);
  std::vector<LogLine> all = ConsoleLogLines();
  Outcome out{true, fmt::format("log {}", count), {}};
  // Sizes are unsigned, so subtracting a larger count would wrap round to a huge index. With 80
  // lines and a count of 50 printing starts at 30; with 30 lines it starts at 0.
  const std::size_t first = all.size() > static_cast<std::size_t>(count)
                                ? all.size() - static_cast<std::size_t>(count)
                                : 0;
  for (std::size_t i = first; i < all.size(); ++i)
    out.details.push_back(ChessExtensions::StripColorMarkup(all[i].formatted));
  return out;
}

ScriptRunner::Outcome ScriptRunner::TrainingCommand(const ScriptCommand& c) {
  Trainer& training = _root.Training();
  // The due position is looked up anew for each command. An answer therefore applies to whatever
  // is due at that moment, not to a remembered position that an earlier "training next" printed.
  std::optional<TrainingPosition> next = training.Deck().NextDue(training.Now());
  if (c.args[0] == "next") {
    if (!next) return {true, "training none due", {}};
    return {true, fmt::format("training {}\t{}", next->fen, next->Prompt()), {}};
  }
  if (!next) return {false, "FAIL training answer: no position is due", {}};
  std::optional<TrainingVerdict> verdict = training.AnswerNow(*next, c.args[1]);
  if (!verdict)
    return {false, fmt::format("FAIL training answer: {} is not legal here", c.args[1]), {}};
  return {true,
          fmt::format("training {}\t{}\t{}", verdict->right ? "right" : "wrong", next->best,
                      verdict->text),
          {}};
}

ScriptRunner::Outcome ScriptRunner::PickOpponent(const ScriptCommand& c) {
  std::string name;
  // A name may consist of several words, so the arguments are joined with single spaces before the
  // comparison.
  for (const std::string& word : c.args) name += (name.empty() ? "" : " ") + word;
  OpponentsScroller& gallery = _root.Gallery();
  const AiDatas& catalogue = _root.Catalogue();
  int index = -1;
  // A whole number is taken as a position, otherwise the name must match exactly, capitals
  // included. If two opponents share a name, the later one is chosen because the loop runs on to
  // the end. An unknown name leaves -1, which the range check below refuses together with numbers
  // that are too large.
  if (auto number = ParseInt(name)) {
    index = *number;
  } else {
    for (std::size_t i = 0; i < catalogue.Opponents.size(); ++i)
      if (catalogue.Opponents[i].Name == name) index = static_cast<int>(i);
  }
  if (index < 0 || index >= gallery.CountOpponents())
    return {false, fmt::format("error pick-opponent: no opponent \"{}\"", name), {}};
  gallery.Press(index);
  Settle();
  const OpponentData& picked = _root.Menu().activeOpponent;
  return {true,
          fmt::format("ok pick-opponent {} {} level {} rating {}", index, picked.Name, picked.Level,
                      picked.Rating),
          {}};
}

ScriptRunner::Outcome ScriptRunner::Continue(const ScriptCommand&) {
  if (!play::ContinueGame(_root)) return {false, "error continue: no saved game", {}};
  Settle();
  return {true, fmt::format("ok continue {} moves", _root.Session().MovesMade()), {}};
}

ScriptRunner::Outcome ScriptRunner::Review(const ScriptCommand&) {
  GameSession& session = _root.Session();
  // Finished and Over are different moments: the result can be known while the end effects are
  // still playing. The wait lasts up to 5 s of game time and stops early once Over holds; whether
  // the review really opened is then checked on the screen itself.
  if (!session.Finished()) return {false, "error review: no finished game", {}};
  // The end screen appears once the end effects have played.
  Advance(5.0, [&session] { return session.Over(); });
  _root.GameOver().ReviewGame();
  if (!_root.Review().IsShown()) return {false, "error review: the review screen did not open", {}};
  return {true, "ok review", {}};
}

ScriptRunner::Outcome ScriptRunner::ReviewPrev(const ScriptCommand&) {
  ReviewBoardView& review = _root.Review();
  if (!review.IsShown()) return {false, "error review-prev: the review screen is not open", {}};
  // Asked first so that a script at the start of the game gets an error instead of a step that
  // does nothing.
  if (!review.PreviousEnabled()) return {false, "error review-prev: no move left", {}};
  review.UndoMove();
  Settle();
  return {true, fmt::format("ok review-prev {}", _root.Session().MovesMade()), {}};
}

// The counterpart of ReviewPrev: it goes forward only over moves that were taken back before. The
// reply gives the number of moves on the board after the step, as ReviewPrev does.
ScriptRunner::Outcome ScriptRunner::ReviewNext(const ScriptCommand&) {
  ReviewBoardView& review = _root.Review();
  if (!review.IsShown()) return {false, "error review-next: the review screen is not open", {}};
  if (!review.NextEnabled()) return {false, "error review-next: nothing was taken back", {}};
  review.NextMove();
  Settle();
  return {true, fmt::format("ok review-next {}", _root.Session().MovesMade()), {}};
}

ScriptRunner::Outcome ScriptRunner::Dimension(const ScriptCommand& c) {
  const GameDimension dimension = c.args[0] == "2d" ? GameDimension::TwoD : GameDimension::ThreeD;
  _root.Ui().dimension = dimension;
  _root.Session().ShowDimension(dimension);
  // The game's own state is set with or without a window; only a real window has a view to switch
  // and frames to settle.
  if (_window) {
    if (const Result<Done> shown = _window->Customize("dimension", c.args[0]); !shown)
      return {false, fmt::format("error dimension: {}", shown.error()), {}};
    Settle();
  }
  return {true, fmt::format("ok dimension {}", c.args[0]), {}};
}

ScriptRunner::Outcome ScriptRunner::SharedCommand(const ScriptCommand& c) {
  const Result<Done> done = _root.Platform().Console().Call(c.name, c.args);
  Settle();
  if (!done) return {false, fmt::format("error {}: {}", c.name, done.error()), {}};
  // Draws once more after the command has settled, so the window shows its effect before the next
  // command, such as a screenshot, looks at it.
  if (_window) _window->RenderFrame();
  return {true, fmt::format("ok {}", c.text), {}};
}

ScriptRunner::Outcome ScriptRunner::WindowCommand(const ScriptCommand& c) {
  // Starts as a failure, so a name that is routed here without a branch below gives an error and
  // not an ok.
  Result<Done> done = Result<Done>::Fail("no such window command");
  if (c.name == "screenshot") {
    done = _window->Screenshot(c.args[0]);
  } else if (c.name == "window") {
    done = _window->Resize(*ParseInt(c.args[0]), *ParseInt(c.args[1]));
  } else if (c.name == "drag") {
    done = _window->Drag(
        static_cast<float>(*ParseNumber(c.args[0])), static_cast<float>(*ParseNumber(c.args[1])),
        static_cast<float>(*ParseNumber(c.args[2])), static_cast<float>(*ParseNumber(c.args[3])));
    // Only a drag plays a move of the pointer into the game and needs time to take effect; a
    // screenshot or a resize goes straight on to the check.
    Settle();
  }
  if (!done) return {false, fmt::format("error {}: {}", c.name, done.error()), {}};
  _window->RenderFrame();
  return {true, fmt::format("ok {}", c.text), {}};
}

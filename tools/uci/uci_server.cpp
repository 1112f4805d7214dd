/*
 * Sits between a UCI client and the kt engine as a state machine: client lines enter a queue
 * through HandleClientLine, and Poll brings the engine's lines back. Commands leave the queue in
 * order, and the front one waits while a handshake or a search blocks it; the end of either runs
 * the queue again. The search flags, the deadline and the held move decide when a bestmove reaches
 * the client. Start comes before any client line, and Poll must run often, since it is what
 * notices a passed deadline. Nothing here locks, so the calls belong on one thread.
 */
#include "uci_server.h"

#include <algorithm>

#include "engine/uci_option_table.h"
#include "velmora_version.h"

namespace {

using namespace std::chrono_literals;

// What a reply takes to reach the client after the search is stopped (process hops, pipes).
constexpr auto kReplyMargin = 60ms;
// A client sees the search alive at least this often.
constexpr auto kInfoInterval = 1s;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Options of the engine behind kt that a client must not see here: pondering is off, the
// rules core plays no Chess960, and the skill follows the character.
bool IsHiddenOption(const std::string& optionLine) {
  std::optional<kt::UciOption> option = kt::ParseOptionLine(optionLine);
  // A line that cannot be parsed is hidden as well. "character" is hidden because AnswerUci
  // announces its own option of that name.
  if (!option) return true;
  const std::string name = kt::ToLower(option->name);
  return name == "ponder" || name == "uci_chess960" || name == "auto skill" || name == "character";
}

// `info` with its "time" (and "nps") as of `elapsedMs`: the last figures of a search that has
// not deepened since.
std::string Restamped(const std::string& info, long long elapsedMs) {
  // With elapsedMs 3000, "info depth 12 time 900 nodes 18000 nps 20000 pv e2e4" becomes "info
  // depth 12 time 3000 nps 6000 nodes 18000 pv e2e4". The node count is found first because it may
  // stand after "time", where the new nps is written.
  std::vector<std::string> t = kt::SplitTokens(info);
  long long nodes = -1;
  for (size_t i = 1; i + 1 < t.size(); ++i)
    if (t[i] == "nodes") nodes = kt::ParseInteger(t[i + 1]).value_or(-1);
  std::string out = "info";
  bool timed = false;
  for (size_t i = 1; i < t.size(); ++i) {
    if ((t[i] == "time" || t[i] == "nps") && i + 1 < t.size()) {
      if (t[i] == "time") {
        out += " time " + std::to_string(elapsedMs);
        if (nodes >= 0) out += " nps " + std::to_string(nodes * 1000 / std::max(1LL, elapsedMs));
        timed = true;
      }
      ++i;
    } else if (t[i] == "pv" && !timed) {
      // The moves of a pv follow it as plain tokens, so a missing time has to go in before them.
      out += " time " + std::to_string(elapsedMs) + " pv";
      timed = true;
    } else {
      out += " " + t[i];
    }
  }
  if (!timed) out += " time " + std::to_string(elapsedMs);
  return out;
}

}  // namespace

UciServer::UciServer(std::vector<UciCharacter> characters, std::string bookDirectory, Output output,
                     const std::string& character)
    : _characters(std::move(characters)),
      _bookDirectory(std::move(bookDirectory)),
      _output(std::move(output)) {
  // Keeps the list non-empty, so max_element below never yields the end iterator. Among equal
  // levels it picks the first.
  if (_characters.empty()) _characters.push_back({"Level 25", 25, "Default", ""});
  // The strongest character plays until the client picks another.
  _character = *std::max_element(_characters.begin(), _characters.end(),
                                 [](const auto& a, const auto& b) { return a.level < b.level; });
  // An empty or unknown name finds nothing and leaves the strongest character in place.
  if (const UciCharacter* named = FindCharacter(_characters, character)) _character = *named;
}

UciServer::~UciServer() {
  _engine.Stop();
}

const UciCharacter* UciServer::FindCharacter(const std::vector<UciCharacter>& characters,
                                             const std::string& name) {
  // The first match wins. The pointer leads into the caller's vector and is valid only as long as
  // that vector is unchanged.
  for (const UciCharacter& c : characters)
    if (kt::ToLower(c.name) == kt::ToLower(name)) return &c;
  return nullptr;
}

void UciServer::Start(kt::KtEngine::Settings settings) {
  settings.clientSearch = true;
  _engine.Start(settings);
  // Sent straight after the start, so the first search already plays as the chosen character.
  SetCharacter(_character);
}

std::optional<std::chrono::milliseconds> UciServer::SearchBudget(const std::string& goLine,
                                                                 bool whiteToMove) {
  std::vector<std::string> t = kt::SplitTokens(goLine);
  std::optional<long long> movetime, time, inc, movestogo;
  // Stops one token early because each limit needs a value after it; a value that is not a number
  // is skipped.
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    std::optional<long long> n = kt::ParseInteger(t[i + 1]);
    if (!n) continue;
    if (t[i] == "movetime") movetime = *n;
    if (t[i] == (whiteToMove ? "wtime" : "btime")) time = *n;
    if (t[i] == (whiteToMove ? "winc" : "binc")) inc = *n;
    if (t[i] == "movestogo") movestogo = *n;
  }
  std::optional<long long> budget;
  if (time) {
    const long long left = std::max<long long>(*time, 0);
    // Without movestogo the clock is planned over 30 moves. White with "wtime 60000 winc 1000"
    // gets 60000 / 31 + 750 = 2685 ms, less the 60 ms margin: 2625. The extra move in the divisor
    // keeps a reserve.
    const long long moves = std::clamp<long long>(movestogo.value_or(30), 1, 30);
    long long share = left / (moves + 1) + inc.value_or(0) * 3 / 4;
    // Never more than a quarter of what is left, whatever the increment.
    share = std::min(share, left / 4);
    budget = share;
  }
  // With both a clock and a movetime the smaller one binds.
  if (movetime) budget = budget ? std::min(*budget, *movetime) : *movetime;
  if (!budget) return std::nullopt;
  const long long margin = kReplyMargin.count();
  // At least 1 ms remains when the margin exceeds the budget: 100 ms on the clock caps the share
  // at 25, and 25 - 60 would be negative.
  return std::chrono::milliseconds(std::max<long long>(*budget - margin, 1));
}

// [SECTION] Client commands

bool UciServer::HandleClientLine(const std::string& line) {
  std::vector<std::string> t = kt::SplitTokens(line);
  // Blank lines must stay out of the queue, because HandlePending reads the first token of each
  // entry unchecked.
  if (t.empty()) return true;
  // "quit" skips the queue and ends the session even while other commands wait.
  if (t[0] == "quit") return false;
  _pending.push_back(line);
  HandlePending();
  return true;
}

void UciServer::EndOfInput() {
  // Kept as a flag because an infinite "go" may still be queued; StartSearch then stops it as soon
  // as it starts.
  _inputEnded = true;
  if (_searching && _infinite) StopSearch();
  HandlePending();
}

bool UciServer::Idle() const {
  return _pending.empty() && !_searching && !_collectingUci && _readyPending == 0;
}

bool UciServer::MustWait(const std::string& command) const {
  if (_collectingUci) return true;
  // While a search runs, what does not belong to it waits for its bestmove.
  return _searching && command != "stop" && command != "ponderhit" && command != "isready" &&
         command != "debug";
}

void UciServer::HandlePending() {
  while (!_pending.empty()) {
    std::vector<std::string> t = kt::SplitTokens(_pending.front());
    if (MustWait(t[0])) return;
    // The line is taken off the queue before it is handled, since a command can finish a search,
    // and FinishSearch calls this method again.
    std::string line = std::move(_pending.front());
    _pending.pop_front();
    HandleCommand(line);
  }
}

void UciServer::HandleCommand(const std::string& line) {
  std::vector<std::string> t = kt::SplitTokens(line);
  const std::string& command = t[0];
  if (command == "uci") {
    // No engine means no "uciok" would arrive to end the collecting, so the answer is given at
    // once.
    if (_noEngine) {
      AnswerUci();
      return;
    }
    _collectingUci = true;
    // Cleared so that a repeated "uci" does not list the options twice.
    _engineOptions.clear();
    _engine.Push("uci");
  } else if (command == "isready") {
    if (_noEngine) {
      Send("readyok");
      return;
    }
    ++_readyPending;
    _engine.Push("isready");
  } else if (command == "setoption") {
    if (!HandleCharacterOption(line)) _engine.Push(line);
  } else if (command == "position") {
    kt::PositionCheck check = kt::CheckPositionLine(line);
    if (check.position) {
      _position = std::move(*check.position);
      _positionError.clear();
    } else {
      // _position keeps the last good position, but StartSearch refuses to search while this error
      // is set.
      _positionError = check.error;
    }
    // The engine layer says what it refused, or read differently.
    _engine.Push(line);
  } else if (command == "go") {
    StartSearch(line);
  } else if (command == "stop") {
    StopSearch();
  } else if (command == "ponderhit") {
    // Pondering is off: a client that ponders anyway gets the search it started.
    _infinite = false;
    if (_heldMove) FinishSearch(*_heldMove);
  } else if (command == "ucinewgame") {
    _engine.Push(line);
  } else if (command == "debug" || command == "register") {
  } else {
    Send("info string unknown command '" + command.substr(0, 40) + "'");
  }
}

bool UciServer::HandleCharacterOption(const std::string& line) {
  kt::SetOptionResult parsed = kt::ParseSetOption(line);
  // False passes the line on to the engine, malformed ones included. An unknown character is still
  // claimed here, so that the engine never sees the option.
  if (!parsed.line || kt::ToLower(parsed.line->name) != "character") return false;
  if (const UciCharacter* c = FindCharacter(_characters, parsed.line->value))
    SetCharacter(*c);
  else
    Send("info string error: no character named '" + parsed.line->value.substr(0, 80) + "'");
  return true;
}

void UciServer::SetCharacter(const UciCharacter& character) {
  _character = character;
  _engine.Push("setoption name Skill value " + std::to_string(character.level));
  _engine.Push("setoption name Personality value " + character.personality);
  if (character.book.empty()) {
    // Switched off explicitly, or the book of the previous character would stay in use.
    _engine.Push("setoption name OwnBook value false");
  } else {
    _engine.Push("setoption name OwnBook value true");
    _engine.Push("setoption name Book File value " + _bookDirectory + "/" + character.book);
  }
}

void UciServer::AnswerUci() {
  Send("id name Velmora " + _character.name + " " VELMORA_VERSION);
  Send("id author the Velmora Chess developers");
  std::string combo = "option name Character type combo default " + _character.name;
  for (const UciCharacter& c : _characters) combo += " var " + c.name;
  Send(combo);
  for (const std::string& option : _engineOptions)
    if (!IsHiddenOption(option)) Send(option);
  Send("uciok");
}

void UciServer::AnswerReady() {
  // Settles the whole count at once, for when the engine is gone and will not answer.
  for (; _readyPending > 0; --_readyPending) Send("readyok");
}

void UciServer::StartSearch(const std::string& line) {
  // A refused position leaves nothing to search: the last good one is another game.
  if (!_positionError.empty()) {
    Send("info string error: no valid position to search (" + _positionError.substr(0, 200) + ")");
    Send("bestmove 0000");
    return;
  }
  std::string error = kt::CheckGoLine(line, _position.position);
  if (!error.empty()) {
    Send("info string error: " + error.substr(0, 200));
    // Answered without setting _searching, so the commands behind this one need not wait.
    Send("bestmove " + FallbackMove());
    return;
  }
  std::vector<std::string> t = kt::SplitTokens(line);
  _infinite = std::find(t.begin(), t.end(), "infinite") != t.end() ||
              std::find(t.begin(), t.end(), "ponder") != t.end();
  _deadline.reset();
  if (!_infinite) {
    if (auto budget = SearchBudget(line, _position.position.State().whiteToMove))
      _deadline = Clock::now() + *budget;
  }
  _heldMove.reset();
  _stopSent = false;
  _searching = true;
  // Starting the info clock here puts the first keep-alive line one second into the search.
  _searchStarted = _lastInfoAt = Clock::now();
  _lastInfo.clear();
  _engine.Push(line);
  // No "stop" can come any more.
  if (_inputEnded && _infinite) StopSearch();
}

void UciServer::StopSearch() {
  if (!_searching) return;
  // Cleared so that the bestmove still to come is sent and not held.
  _infinite = false;
  // A held move means the engine has already finished, so a "stop" would bring no further
  // bestmove.
  if (_heldMove) {
    FinishSearch(*_heldMove);
  } else if (!_stopSent) {
    _stopSent = true;
    _engine.Push("stop");
  }
}

std::string UciServer::FallbackMove() const {
  std::vector<std::string> legal = _position.position.LegalMoves();
  // "0000" is left for positions with no legal move, such as mate or stalemate.
  return legal.empty() ? "0000" : legal.front();
}

// Takes the move by value because callers pass *_heldMove, which is reset below.
void UciServer::FinishSearch(std::string move) {
  // A failed search still answers with a legal move, so a client never forfeits.
  if (move == "0000" || !_position.position.IsLegal(move)) move = FallbackMove();
  _searching = false;
  _infinite = false;
  _heldMove.reset();
  _deadline.reset();
  Send("bestmove " + move);
  // Comes last: _searching must be false for waiting commands to pass MustWait, and the next "go"
  // may start right here, after this bestmove is out.
  HandlePending();
}

// [SECTION] Engine output

void UciServer::Poll(std::chrono::milliseconds wait) {
  if (_searching && _deadline && !_stopSent && Clock::now() >= *_deadline) {
    _stopSent = true;
    _engine.Push("stop");
  }
  auto wake = wait;
  if (_searching && _deadline && !_stopSent) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*_deadline - Clock::now());
    // The wait is cut short at the deadline: with 2 ms left and a wait of 5, it wakes after 2, and
    // the next call sends the stop.
    wake = std::clamp(left, std::chrono::milliseconds(0), wait);
  }
  std::optional<std::string> line = _engine.PullFor(wake);
  while (line) {
    HandleEngineLine(*line);
    line = _engine.Pull();
  }
  // Runs after the engine's lines are drained, so fresh info counts before a repeat is sent.
  KeepInfoFlowing();
}

void UciServer::KeepInfoFlowing() {
  if (!_searching || Clock::now() - _lastInfoAt < kInfoInterval) return;
  _lastInfoAt = Clock::now();
  const long long elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(_lastInfoAt - _searchStarted).count();
  Send(_lastInfo.empty() ? "info time " + std::to_string(elapsed) : Restamped(_lastInfo, elapsed));
}

void UciServer::HandleEngineLine(const std::string& line) {
  if (kt::SaysNoEngine(line)) {
    _noEngine = true;
    Send(line);
    // Whatever waits on the engine is released here, handshake first, then the readyoks, then the
    // queue.
    if (_collectingUci) {
      _collectingUci = false;
      AnswerUci();
    }
    AnswerReady();
    HandlePending();
    return;
  }
  if (StartsWith(line, kt::kEngineRunningLine)) _noEngine = false;
  if (_collectingUci) {
    if (StartsWith(line, "option ")) {
      _engineOptions.push_back(line);
    } else if (StartsWith(line, "uciok")) {
      _collectingUci = false;
      AnswerUci();
      HandlePending();
    }
    // Other lines of the handshake, such as the engine's id, are dropped because AnswerUci writes
    // its own.
    return;
  }
  std::vector<std::string> t = kt::SplitTokens(line);
  if (t.empty()) return;
  if (t[0] == "readyok") {
    // A readyok that no client request accounts for is swallowed.
    if (_readyPending > 0) {
      --_readyPending;
      Send(line);
    }
    return;
  }
  if (t[0] == "bestmove") {
    // A bestmove outside a search is dropped, so a "go" that was already answered gets no second
    // one.
    if (!_searching) return;
    std::string move = t.size() > 1 ? t[1] : "0000";
    if (_infinite && !_stopSent) {
      // An infinite search answers only when the client says stop.
      _heldMove = move;
      return;
    }
    FinishSearch(move);
    return;
  }
  // Only depth lines are kept for repeating and restart the one-second timer; other info is just
  // passed on.
  if (_searching && t[0] == "info" && t.size() > 1 && t[1] == "depth") {
    _lastInfo = line;
    _lastInfoAt = Clock::now();
  }
  Send(line);
}

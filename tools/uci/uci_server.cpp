#include "uci_server.h"

#include <algorithm>

#include "engine/uci_option_table.h"
#include "velmora_version.h"

namespace {

using namespace std::chrono_literals;

// What a reply takes to reach the client after the search is stopped (process hops, pipes).
constexpr auto kReplyMargin = 60ms;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Options of the engine behind kt that a client must not see here: pondering is off, the
// rules core plays no Chess960, and the skill follows the character.
bool IsHiddenOption(const std::string& optionLine) {
  std::optional<kt::UciOption> option = kt::ParseOptionLine(optionLine);
  if (!option) return true;
  const std::string name = kt::ToLower(option->name);
  return name == "ponder" || name == "uci_chess960" || name == "auto skill" || name == "character";
}

}  // namespace

UciServer::UciServer(std::vector<UciCharacter> characters, std::string bookDirectory, Output output)
    : _characters(std::move(characters)),
      _bookDirectory(std::move(bookDirectory)),
      _output(std::move(output)) {
  if (_characters.empty()) _characters.push_back({"Level 25", 25, "Default", ""});
  // The strongest character plays until the client picks another.
  _character = *std::max_element(_characters.begin(), _characters.end(),
                                 [](const auto& a, const auto& b) { return a.level < b.level; });
}

UciServer::~UciServer() {
  _engine.Stop();
}

void UciServer::Start(const kt::KtEngine::Settings& settings) {
  _engine.Start(settings);
  SetCharacter(_character);
}

std::optional<std::chrono::milliseconds> UciServer::SearchBudget(const std::string& goLine,
                                                                 bool whiteToMove) {
  std::vector<std::string> t = kt::SplitTokens(goLine);
  std::optional<long long> movetime, time, inc, movestogo;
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
    const long long moves = std::clamp<long long>(movestogo.value_or(30), 1, 30);
    long long share = left / (moves + 1) + inc.value_or(0) * 3 / 4;
    // Never more than a quarter of what is left, whatever the increment.
    share = std::min(share, left / 4);
    budget = share;
  }
  if (movetime) budget = budget ? std::min(*budget, *movetime) : *movetime;
  if (!budget) return std::nullopt;
  const long long margin = kReplyMargin.count();
  return std::chrono::milliseconds(std::max<long long>(*budget - margin, 1));
}

// [SECTION] Client commands

bool UciServer::HandleClientLine(const std::string& line) {
  std::vector<std::string> t = kt::SplitTokens(line);
  if (t.empty()) return true;
  const std::string& command = t[0];
  if (command == "quit") return false;
  if (command == "uci") {
    if (_noEngine) {
      AnswerUci();
      return true;
    }
    _collectingUci = true;
    _engineOptions.clear();
    _engine.Push("uci");
  } else if (command == "isready") {
    if (_noEngine)
      Send("readyok");
    else
      _engine.Push("isready");
  } else if (command == "setoption") {
    if (!HandleCharacterOption(line)) _engine.Push(line);
  } else if (command == "position") {
    kt::PositionCheck check = kt::CheckPositionLine(line);
    if (check.position) _position = std::move(*check.position);
    _engine.Push(line);
  } else if (command == "go") {
    StartSearch(line);
  } else if (command == "stop") {
    if (!_searching) return true;
    if (_heldMove) {
      FinishSearch(*_heldMove);
    } else if (!_stopSent) {
      _stopSent = true;
      _engine.Push("stop");
    }
    _infinite = false;
  } else if (command == "ponderhit") {
    // Pondering is off: a client that ponders anyway gets the search it started.
    _infinite = false;
    if (_heldMove) FinishSearch(*_heldMove);
  } else if (command == "ucinewgame") {
    _engine.Push(line);
  } else if (command == "debug" || command == "register") {
  } else {
    Send("info string unknown command '" + command + "'");
  }
  return true;
}

bool UciServer::HandleCharacterOption(const std::string& line) {
  kt::SetOptionResult parsed = kt::ParseSetOption(line);
  if (!parsed.line || kt::ToLower(parsed.line->name) != "character") return false;
  for (const UciCharacter& c : _characters) {
    if (kt::ToLower(c.name) == kt::ToLower(parsed.line->value)) {
      SetCharacter(c);
      return true;
    }
  }
  Send("info string error: no character named '" + parsed.line->value + "'");
  return true;
}

void UciServer::SetCharacter(const UciCharacter& character) {
  _character = character;
  _engine.Push("setoption name Skill value " + std::to_string(character.level));
  _engine.Push("setoption name Personality value " + character.personality);
  if (character.book.empty()) {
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

void UciServer::StartSearch(const std::string& line) {
  if (_searching) return;
  std::string error = kt::CheckGoLine(line, _position.position);
  if (!error.empty()) {
    Send("info string error: " + error);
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
  if (_noEngine) {
    FinishSearch("0000");
    return;
  }
  _engine.Push("go");
}

std::string UciServer::FallbackMove() const {
  std::vector<std::string> legal = _position.position.LegalMoves();
  return legal.empty() ? "0000" : legal.front();
}

void UciServer::FinishSearch(std::string move) {
  // A refused or failed search still answers with a legal move, so a client never forfeits.
  if (move == "0000" || !_position.position.IsLegal(move)) move = FallbackMove();
  _searching = false;
  _infinite = false;
  _heldMove.reset();
  _deadline.reset();
  Send("bestmove " + move);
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
    wake = std::clamp(left, std::chrono::milliseconds(0), wait);
  }
  std::optional<std::string> line = _engine.PullFor(wake);
  while (line) {
    HandleEngineLine(*line);
    line = _engine.Pull();
  }
}

void UciServer::HandleEngineLine(const std::string& line) {
  if (line == kt::kNoEngineLine) {
    _noEngine = true;
    Send(line);
    if (_collectingUci) {
      _collectingUci = false;
      AnswerUci();
    }
    if (_searching) FinishSearch("0000");
    return;
  }
  if (_collectingUci) {
    if (StartsWith(line, "option ")) {
      _engineOptions.push_back(line);
    } else if (StartsWith(line, "uciok")) {
      _collectingUci = false;
      AnswerUci();
    }
    return;
  }
  std::vector<std::string> t = kt::SplitTokens(line);
  if (t.empty()) return;
  if (t[0] == "bestmove") {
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
  Send(line);
}

/*
 * Evaluates every position of a game with a UCI engine and turns the evaluations into move classes
 * and accuracies. ReviewAnalysis runs the work on its own thread: it starts the evaluator, checks
 * that the game replays, evaluates the start and the position after each move, then hands the list
 * to ScoreGame. Evaluations are kept from white's side throughout, and ScoreGame turns them to the
 * mover's side. The outcome is stored under a mutex before the done flag is raised. GameReview
 * also converts itself to JSON and back.
 */
#include "session/review_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/chess_position.h"
#include "engine/engine_process.h"
#include "engine/line_queue.h"
#include "engine/uci_option_table.h"
#include "rules/cg_notation.h"

namespace {

using namespace std::chrono_literals;

// Compared as text in Evaluate, so a start position written differently is sent as a FEN instead
// of "startpos".
const char* kStandardStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The position after `moves`, or nullopt when the game does not replay.
std::optional<kt::ChessPosition> Replay(const std::string& startFen,
                                        const std::vector<std::string>& moves) {
  std::string error;
  std::optional<kt::ChessPosition> p = kt::ChessPosition::FromFen(startFen, error);
  if (!p) return std::nullopt;
  // One move that cannot be played rejects the whole game; no partial position is returned.
  for (const std::string& m : moves)
    if (!p->Play(m)) return std::nullopt;
  return p;
}

// [SECTION] The engine process

class EngineEvaluator : public IPositionEvaluator {
 public:
  explicit EngineEvaluator(std::string enginePath) : _enginePath(std::move(enginePath)) {}
  ~EngineEvaluator() override {
    // The process is stopped while the line queue still exists, because its output callback pushes
    // into that queue.
    if (_process) _process->Stop();
  }

  std::string Start() override {
    std::vector<std::string> args;
    std::string error;
    // The environment variable supplies extra engine arguments; text that cannot be split counts
    // as no arguments.
    if (const char* text = std::getenv("VELMORA_ENGINE_ARGS"))
      args = kt::SplitCommandLine(text, error).value_or(std::vector<std::string>{});
    const kt::EngineLookup found = kt::FindEngine(_enginePath, args);
    if (!found.command) {
      if (found.path.empty())
        return "no UCI engine found (install stockfish or set the engine path)";
      return "the engine at " + found.path + " is not working: " + found.reason;
    }
    const std::string& path = found.command->path;
    _process = std::make_unique<kt::EngineProcess>(
        [this](std::string line) { _lines.Push(std::move(line)); });
    const std::string notWorking = "the engine at " + path + " is not working: ";
    if (!_process->Start(*found.command)) return notWorking + "it could not be started";
    _process->Send("uci");
    // The engine's id and option lines come before uciok, and WaitFor discards them. Options are
    // sent only after it, as UCI requires.
    if (!WaitFor("uciok", 15s)) return notWorking + "no uciok within 15 s";
    // One thread and a small table: the review may run beside a game on a small machine.
    _process->Send("setoption name Threads value 1");
    _process->Send("setoption name Hash value 32");
    // The readyok answer shows that the engine has taken in the options, so the first search runs
    // with them.
    _process->Send("isready");
    if (!WaitFor("readyok", 15s)) return notWorking + "no readyok within 15 s";
    return "";
  }

  std::optional<PositionEval> Evaluate(const std::string& startFen,
                                       const std::vector<std::string>& moves,
                                       int budgetNodes) override {
    std::optional<kt::ChessPosition> position = Replay(startFen, moves);
    if (!position || !_process) return std::nullopt;
    const bool whiteToMove = position->State().whiteToMove;
    // UCI scores are from the side to move, while PositionEval is from white's: with black to
    // move, "cp 50" becomes -50.
    const int sign = whiteToMove ? 1 : -1;
    PositionEval eval;
    if (position->LegalMoves().empty()) {
      // The end of the game needs no search: mated, or stalemate.
      if (position->InCheck()) {
        // The side to move is the one mated. With white to move this gives cp -10000 and mateIn
        // -1; a stalemate keeps the default zeros.
        eval.cp = -sign * PositionEval::kMateCp;
        eval.mateIn = whiteToMove ? -1 : 1;
      }
      return eval;
    }
    std::string line =
        startFen == kStandardStart ? "position startpos" : "position fen " + startFen;
    if (!moves.empty()) {
      line += " moves";
      for (const auto& m : moves) line += " " + m;
    }
    // Lines still queued from an earlier search must go, or an old bestmove could end this one.
    _lines.Clear();
    _process->Send(line);
    _process->Send("go nodes " + std::to_string(budgetNodes));
    // A node count ends the search whatever the time; the deadline only catches an engine that
    // stopped answering (a million nodes take a few seconds on one slow thread).
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetNodes / 50) + 20s;
    int cp = 0, mate = 0;  // mate 0: no mate seen
    // With 200000 nodes the deadline is 4 s plus 20 s. Waiting in slices of 100 ms lets the loop
    // check it even when the engine is silent.
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<std::string> out = _lines.PopFor(100ms);
      if (!out) continue;
      if (*out == kt::kEndOfOutput) return std::nullopt;
      std::vector<std::string> t = kt::SplitTokens(*out);
      if (t.empty()) continue;
      if (t[0] == "bestmove") {
        // "(none)" and "0000" mean that the engine names no move, which is stored as an empty
        // string.
        eval.best = t.size() > 1 && t[1] != "(none)" && t[1] != "0000" ? t[1] : "";
        if (mate != 0) {
          // With black to move, "mate 3" becomes mateIn -3 and cp -10000: black mates.
          eval.mateIn = sign * mate;
          eval.cp = (eval.mateIn > 0 ? 1 : -1) * PositionEval::kMateCp;
        } else {
          eval.cp = sign * cp;
        }
        return eval;
      }
      if (t[0] != "info") continue;
      // A score marked lowerbound or upperbound is only a limit on the true value, so the last
      // exact score is kept instead.
      bool bound = false;
      for (size_t i = 1; i + 2 < t.size(); ++i)
        if (t[i] == "lowerbound" || t[i] == "upperbound") bound = true;
      if (bound) continue;
      // The loop's limit guarantees that the two tokens after "score", the unit and the number,
      // exist.
      for (size_t i = 1; i + 2 < t.size(); ++i) {
        if (t[i] != "score") continue;
        std::optional<long long> n = kt::ParseInteger(t[i + 2]);
        if (!n) break;
        if (t[i + 1] == "cp") {
          // The limit of 9999 keeps an ordinary score distinct from a mate at 10000. Clearing
          // `mate` lets this newer score replace a mate reported earlier in the search.
          cp = static_cast<int>(
              std::clamp<long long>(*n, -PositionEval::kMateCp + 1, PositionEval::kMateCp - 1));
          mate = 0;
        } else if (t[i + 1] == "mate" && *n != 0) {
          mate = static_cast<int>(*n);
        }
        break;
      }
    }
    _process->Send("stop");
    return std::nullopt;
  }

 private:
  // Reads and drops lines until one begins with `prefix`. Fails at the timeout, or at once when
  // the engine's output ends.
  bool WaitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<std::string> line = _lines.PopFor(100ms);
      if (!line) continue;
      if (*line == kt::kEndOfOutput) return false;
      if (line->rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  std::string _enginePath;
  // Declared before _process, so it is destroyed after it; the process's callback writes here.
  kt::LineQueue _lines;
  std::unique_ptr<kt::EngineProcess> _process;
};

}  // namespace

std::unique_ptr<IPositionEvaluator> MakeEngineEvaluator(const std::string& enginePath) {
  return std::make_unique<EngineEvaluator>(enginePath);
}

// [SECTION] The model

const char* MoveClassName(MoveClass c) {
  // These names are also the stored form: FromJson matches against them, so a changed name would
  // no longer be recognised in saved reviews.
  switch (c) {
    case MoveClass::Best:
      return "best";
    case MoveClass::Good:
      return "good";
    case MoveClass::Inaccuracy:
      return "inaccuracy";
    case MoveClass::Mistake:
      return "mistake";
    case MoveClass::Blunder:
      return "blunder";
  }
  return "good";
}

double WinPercent(int cp) {
  // Beyond 1500 centipawns the chance no longer changes, so a mate counts like +1500, about 99.6
  // %. A score of 0 gives 50 and +100 about 59.1.
  const double clamped = std::clamp(cp, -1500, 1500);
  return 50.0 + 50.0 * (2.0 / (1.0 + std::exp(-0.00368208 * clamped)) - 1.0);
}

MoveClass ClassifyMove(double winLoss, bool engineMove) {
  // Tested from the largest loss down: 12 points pass the first test and stop at Mistake.
  if (winLoss >= 15) return MoveClass::Blunder;
  if (winLoss >= 10) return MoveClass::Mistake;
  if (winLoss >= 5) return MoveClass::Inaccuracy;
  if (engineMove || winLoss < 1) return MoveClass::Best;
  return MoveClass::Good;
}

double MoveAccuracy(double winLoss) {
  // A loss of 10 points gives about 63.6. From a loss of about 80 points the formula falls below
  // zero and the clamp holds it at 0.
  return std::clamp(103.1668 * std::exp(-0.04354 * std::max(winLoss, 0.0)) - 3.1669, 0.0, 100.0);
}

void ScoreGame(GameReview& review, const std::string& startFen,
               const std::vector<std::string>& moves) {
  // Emptied first, so that scoring the same review again does not append a second set of moves.
  review.moves.clear();
  std::unique_ptr<cgBoard> board;
  if (auto start = cgBoard::FromFen(startFen)) board = std::move(start.value());
  double sum[2] = {0, 0};
  int count[2] = {0, 0};
  // Each move needs the evaluations before and after it, hence one less than the positions. The
  // test for an empty list keeps the unsigned subtraction from wrapping round.
  const size_t n =
      std::min(moves.size(), review.positions.size() ? review.positions.size() - 1 : 0);
  for (size_t i = 0; i < n; ++i) {
    ReviewedMove reviewed;
    reviewed.played = moves[i];
    // The board knows who moves even when the game starts with black; counting from white is the
    // fallback when the FEN cannot be read.
    const bool white = board ? board->whiteTurnToMove() : i % 2 == 0;
    const PositionEval& before = review.positions[i];
    const PositionEval& after = review.positions[i + 1];
    // Black's chance is the complement of white's. If black moves and the score goes from 0 to
    // +100, black drops from 50 to about 40.9, a loss of 9.1 and so an inaccuracy.
    const double moverBefore = white ? WinPercent(before.cp) : 100 - WinPercent(before.cp);
    const double moverAfter = white ? WinPercent(after.cp) : 100 - WinPercent(after.cp);
    // The second search may rate the mover higher than the first did; that gain counts as no loss.
    reviewed.winLoss = std::max(0.0, moverBefore - moverAfter);
    const bool engineMove = !before.best.empty() && before.best == moves[i];
    reviewed.verdict = ClassifyMove(reviewed.winLoss, engineMove);
    // Relies on MoveClass being declared from best to worst.
    if (reviewed.verdict >= MoveClass::Inaccuracy) reviewed.better = before.best;
    if (board) {
      auto move = cgNotation::ParseCoordinateMove(*board, moves[i]);
      if (move) {
        // SAN depends on the position before the move, so it is written before the board advances.
        reviewed.san = cgNotation::ToSan(*board, **move);
        board->move(*move);
      }
    }
    sum[white ? 0 : 1] += MoveAccuracy(reviewed.winLoss);
    ++count[white ? 0 : 1];
    review.moves.push_back(std::move(reviewed));
  }
  review.whiteAccuracy = count[0] ? sum[0] / count[0] : 0;
  review.blackAccuracy = count[1] ? sum[1] / count[1] : 0;
}

// [SECTION] Stored form

std::string GameReview::ToJson() const {
  nlohmann::ordered_json j;
  j["budgetNodes"] = budgetNodes;
  // Accuracies and losses are stored to one decimal (87.26 becomes 87.3), so a review read back
  // can differ slightly from the one saved.
  j["whiteAccuracy"] = std::round(whiteAccuracy * 10) / 10;
  j["blackAccuracy"] = std::round(blackAccuracy * 10) / 10;
  auto& p = j["positions"] = nlohmann::ordered_json::array();
  for (const PositionEval& e : positions)
    p.push_back({{"cp", e.cp}, {"mate", e.mateIn}, {"best", e.best}});
  auto& m = j["moves"] = nlohmann::ordered_json::array();
  for (const ReviewedMove& r : moves)
    m.push_back({{"played", r.played},
                 {"san", r.san},
                 {"class", MoveClassName(r.verdict)},
                 {"loss", std::round(r.winLoss * 10) / 10},
                 {"better", r.better}});
  return j.dump();
}

cgParseResult<GameReview> GameReview::FromJson(const std::string& text) {
  using Result = cgParseResult<GameReview>;
  // With exceptions switched off here, malformed text yields a discarded value instead of a throw.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Result::Fail("the stored review is not JSON");
  GameReview r;
  try {
    r.budgetNodes = j.value("budgetNodes", 0);
    r.whiteAccuracy = j.value("whiteAccuracy", 0.0);
    r.blackAccuracy = j.value("blackAccuracy", 0.0);
    // A missing "positions" or "moves" array throws and is reported as damage, whereas a missing
    // field inside an entry takes its default.
    for (const auto& e : j.at("positions"))
      r.positions.push_back({e.value("cp", 0), e.value("mate", 0), e.value("best", "")});
    for (const auto& e : j.at("moves")) {
      ReviewedMove m;
      m.played = e.value("played", "");
      m.san = e.value("san", "");
      // An unknown class name matches nothing below and leaves the verdict at Good.
      const std::string c = e.value("class", "good");
      for (MoveClass k : {MoveClass::Best, MoveClass::Good, MoveClass::Inaccuracy,
                          MoveClass::Mistake, MoveClass::Blunder})
        if (c == MoveClassName(k)) m.verdict = k;
      m.winLoss = e.value("loss", 0.0);
      m.better = e.value("better", "");
      r.moves.push_back(std::move(m));
    }
  } catch (const nlohmann::json::exception& e) {
    return Result::Fail(std::string("the stored review is damaged: ") + e.what());
  }
  // There is one position more than there are moves, because the start counts too.
  if (r.positions.size() != r.moves.size() + 1)
    return Result::Fail("the stored review does not match its moves");
  return Result::Ok(std::move(r));
}

// [SECTION] Worker

ReviewAnalysis::ReviewAnalysis(std::unique_ptr<IPositionEvaluator> evaluator, std::string startFen,
                               std::vector<std::string> moves, int budgetNodes)
    : _evaluator(std::move(evaluator)),
      _startFen(std::move(startFen)),
      _moves(std::move(moves)),
      _budgetNodes(std::max(budgetNodes, 1000)) {}

ReviewAnalysis::~ReviewAnalysis() {
  // The worker reads the flag only between positions, so the join may wait for the current
  // evaluation to finish. Destroying a thread that is still joinable would end the program.
  _cancel = true;
  if (_worker.joinable()) _worker.join();
}

std::pair<std::string, std::vector<std::string>> ReviewAnalysis::GameOf(const cgBoard& board) {
  // The replay runs on a copy, so the caller's board stays where it is.
  auto replay = board.duplicate();
  replay->revertToStart();
  std::pair<std::string, std::vector<std::string>> game{replay->GetFullFen(), {}};
  for (const cgMovePtr& m : board.moves) {
    // Each stored move is resolved afresh in the position it was played from. At the first one
    // that does not resolve, the game returned ends with the moves before it.
    cgMovePtr resolved = cgNotation::ResolveMove(*replay, m->from, m->to, m->PromotedType);
    if (!resolved) break;
    game.second.push_back(cgNotation::ToCoordinate(*replay, *resolved));
    replay->move(resolved);
  }
  return game;
}

void ReviewAnalysis::Start() {
  // A second call is ignored; assigning to a thread that is still joinable would terminate the
  // program.
  if (_worker.joinable()) return;
  _worker = std::thread([this] { Run(); });
}

void ReviewAnalysis::Run() {
  GameReview review;
  review.budgetNodes = _budgetNodes;
  std::string error = _evaluator->Start();
  // Checked before any search, so a broken game fails at once and not after many evaluated
  // positions.
  if (error.empty() && !Replay(_startFen, _moves)) error = "the game does not replay";
  std::vector<std::string> prefix;
  // Runs once more than there are moves: two moves give three evaluations, with prefixes of zero,
  // one and two moves.
  for (size_t i = 0; error.empty() && i <= _moves.size(); ++i) {
    if (_cancel) {
      error = "cancelled";
      break;
    }
    std::optional<PositionEval> eval = _evaluator->Evaluate(_startFen, prefix, _budgetNodes);
    if (!eval) {
      error = "the engine gave no evaluation for position " + std::to_string(i);
      break;
    }
    review.positions.push_back(*eval);
    ++_evaluated;
    if (i < _moves.size()) prefix.push_back(_moves[i]);
  }
  if (error.empty()) ScoreGame(review, _startFen, _moves);
  {
    // The review is built locally and published here in one step, together with the error, which
    // is empty on success.
    std::lock_guard lock(_mutex);
    _review = std::move(review);
    _error = error;
  }
  // Raised last, so whoever sees Done() return true finds the outcome already stored.
  _done = true;
}

cgParseResult<GameReview> ReviewAnalysis::Result() const {
  std::lock_guard lock(_mutex);
  if (!_done) return cgParseResult<GameReview>::Fail("the review is still running");
  if (!_error.empty()) return cgParseResult<GameReview>::Fail(_error);
  return cgParseResult<GameReview>::Ok(_review);
}

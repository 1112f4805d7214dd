// The post-game review: the engine at full strength looks at every position of a finished game
// on a worker thread, with its own engine process so the game's engine is never disturbed.
// Each move gets a class from the win chances it gave away, each side an accuracy figure.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rules/cg_board.h"
#include "rules/parse_result.h"

// The engine's verdict on one position, from white's side.
struct PositionEval {
  int cp = 0;        // centipawns, white ahead > 0 (a mate is +-kMateCp)
  int mateIn = 0;    // moves to mate, > 0 white mates, < 0 black mates, 0 none
  std::string best;  // the engine's move here, coordinates; empty at the game's end
  static constexpr int kMateCp = 10000;
};

enum class MoveClass { Best, Good, Inaccuracy, Mistake, Blunder };
const char* MoveClassName(MoveClass c);

struct ReviewedMove {
  std::string played;  // coordinates
  std::string san;
  MoveClass verdict = MoveClass::Good;
  double winLoss = 0;  // percentage points of win chance the mover gave away
  std::string better;  // the engine's move, when the played one was marked
};

struct GameReview {
  // The engine's search budget a position, in nodes.
  int budgetNodes = 0;
  std::vector<PositionEval> positions;  // one per position: start, after move 1, ...
  std::vector<ReviewedMove> moves;
  double whiteAccuracy = 0, blackAccuracy = 0;

  std::string ToJson() const;
  static cgParseResult<GameReview> FromJson(const std::string& text);
};

// [SECTION] The model
// Win chance in percent for white from white's centipawns (logistic, 400 cp ~ 90 %).
double WinPercent(int cp);
// Classes by win chance lost: 5 / 10 / 15 points make an inaccuracy / mistake / blunder; the
// engine's own move, or one losing under 1 point, is best.
MoveClass ClassifyMove(double winLoss, bool engineMove);
// A move's accuracy from the win chance it lost (100 = lost nothing).
double MoveAccuracy(double winLoss);
// Fills moves and accuracies from the evaluations of the positions (one more than moves).
void ScoreGame(GameReview& review, const std::string& startFen,
               const std::vector<std::string>& moves);

// [SECTION] The engine side
// Evaluates single positions. The real one runs the game's engine program in its own process.
class IPositionEvaluator {
 public:
  virtual ~IPositionEvaluator() = default;
  // An error text when no engine can run; empty when ready.
  virtual std::string Start() = 0;
  // Searches `budgetNodes` nodes: a count, not a time, so that the same game reviewed again
  // gets the same verdicts however busy the machine is.
  virtual std::optional<PositionEval> Evaluate(const std::string& startFen,
                                               const std::vector<std::string>& moves,
                                               int budgetNodes) = 0;
};
// The engine program as the game finds it (`enginePath`, VELMORA_ENGINE, else stockfish), one
// thread, full strength.
std::unique_ptr<IPositionEvaluator> MakeEngineEvaluator(const std::string& enginePath = "");

// Runs a review on a worker thread: Progress() while it runs, Cancel() to stop early, Result()
// once Done().
class ReviewAnalysis {
 public:
  // About a sixth of a second a position for the engine on one thread of a desktop.
  static constexpr int kDefaultBudgetNodes = 200000;

  ReviewAnalysis(std::unique_ptr<IPositionEvaluator> evaluator, std::string startFen,
                 std::vector<std::string> moves, int budgetNodes = kDefaultBudgetNodes);
  ~ReviewAnalysis();
  ReviewAnalysis(const ReviewAnalysis&) = delete;
  ReviewAnalysis& operator=(const ReviewAnalysis&) = delete;

  // The game's start and moves from a board (its history).
  static std::pair<std::string, std::vector<std::string>> GameOf(const cgBoard& board);

  void Start();
  void Cancel() { _cancel = true; }
  bool Done() const { return _done; }
  bool Cancelled() const { return _cancel; }
  // Positions evaluated so far and in all.
  int Evaluated() const { return _evaluated; }
  int Total() const { return static_cast<int>(_moves.size()) + 1; }
  float Progress() const { return static_cast<float>(Evaluated()) / static_cast<float>(Total()); }
  // The finished review; an error when the engine failed or the run was cancelled.
  cgParseResult<GameReview> Result() const;

 private:
  void Run();

  std::unique_ptr<IPositionEvaluator> _evaluator;
  std::string _startFen;
  std::vector<std::string> _moves;
  int _budgetNodes;
  std::thread _worker;
  std::atomic<bool> _cancel{false};
  std::atomic<bool> _done{false};
  std::atomic<int> _evaluated{0};
  mutable std::mutex _mutex;
  GameReview _review;
  std::string _error;
};

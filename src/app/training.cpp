/*
 * Turns reviewed games into training positions and judges the player's answers to them. Update,
 * called repeatedly, collects a finished review, stores it and feeds the deck, then starts the
 * pending one when allowed. An answer is judged on a worker thread, which leaves its verdict under
 * the mutex; taking the verdict is what records it in the deck.
 */
#include "app/training.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "rules/cg_notation.h"
#include "session/coach.h"

namespace {

// What a verdict says to the player.
std::string VerdictText(const TrainingPosition& p, const TrainingVerdict& v, int answerCp) {
  if (v.right)
    return v.answer == p.best ? fmt::format("Found: {} is the engine's move.", v.bestSan)
                              : fmt::format("Found: {} is as good as {}.", v.answerSan, v.bestSan);
  // Both scores are from the side of the player who moves: a best of 120 and an answer of -40 lose
  // 160.
  const int lost = p.bestCp - answerCp;
  if (lost >= PositionEval::kMateCp / 2)
    return fmt::format("{} lets the win slip. The better move was {}.", v.answerSan, v.bestSan);
  // 160 rounds to "2 pawns" and 149 gives "a pawn"; since 150 already rounds to 2, "1 pawns"
  // cannot appear. A negative loss shows as 0 centipawns.
  const std::string cost = lost >= 150  ? fmt::format("{} pawns", std::lround(lost / 100.0))
                           : lost >= 100 ? std::string("a pawn")
                                         : fmt::format("{} centipawns", std::max(lost, 0));
  return fmt::format("{} loses about {}. The better move was {}.", v.answerSan, cost, v.bestSan);
}

}  // namespace

Trainer::Trainer(GameLibrary& library, std::unique_ptr<TrainingDeck> deck,
                   std::function<std::unique_ptr<IPositionEvaluator>()> makeEvaluator,
                   std::function<std::int64_t()> now)
    : _library(library),
      _deck(std::move(deck)),
      _makeEvaluator(std::move(makeEvaluator)),
      _now(std::move(now)) {}

// The worker uses this object's members, and destroying a thread that is still joinable ends the
// program, so it is joined here.
Trainer::~Trainer() {
  if (_review) _review->Cancel();
  _review.reset();
  if (_checker.joinable()) _checker.join();
}

void Trainer::Reviewed(std::int64_t gameId, const GameReview& review) {
  if (std::optional<LibraryGame> game = _library.Get(gameId))
    _deck->AddFromReview(*game, review, _now());
}

void Trainer::Update(bool mayReview) {
  // The finished review is cleared before the next block, so a pending game can start in the same
  // call.
  if (_review && _review->Done()) {
    auto result = _review->Result();
    _review.reset();
    if (result) {
      _library.SetAnalysis(_reviewedGame, result->ToJson());
      Reviewed(_reviewedGame, *result);
    } else {
      spdlog::warn("training: the review of game {} was not made: {}", _reviewedGame,
                   result.error());
    }
  }
  if (_pending && mayReview && !_review && _makeEvaluator) {
    const std::int64_t id = *_pending;
    // Cleared before the game is read, so one that is gone or unreadable is dropped and not tried
    // on each update.
    _pending.reset();
    std::optional<LibraryGame> game = _library.Get(id);
    auto read = game ? cgNotation::ReadPgn(game->pgn) : cgParseResult<cgPgnGame>::Fail("gone");
    // A game the player reviewed himself is in the deck already.
    if (game && game->analysis.empty() && read) {
      auto [fen, moves] = ReviewAnalysis::GameOf(*read->board);
      _reviewedGame = id;
      _review = std::make_unique<ReviewAnalysis>(_makeEvaluator(), fen, moves);
      _review->Start();
    }
  }
  if (!_checking && _checker.joinable()) _checker.join();
}

IPositionEvaluator* Trainer::JudgingEngine() {
  if (!_judge && _makeEvaluator) {
    _judge = _makeEvaluator();
    // A text from Start means failure; the engine is dropped, and the next call makes another.
    if (_judge && !_judge->Start().empty()) _judge.reset();
  }
  return _judge.get();
}

TrainingVerdict Trainer::Judge(const TrainingPosition& position, const std::string& move) {
  TrainingVerdict v;
  v.positionId = position.id;
  v.answer = move;
  v.bestSan = position.bestSan;
  auto board = cgBoard::FromFen(position.fen);
  auto parsed = board ? cgNotation::ParseCoordinateMove(*board.value(), move)
                      : cgParseResult<cgMovePtr>::Fail(board.error());
  // A move that does not parse leaves the verdict wrong and without text.
  if (!parsed) return v;
  v.answerSan = cgNotation::ToSan(*board.value(), **parsed);
  const bool whiteMoved = board.value()->whiteTurnToMove();
  int answerCp = -PositionEval::kMateCp;
  std::optional<PositionEval> after;
  // The stored best move keeps its stored score and needs no engine.
  if (move == position.best) {
    answerCp = position.bestCp;
  } else if (IPositionEvaluator* engine = JudgingEngine()) {
    after = engine->Evaluate(position.fen, {move}, ReviewAnalysis::kDefaultBudgetNodes);
    // The evaluation is from White's side: +80 after Black's move is -80 for Black.
    if (after)
      answerCp = whiteMoved ? after->cp : -after->cp;
    else
      _judge.reset();  // a stopped engine is started afresh for the next answer
  }
  v.right = TrainingAnswerFound(position, move, answerCp);
  v.text = VerdictText(position, v, answerCp);
  // The coach needs a fresh evaluation; a plain Loss remark keeps the text with the cost.
  if (!v.right && after) {
    // The coach's sentence for the answer, when one of its detectors explains it.
    PositionEval before;
    before.cp = whiteMoved ? position.bestCp : -position.bestCp;
    before.best = position.best;
    const CoachRemark remark = JudgeMove(*board.value(), move, before, *after);
    if (remark.kind != CoachKind::None && remark.kind != CoachKind::Loss)
      v.text = remark.text + " The better move was " + v.bestSan + ".";
  }
  return v;
}

void Trainer::Finish(const TrainingVerdict& verdict) {
  _deck->Record(verdict.positionId, verdict.right, _now());
}

bool Trainer::Answer(const TrainingPosition& position, const std::string& move) {
  if (_checking) return false;
  auto board = cgBoard::FromFen(position.fen);
  if (!board || !cgNotation::ParseCoordinateMove(*board.value(), move)) return false;
  // Assigning to a thread that is still joinable would end the program.
  if (_checker.joinable()) _checker.join();
  _checking = true;
  _checker = std::thread([this, position, move] {
    TrainingVerdict v = Judge(position, move);
    std::lock_guard lock(_mutex);
    _verdict = std::move(v);
    // Cleared after the verdict is stored, under the same lock, so the end of checking means the
    // verdict is there.
    _checking = false;
  });
  return true;
}

std::optional<TrainingVerdict> Trainer::TakeVerdict() {
  std::optional<TrainingVerdict> v;
  {
    std::lock_guard lock(_mutex);
    // The swap empties the slot, so each verdict is recorded once.
    std::swap(v, _verdict);
  }
  if (v) Finish(*v);
  return v;
}

std::optional<TrainingVerdict> Trainer::AnswerNow(const TrainingPosition& position,
                                                   const std::string& move) {
  if (!Answer(position, move)) return std::nullopt;
  // Blocks until the judging ends; TakeVerdict then records it as usual.
  _checker.join();
  return TakeVerdict();
}

// Training on the player's own mistakes: the finished games' reviews feed the deck (made in the
// background when the player has not opened the engine review himself), and answers are
// judged by the engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "session/game_library.h"
#include "session/review_analysis.h"
#include "session/training_deck.h"

// The verdict on one answer.
struct TrainingVerdict {
  std::int64_t positionId = 0;
  bool right = false;
  std::string answer;     // coordinates
  std::string answerSan;
  std::string bestSan;
  // One sentence for the player: "Found: Bd3 keeps the advantage." or, when wrong, what the
  // answer costs and the better move.
  std::string text;
};

class Trainer {
 public:
  // `makeEvaluator` makes the engine that reviews games and judges answers (null: no engine,
  // nothing is reviewed in the background and only the best move itself counts as found).
  // `now` is the clock the schedule reads (seconds since the epoch).
  Trainer(GameLibrary& library, std::unique_ptr<TrainingDeck> deck,
           std::function<std::unique_ptr<IPositionEvaluator>()> makeEvaluator,
           std::function<std::int64_t()> now);
  ~Trainer();
  Trainer(const Trainer&) = delete;
  Trainer& operator=(const Trainer&) = delete;

  TrainingDeck& Deck() { return *_deck; }
  std::int64_t Now() const { return _now(); }

  // A finished game was stored; its review is made in the background once `mayReview` says the
  // player has left its end screen without opening the review.
  void GameStored(std::int64_t gameId) { _pending = gameId; }
  // A library game's review is done (by the engine review screen or in the background): the
  // player's marked moves join the deck.
  void Reviewed(std::int64_t gameId, const GameReview& review);
  // Per frame: starts the pending background review when allowed, collects a finished one,
  // and a finished answer check.
  void Update(bool mayReview);
  bool Reviewing() const { return _review != nullptr; }

  // Judges an answer to a position on a worker; the verdict comes from TakeVerdict() once
  // ready. A move that is not legal there is refused at once (false).
  bool Answer(const TrainingPosition& position, const std::string& move);
  bool Checking() const { return _checking; }
  std::optional<TrainingVerdict> TakeVerdict();
  // The same, waiting for the engine (script mode).
  std::optional<TrainingVerdict> AnswerNow(const TrainingPosition& position,
                                           const std::string& move);

 private:
  TrainingVerdict Judge(const TrainingPosition& position, const std::string& move);
  // The engine that judges answers, started on the first answer that needs it and kept (only
  // the checker thread uses it); null when none can run.
  IPositionEvaluator* JudgingEngine();
  void Finish(const TrainingVerdict& verdict);

  GameLibrary& _library;
  std::unique_ptr<TrainingDeck> _deck;
  std::function<std::unique_ptr<IPositionEvaluator>()> _makeEvaluator;
  std::function<std::int64_t()> _now;
  std::optional<std::int64_t> _pending;
  std::int64_t _reviewedGame = 0;
  std::unique_ptr<ReviewAnalysis> _review;
  std::unique_ptr<IPositionEvaluator> _judge;
  std::thread _checker;
  std::atomic<bool> _checking{false};
  std::mutex _mutex;
  std::optional<TrainingVerdict> _verdict;
};

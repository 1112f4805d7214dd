// The coach during a game: after each move of the player against the engine (never in a
// tournament), it holds the engine's reply while the engine looks at the move, and when the move
// throws something away it says why, with TAKE BACK, SHOW ME and PLAY ON.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "session/coach.h"
#include "session/review_analysis.h"

class GameSession;
class cgMenuScript;
class Warning;

class GameCoach {
 public:
  // The engine's budget for each of the two positions a move is judged on, in nodes, so that
  // the same move gets the same remark (about 0.1 s on one core).
  static constexpr int kBudgetNodes = 100000;

  struct Parts {
    GameSession* session = nullptr;
    cgMenuScript* menu = nullptr;
    Warning* question = nullptr;
    // The coach is on (the setting, or the player's first game) and may speak in this game.
    std::function<bool()> enabled;
    std::function<std::unique_ptr<IPositionEvaluator>()> makeEvaluator;
  };
  explicit GameCoach(Parts parts);
  ~GameCoach();
  GameCoach(const GameCoach&) = delete;
  GameCoach& operator=(const GameCoach&) = delete;

  // The coach speaks in the game on the board (the setting, or a new player's first game).
  bool Enabled() const { return _parts.enabled && _parts.enabled(); }
  // Asked before each engine turn: true while the player's last move is being looked at.
  bool HoldsEngineTurn();
  // Per frame: a finished look either lets the engine answer or opens the remark.
  void Update();
  bool Judging() const { return _worker.joinable(); }
  // A remark is up and the engine waits for the player's answer.
  bool Speaking() const { return _speaking; }
  // The last remark made in this run (kind None: none yet, or the last move was fine).
  const CoachRemark& LastRemark() const { return _last; }

  // The answers of the remark's popup.
  void TakeBack();
  void ShowMe();
  void PlayOn();

 private:
  void Speak();

  Parts _parts;
  bool _speaking = false;
  std::unique_ptr<IPositionEvaluator> _engine;
  bool _engineReady = false;
  // The moves of the game (as played) the coach looked at last, and what it found.
  std::string _judged;
  std::string _judging;
  std::thread _worker;
  std::atomic<bool> _done{false};
  CoachRemark _found;
  CoachRemark _last;
};

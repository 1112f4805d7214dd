/*
 * Looks at the player's last move on a worker thread while the engine's reply is held.
 * HoldsEngineTurn starts the look and Update, on a later frame, joins the thread and either lets
 * the engine move or opens the remark. The played moves, as one string, tell whether a result
 * still belongs to the board.
 */
#include "app/game_coach.h"

#include <spdlog/spdlog.h>

#include "app/cg_menu_script.h"
#include "app/ui/warning.h"
#include "rules/cg_notation.h"
#include "session/game_session.h"

GameCoach::GameCoach(Parts parts) : _parts(std::move(parts)) {}

GameCoach::~GameCoach() {
  // Destroying a joinable std::thread ends the program, and the worker uses this object's members,
  // so a running look is waited for.
  if (_worker.joinable()) _worker.join();
}

bool GameCoach::HoldsEngineTurn() {
  GameSession& session = *_parts.session;
  if (!session.EnginesTurn()) return false;
  if (!Enabled() || !_parts.makeEvaluator) return false;
  const std::string moves = session.PlayedMoves();
  // A judged line passes, so the engine's turn is not held twice for one move; replaying a
  // taken-back move gets no second look.
  if (moves.empty() || moves == _judged) return false;
  // Only one look runs at a time: if the game has changed meanwhile, the new position is not held.
  if (_worker.joinable()) return moves == _judging;
  std::unique_ptr<cgBoard> game = session.PlayedBoard();
  if (!game || game->moves.empty()) return false;
  auto [startFen, line] = ReviewAnalysis::GameOf(*game);
  std::unique_ptr<cgBoard> before = game->duplicate();
  before->revert();
  _judging = moves;
  _done = false;
  _worker = std::thread([this, startFen = startFen, line = line,
                         before = std::shared_ptr<cgBoard>(std::move(before))] {
    CoachRemark remark;
    if (!_engine) _engine = _parts.makeEvaluator();
    if (_engine && !_engineReady) {
      const std::string problem = _engine->Start();
      _engineReady = problem.empty();
      if (!_engineReady) spdlog::warn("coach: no engine to judge moves: {}", problem);
    }
    if (_engineReady) {
      // After three moves, the first evaluation covers two and the second all three.
      std::vector<std::string> movesBefore(line.begin(), line.end() - 1);
      std::optional<PositionEval> evalBefore = _engine->Evaluate(startFen, movesBefore, kBudgetNodes);
      std::optional<PositionEval> evalAfter = _engine->Evaluate(startFen, line, kBudgetNodes);
      if (evalBefore && evalAfter) remark = JudgeMove(*before, line.back(), *evalBefore, *evalAfter);
    }
    _found = std::move(remark);
    // Set last, so that Update's join does not wait for an evaluation.
    _done = true;
  });
  return true;
}

void GameCoach::Update() {
  if (!_worker.joinable() || !_done) return;
  _worker.join();
  _judged = _judging;
  _last = _found;
  GameSession& session = *_parts.session;
  // The game may have moved on while the engine looked (a take-back, a new game).
  const bool current = session.PlayedMoves() == _judged && !session.Over();
  if (!current) return;
  if (_last.kind == CoachKind::None) {
    session.LetEngineMove();
    return;
  }
  spdlog::info("coach: {} ({})", _last.text, CoachKindName(_last.kind));
  Speak();
}

void GameCoach::Speak() {
  _speaking = true;
  if (!_parts.question) {
    PlayOn();
    return;
  }
  Warning& question = *_parts.question;
  question.SetData("Coach", _last.text, Answer([this] { TakeBack(); }, "TAKE BACK"),
                   Answer([this] { ShowMe(); }, "SHOW ME"),
                   Answer([this] { PlayOn(); }, "PLAY ON"));
  // Closing the popup plays on, as the engine must not wait for ever.
  question.ClearBackListener();
  question.AddListenerToBack([this] { PlayOn(); });
  question.Fire();
}

void GameCoach::TakeBack() {
  _speaking = false;
  cgMenuScript& menu = *_parts.menu;
  menu._canRevert = true;
  menu.RevertLastMove();
}

void GameCoach::ShowMe() {
  const std::string better = _last.better;
  // The move comes off first, since the suggestion replaces it.
  TakeBack();
  if (!better.empty()) _parts.session->Suggest(better);
}

void GameCoach::PlayOn() {
  _speaking = false;
  _parts.session->LetEngineMove();
}

// Engine turns, hints and the automatic move of the game session controller.
#include <spdlog/spdlog.h>

#include "opponents/opponent_data.h"
#include "platform/chess_extensions.h"
#include "platform/log.h"
#include "platform/player_notices.h"
#include "rules/cg_notation.h"
#include "session/cg_chess_board_script.h"
#include "session/played_game.h"
#include "session/player_toggles.h"
#include "session/thinking_time.h"
#include "session/uci_provider.h"

namespace {
// An engine that answers with moves that are not legal here is asked this many times more.
constexpr int kEngineRetries = 2;

}  // namespace

void cgChessBoardScript::TryMoveEngine() {
  if (_engineMoveTimers.ActiveCount() > 0) return;
  const bool engineTurn = _mode == BoardMode::EngineVsEngine ||
                          (_mode == BoardMode::EngineVsPlayer && _whiteTurnToMove) ||
                          (_mode == BoardMode::PlayerVsEngine && !_whiteTurnToMove);
  if (engineTurn && _aIMode == AIMode::Engine && !_isGameOver && !_startGameOver) MakeUciMove();
}

void cgChessBoardScript::MakeUciMove() {
  spdlog::debug("MakeUciMove");
  if (!_services.engine) return;
  if (_services.turnHold->HoldsEngineTurn()) return;
  _awaitingReply = true;
  _services.engine->FindNextMoveFromFen(BuildUciString() + " ");
}

void cgChessBoardScript::MakeEngineMove() {
  if (_aIMode == AIMode::Engine && !_isGameOver) MakeUciMove();
}

void cgChessBoardScript::OnBestMoveCalculated() {
  MakeEngineMove();
}

std::string cgChessBoardScript::BuildUciString() {
  // The engine gets the game as it is played on the screen (white first from the start
  // position, so its opening book applies) from its start with every move since, so it knows
  // repetitions and the move clocks. Its reply is mapped back in EngineReplyMove.
  const std::string line = PlayedGame::Of(*this).EngineLine(*_abstractBoard);
  spdlog::debug("engine position: {}", line);
  spdlog::debug("{}", CurrentGame());
  return line;
}

std::string cgChessBoardScript::EngineReplyMove(const std::string& reply) const {
  return PlayedGame::Of(*this).Move(reply);
}

void cgChessBoardScript::OnBestMoveCalculated(const Uci::Move& obj) {
  // The engine library answers the latest request only (a search overtaken by a new request
  // gives no answer), so any reply ends the wait; one about an older position is caught by
  // the legality check or by the turn.
  _awaitingReply = false;
  // A reply that arrives after the game ended (a resignation while the engine thought) is no
  // move of this game.
  if (_isGameOver || _startGameOver) return;
  const ISessionUi& ui = *_services.ui;
  if (ui.CurrentPopup() == SessionPopup::KnockOutTree ||
      ui.CurrentPopup() == SessionPopup::SwissTable || ui.TutorialShowing()) {
    _replyHeldBack = !_isHint;
    return;
  }
  if (_isHint) {
    _isHint = false;
    cgNotation notation(*_abstractBoard);
    cgMovePtr suggestion =
        notation.MoveToCgMove(EngineReplyMove(obj.whiteBestMove), NotationType::Coordinate);
    if (suggestion) _suggestMove(*suggestion);
    if (_hintCallback) {
      auto callback = std::move(_hintCallback);
      _hintCallback = nullptr;
      callback();
    }
    _services.menu->RestoreEngineOptions();
    return;
  }
  if (_whiteTurnToMove && _mode != BoardMode::EngineVsEngine &&
      _mode != BoardMode::EngineVsPlayer) {
    spdlog::warn("engine reply while the player is to move; ignored");
    return;
  }
  if (_fastMoveDebug) {
    _fastMoveDebug = false;
    _services.menu->RestoreEngineOptions();
    cgMovePtr record = LegalEngineMove(EngineReplyMove(obj.whiteBestMove));
    if (!record) {
      AskEngineAgainOrGiveUp(obj.whiteBestMove);
      return;
    }
    MakeMove(record, true, false, false, false);
    if (!_isGameOver && !_startGameOver && _aIMode == AIMode::Engine) TryMoveEngine();
    return;
  }
  if (PromotionOpen() || MenuFlags().ActiveMenu) {
    _replyHeldBack = true;
    return;
  }
  StartEngineDelay(EngineReplyMove(obj.whiteBestMove), obj.fromBook);
}

bool cgChessBoardScript::EngineReplyHeldBack() const {
  const ISessionUi& ui = *_services.ui;
  if (ui.CurrentPopup() == SessionPopup::KnockOutTree ||
      ui.CurrentPopup() == SessionPopup::SwissTable || ui.TutorialShowing())
    return true;
  return PromotionOpen() || MenuFlags().ActiveMenu;
}

void cgChessBoardScript::AskAgainAfterHeldBackReply() {
  if (!_replyHeldBack || EngineReplyHeldBack()) return;
  _replyHeldBack = false;
  // A request already out (the menu's continue, the promotion choice) needs no second one.
  if (!_awaitingReply) TryMoveEngine();
}

void cgChessBoardScript::OnNoMoveCalculated() {
  if (!_awaitingReply) return;
  _awaitingReply = false;
  if (_isGameOver || _startGameOver) return;
  if (_isHint) {
    // No suggestion: the player's controls come back as after a hint.
    _isHint = false;
    if (_hintCallback) {
      auto callback = std::move(_hintCallback);
      _hintCallback = nullptr;
      callback();
    }
    _services.menu->RestoreEngineOptions();
    spdlog::error("engine: no move to suggest");
    return;
  }
  if (_fastMoveDebug) {
    _fastMoveDebug = false;
    _services.menu->RestoreEngineOptions();
  }
  // The position may have changed meanwhile (a take-back): then there is nothing to ask.
  const bool engineTurn = _mode == BoardMode::EngineVsEngine ||
                          (_mode == BoardMode::EngineVsPlayer && _whiteTurnToMove) ||
                          (_mode == BoardMode::PlayerVsEngine && !_whiteTurnToMove);
  if (!engineTurn) return;
  AskEngineAgainOrGiveUp("0000");
}

void cgChessBoardScript::StartEngineDelay(const std::string& bestMove, bool fromBook) {
  std::uniform_real_distribution<float> pick(_moveTimeMin, std::max(_moveTimeMin, _moveTimeMax));
  float delay = pick(_random);
  if (toggles::NaturalThinkingTimeOn(_platform.Prefs())) {
    auto reply = cgNotation::ParseCoordinateMove(*_abstractBoard, bestMove);
    if (reply)
      delay = NaturalThinkingDelay(
          ReadThinkingFactors(*_abstractBoard, **reply, fromBook), _moveTimeMin, _moveTimeMax,
          _random, _services.engine ? _services.engine->SkillLevel() : kStrongestThinkingLevel);
  }
  if (delay > 4.5f) _effects.thinking.Play();
  ResetThreadMove();
  _engineMoveTimers.Add(_loop.After(delay, [this, bestMove] { PlayEngineReply(bestMove); }));
}

cgMovePtr cgChessBoardScript::LegalEngineMove(const std::string& text) {
  auto parsed = cgNotation::ParseCoordinateMove(*_abstractBoard, text);
  if (!parsed) {
    spdlog::warn("engine move {} refused: {}", CutForLog(text), parsed.error());
    return nullptr;
  }
  cgMovePtr record = *parsed;
  const bool moverWhite = _abstractBoard->whiteTurnToMove();
  if (record->PromotedType != 0) {
    const int kind = KindOf(record->PromotedType);
    const bool letterGiven = text.size() >= 5;
    if (_promotionTypeOverridden || !letterGiven) {
      // The rules core promotes to the engine's piece (queen unless changed in debug mode).
      record->PromotedType = 0;
      record->queened = false;
    } else {
      record->PromotedType = moverWhite ? kind : -kind;
    }
  }
  return record;
}

void cgChessBoardScript::AskEngineAgainOrGiveUp(const std::string& why) {
  if (_illegalReplies < kEngineRetries) {
    ++_illegalReplies;
    spdlog::warn("engine reply \"{}\" is not a legal move here; asking again ({} of {})",
                 CutForLog(why), _illegalReplies, kEngineRetries);
    MakeUciMove();
    return;
  }
  _illegalReplies = 0;
  _effects.thinking.Stop();
  ResetThreadMove();
  std::string reason = _services.engine ? _services.engine->FailureReason() : std::string();
  if (reason.empty())
    reason = why == "0000" ? "The engine gave no move."
                           : "The engine answered \"" + CutForLog(why) +
                                 "\", which is not a legal move here.";
  spdlog::error("engine gave no legal move: {}", reason);
  // The question stays until the player answers it; trying again asks once more, so a
  // failure that lasts brings the question straight back.
  _services.ui->ShowEngineFailure(reason, [this] {
    if (_isGameOver || _startGameOver) return;
    _illegalReplies = kEngineRetries;
    TryMoveEngine();
  });
}

void cgChessBoardScript::PlayEngineReply(const std::string& bestMove) {
  if (_isGameOver || _startGameOver) return;
  RevertStartColorSquares(false);
  cgMovePtr record = LegalEngineMove(bestMove);
  if (!record) {
    ResetThreadMove();
    AskEngineAgainOrGiveUp(bestMove);
    return;
  }
  _illegalReplies = 0;
  const int promotedType = record->PromotedType;
  MakeMove(record, true, false, false, false);
  // An explicit promotion letter is applied by the rules core to the abstract board; the scene
  // piece takes the same look here.
  if (promotedType != 0 && record->queened && _chessPiece && _chessPiece->Code() != promotedType)
    ApplyPromotedLook(_chessPiece, promotedType);
  if (_mode == BoardMode::PlayerVsEngine) _whiteTurnToMove = _abstractBoard->whiteTurnToMove();
  _effects.thinking.Stop();
  _engineMoveTimers = platform::CompositeDisposable();
}

void cgChessBoardScript::Hint(std::function<void()> callback) {
  if (_services.engine)
    _services.engine->SetEngineOptions(24, true, AiPersonality::Active, AiBook::Aggressive);
  _hintCallback = std::move(callback);
  _isHint = true;
  _lastSuggestion.reset();
  if (_aIMode == AIMode::Engine && !_isGameOver && !_startGameOver) MakeUciMove();
}

void cgChessBoardScript::_suggestMove(const cgSimpleMove& move) {
  spdlog::debug("suggestion shown");
  RevertStartColorSquares(_suggestionColor);
  if (move.from < kBoardSquares) SetSquareColor(move.from, _suggestionColor);
  if (move.to < kBoardSquares) SetSquareColor(move.to, _suggestionColor);
  _lastSuggestion = std::make_pair(move.from, move.to);
}

void cgChessBoardScript::AutoMove() {
  if (!_whiteTurnToMove && _mode != BoardMode::PlayerVsPlayer && _mode != BoardMode::EngineVsPlayer)
    return;
  _fastMoveDebug = true;
  _moveTimeMin = 0;
  _moveTimeMax = 0.5f;
  if (_services.engine)
    _services.engine->SetEngineOptions(24, true, AiPersonality::Active, AiBook::Aggressive);
  if (_aIMode == AIMode::Engine && !_isGameOver) MakeUciMove();
}

void cgChessBoardScript::LetMoveAfterBrackets() {
  TryMoveEngine();
  if (!MenuFlags().IsPaused && !MenuFlags().ActiveMenu) _services.ui->ShowNextRoundBanner();
}

void cgChessBoardScript::SetSquareColor(uint8_t index, const platform::Vec4& color) {
  if (cgSquareScript* square = _getSquareOnName(_abstractBoard->SquareNames[index]))
    square->changeColor(color);
}

#include "app/cg_menu_script.h"

#include <spdlog/spdlog.h>

#include "app/session_adapters.h"
#include "platform/chess_extensions.h"
#include "platform/chess_utils_prefs.h"
#include "platform/prefs.h"
#include "session/cg_chess_board_script.h"
#include "session/review_board_view.h"
#include "session/saver_board.h"
#include "session/uci_provider.h"

cgMenuScript::cgMenuScript(cgChessBoardScript& board, SessionUi& ui, platform::FrameLoop& loop,
                           UciProvider* engineProvider, ReviewBoardView* reviewBoard)
    : _board(board), _ui(ui), _loop(loop), _engine(engineProvider), _reviewBoard(reviewBoard) {}

void cgMenuScript::Init() {
  OpenMainPanel();
}

void cgMenuScript::SetActiveOpponent(const OpponentData& opponent) {
  activeOpponent = opponent;
  RestoreEngineOptions();
}

void cgMenuScript::RestoreEngineOptions() {
  if (_engine)
    _engine->SetEngineOptions(activeOpponent.Level, true, activeOpponent.Personality,
                              activeOpponent.Book);
}

void cgMenuScript::OpenMainPanel() {
  _board.ResetThreadMove();
  flags.IsCustomization = false;
  flags.ActiveMenu = true;
  flags.IsPaused = false;
  SetStateBackground(true);
  if (_board.WinOneGame) {
    if (tryShowRatePrompt) tryShowRatePrompt(true);
    _board.WinOneGame = false;
  }
  _ui.ShowPopup(SessionPopup::None);
  _ui.ShowScreen(SessionScreen::Menu);
  _board.Pause();
  flags.IsPreCustomization = false;
}

void cgMenuScript::OpenNewGamePanel() {
  SetStateBackground(true);
}

void cgMenuScript::Play(bool continueGame) {
  _board.ThinkingEffect.Stop();
  flags.ActiveMenu = false;
  flags.IsPreCustomization = false;
  if (continueGame) {
    // The stored game is replayed on pieces standing in the initial position.
    if (_board.movesMade != 0)
      _board.Init(false, std::make_shared<cgBoard>(), BoardMode::Undefined, PieceColor::White,
                  false, false);
    SaverBoard::LoadBoard(_board, false);
    SetStateBackground(false);
  } else {
    spdlog::info("DELETED BOARD KEY");
    Prefs().DeleteKey(SaverBoard::Board);
    ResetBoard(false, true);
    // ResetBoard stores the game it replaces; a new game must not leave that one behind to be
    // continued after a crash.
    Prefs().DeleteKey(SaverBoard::Board);
  }
  if (!activeOpponent.Played) activeOpponent.Played = true;
  _board.TwistColorTo(
      _board.FirstMoveGame() == PieceColor::None ? PieceColor::White : _board.FirstMoveGame(),
      true);
  _ui.ShowScreen(SessionScreen::Gameplay);
  _board.Unpause();
}

void cgMenuScript::ResetBoard(bool changeColor, bool init) {
  _board.ResetThreadMove();
  SaverBoard::SaveBoard(_board, false);
  auto fresh = std::make_shared<cgBoard>();
  if (_reviewBoard) _reviewBoard->ResetMoves();
  _board.Unpause();
  SetStateBackground(false);
  if (init)
    _board.Init(false, fresh, currentBoardMode, _board.FirstMoveGame(),
                ChessUtils::GetBool("Tutorial", false), changeColor);
  _board.RevertStartColorSquares(false);
  _board.ThinkingEffect.Stop();
}

void cgMenuScript::ResetTournamentBoard(bool hasTournamentKey) {
  _board.ResetThreadMove();
  auto fresh = std::make_shared<cgBoard>();
  _board.Unpause();
  _board.Init(hasTournamentKey, fresh, currentBoardMode, _board.FirstMoveTournament(),
              ChessUtils::GetBool("TutorialTournament", false), false);
  _board.RevertStartColorSquares(false);
  _board.ThinkingEffect.Stop();
  _board.ResetThreadMove();
}

void cgMenuScript::SetWhiteColorPlayer(bool toTournament, bool changeColor, bool ignoreFirstOpen) {
  if (firstOpen && !ignoreFirstOpen) {
    firstOpen = false;
    return;
  }
  currentBoardMode = BoardMode::PlayerVsEngine;
  if (toTournament)
    _board.SetFirstMoveTournament(PieceColor::White);
  else
    _board.SetFirstMoveGame(PieceColor::White);
  if (changeColor) {
    _board.TwistColorTo(PieceColor::White, true);
    _board.SetPieceColor_(PieceColor::White);
  }
}

void cgMenuScript::SetBlackColorPlayer(bool toTournament, bool changeColor) {
  currentBoardMode = BoardMode::PlayerVsEngine;
  if (toTournament)
    _board.SetFirstMoveTournament(PieceColor::Black);
  else
    _board.SetFirstMoveGame(PieceColor::Black);
  if (changeColor) {
    _board.TwistColorTo(PieceColor::Black, true);
    _board.SetPieceColor_(PieceColor::Black);
  }
}

void cgMenuScript::SetBlackAndWhiteColorPlayer() {
  currentBoardMode = BoardMode::PlayerVsPlayer;
  _board.SetFirstMoveGame(PieceColor::Black);
  _board.TwistColorTo(PieceColor::Black, true);
}

void cgMenuScript::SetWhiteAndBlackColorPlayer() {
  currentBoardMode = BoardMode::PlayerVsPlayer;
  _board.SetFirstMoveGame(PieceColor::White);
  _board.TwistColorTo(PieceColor::White, true);
}

void cgMenuScript::RevertLastMove() {
  if (!_canRevert) return;
  _canRevert = false;
  const int count = _board.whiteTurnToMove ? 2 : 1;
  for (int i = 0; i < count; ++i) LogicRevertMove();
  _loop.After(0.5, [this] { _canRevert = true; });
}

void cgMenuScript::LogicRevertMove() {
  bool locked = false;
  if (_ui.UndoInteractable()) {
    _ui.SetUndoInteractable(false);
    locked = true;
  }
  cgMovePtr record = _board.AbstractBoard().revert();
  if (record) {
    spdlog::info("from {} to {}", record->from, record->to);
    std::swap(record->from, record->to);
    if (auto* castling = const_cast<cgCastlingMove*>(record->AsCastling()))
      std::swap(castling->secondFrom, castling->secondTo);
    _board.UndoMove(record, false, false);
  }
  if (locked) _loop.After(0.3, [this] { _ui.SetUndoInteractable(true); });
}

void cgMenuScript::Pause() {
  flags.ActiveMenu = true;
  _board.Pause();
  _ui.ShowScreen(SessionScreen::Pause);
  flags.IsPaused = true;
  SetStateBackground(true);
  _board.ResetThreadMove();
}

void cgMenuScript::Continue() {
  flags.ActiveMenu = false;
  flags.IsPaused = false;
  _board.Unpause();
  _ui.ShowScreen(SessionScreen::Gameplay);
  SetStateBackground(false);
  _board.TryMoveEngine();
}

void cgMenuScript::Resign() {
  flags.IsPaused = false;
  flags.ActiveMenu = false;
  _board.Loose();
}

void cgMenuScript::SuggestMove(std::function<void()> onShown) {
  if (!_board.whiteTurnToMove) return;
  // Nothing is started when the player may not move now, so nothing is left paused.
  if (!_board.playerCanMove() || !HintButtonInteractable) return;
  _board.ThinkingEffectPlayer.Play();
  _board.Pause();
  _board.Unselect();
  _canRevert = false;
  spdlog::info("{}", ChessExtensions::Color("Suggest", LogColor::Red()));
  HintButtonInteractable = false;
  _board.Hint([this, onShown] {
    _canRevert = true;
    HintButtonInteractable = true;
    _board.Unpause();
    _board.ThinkingEffectPlayer.Stop();
    if (onShown) onShown();
  });
}

void cgMenuScript::RestartGame(bool changeColor) {
  ResetBoard(changeColor, true);
  Continue();
}

void cgMenuScript::EnableGameOverScreen() {
  SetStateBackground(false);
  _ui.ShowScreen(SessionScreen::GameOver);
}

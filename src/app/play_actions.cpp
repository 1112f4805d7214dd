/*
 * Runs a single game by calling the root's menu, board and session, and keeps almost no state of
 * its own. Starting and continuing both open the main panel, call Play and then dismiss the
 * tutorial, which is the step that lets the engine move. The commands during a game first test
 * whether it is finished, and some also test the player's toggles. MenuFlow and MenuLink pass
 * interface calls on to the same menu.
 */
#include "app/play_actions.h"
#include "app/ui/screens/gameplay_view.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/game_root.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"
#include "session/player_toggles.h"
#include "session/saver_board.h"

namespace play {

// Works on a copy of the current opponent, so fields other than the level and name carry over. A
// level of 30 is clamped to 25 and named "Level 25".
void SetEngineLevel(GameRoot& root, int level) {
  cgMenuScript& menu = root.Menu();
  OpponentData opponent = menu.activeOpponent;
  opponent.Level = std::clamp(level, kMinLevel, kMaxLevel);
  opponent.Name = fmt::format("Level {}", opponent.Level);
  menu.SetActiveOpponent(opponent);
}

void StartGame(GameRoot& root, const NewGameChoice& choice) {
  cgMenuScript& menu = root.Menu();
  const bool black = choice.colour == PieceColor::Black;
  menu.OpenMainPanel();
  // Tests whether a level was given, not its value, so level 0 counts as a choice.
  if (choice.level) SetEngineLevel(root, *choice.level);
  if (choice.playerVsPlayer) {
    if (black)
      menu.SetBlackAndWhiteColorPlayer();
    else
      menu.SetWhiteAndBlackColorPlayer();
  } else if (black) {
    menu.SetBlackColorPlayer(false, false);
  } else {
    menu.SetWhiteColorPlayer(false, false, true);
  }
  // False starts afresh, where ContinueGame passes true. The colour and level have to be set by
  // now.
  menu.Play(false);
  DismissTutorial(root);
}

// Exactly one of the two branches runs, so the engine is prompted once, either by the closing
// tutorial or directly. A gameplay screen that is not found counts as no tutorial.
void DismissTutorial(GameRoot& root) {
  auto* gameplay = root.Router().ScreenAs<ui::GameplayView>(UIViewState::Gameplay);
  if (gameplay && gameplay->IsShowingTutorial())
    gameplay->CloseTutorial();  // as the player's "GOT IT" does: the engine may then move
  else
    root.Board().TryMoveEngine();
}

bool HasStoredGame(GameRoot& root) {
  return root.Platform().Prefs().HasKey(SaverBoard::Board);
}

bool ContinueGame(GameRoot& root) {
  // Checked before the main panel opens, so a refusal leaves the screen as it was.
  if (!HasStoredGame(root)) return false;
  root.Menu().OpenMainPanel();
  root.Menu().Play(true);
  DismissTutorial(root);
  return true;
}

void OpenMainMenu(GameRoot& root) {
  root.Menu().OpenMainPanel();
}

bool LeaveFinishedGame(GameRoot& root) {
  // Before the end screen is up, a fresh board would be stored over the finished game as if it
  // were one to continue; the end screen's own button clears it first.
  if (!root.Board().IsGameOver()) return false;
  root.GameOver().MainMenu();
  return true;
}

// Wider than the test in LeaveFinishedGame: it is already true while the end effects play, before
// the end screen is up.
bool GameFinished(GameRoot& root) {
  return root.Board().IsGameOver() || root.Board().GameOverStarted();
}

bool PlayerMayAskHint(GameRoot& root) {
  cgChessBoardScript& board = root.Board();
  return board.WhiteTurnToMove() && board.playerCanMove() && !board.IsGameOver();
}

// The extra GameOverStarted test covers the end effects, when IsGameOver is still false and
// PlayerMayAskHint alone could say yes.
bool HintAvailable(GameRoot& root) {
  return PlayerMayAskHint(root) && !root.Board().GameOverStarted() &&
         root.Menu().HintButtonInteractable && !root.Board().IsPaused();
}

void AskHint(GameRoot& root, std::function<void()> onShown) {
  root.Menu().SuggestMove(std::move(onShown));
}

// Asks more than TakeBack does, which repeats just the finished-game and toggle tests. Use this
// one to decide whether to offer the command.
bool TakeBackAvailable(GameRoot& root) {
  const SessionUi& ui = root.Ui();
  return !GameFinished(root) && root.Board().MovesMade() > 0 && root.Menu()._canRevert &&
         ui.UndoInteractable() && ui.buttonsInteractable && !root.Board().IsPaused() &&
         toggles::TakeBacksAllowed(root.Platform().Prefs());
}

// True means the request went to the menu; the menu's own outcome is not reported back.
bool TakeBack(GameRoot& root) {
  if (GameFinished(root) || !toggles::TakeBacksAllowed(root.Platform().Prefs())) return false;
  root.Menu().RevertLastMove();
  return true;
}

bool Resign(GameRoot& root) {
  if (GameFinished(root)) return false;
  // Resigning goes through the pause screen's confirmation, so the game is paused first.
  root.Menu().Pause();
  root.Menu().Resign();
  return true;
}

bool Promote(GameRoot& root, char piece) {
  return static_cast<bool>(root.Session().Promote(piece));
}

GameResult CurrentResult(GameRoot& root) {
  const PlayedResult played = root.Session().View().result;
  return {played.outcome, played.reason, played.score};
}

std::string GamePgn(GameRoot& root) {
  GameSession& session = root.Session();
  std::unique_ptr<cgBoard> game = session.PlayedBoard();
  // A game that does not replay gives an empty string.
  if (!game) return {};
  cgNotation notation(*game);
  cgPgnTags tags;
  const GameView view = session.View();
  const bool playerWhite = view.bottom == PieceColor::White;
  // With the player at the bottom as Black, White is "Engine" and Black is "Player". On one device
  // both are "Player".
  tags.White = view.twoPlayers || playerWhite ? "Player" : "Engine";
  tags.Black = view.twoPlayers || !playerWhite ? "Player" : "Engine";
  // An unfinished game has an empty score, and the tag then keeps its default.
  if (!view.score.empty()) tags.Result = view.score;
  return notation.WritePgn(tags);
}

const char* OutcomeWord(const std::optional<GameOutcome>& outcome) {
  if (!outcome) return "none";
  switch (*outcome) {
    case GameOutcome::Win:
      return "win";
    case GameOutcome::Lose:
      return "loss";
    case GameOutcome::Draw:
      return "draw";
  }
  return "none";
}

void MenuFlow::Pause() {
  _root.Menu().Pause();
}

void MenuFlow::Resume() {
  _root.Menu().Continue();
}

bool MenuFlow::PlayFromPosition(const std::string& fen) {
  return _root.Menu().PlayFromPosition(fen);
}

// The menu is looked up at the time of the call, because this link is built before the menu
// exists. None of these methods may be called until the root has its menu.
void MenuLink::SetWhiteColorPlayer(bool toTournament, bool changeColor, bool ignoreFirstOpen) {
  _root.Menu().SetWhiteColorPlayer(toTournament, changeColor, ignoreFirstOpen);
}

void MenuLink::SetBlackColorPlayer(bool toTournament, bool changeColor) {
  _root.Menu().SetBlackColorPlayer(toTournament, changeColor);
}

void MenuLink::RevertLastMove() {
  _root.Menu().RevertLastMove();
}

void MenuLink::RestartGame(bool changeColor) {
  _root.Menu().RestartGame(changeColor);
}

void MenuLink::ResetBoard(bool changeColor, bool init) {
  _root.Menu().ResetBoard(changeColor, init);
}

void MenuLink::ResetTournamentBoard(bool hasTournamentKey) {
  _root.Menu().ResetTournamentBoard(hasTournamentKey);
}

void MenuLink::OpenMainPanel() {
  _root.Menu().OpenMainPanel();
}

void MenuLink::SetStateBackground(bool state) {
  _root.Menu().SetStateBackground(state);
}

void MenuLink::SetAlreadyPlayed(bool played) {
  _root.Menu().SetAlreadyPlayed(played);
}

void MenuLink::RestoreEngineOptions() {
  _root.Menu().RestoreEngineOptions();
}

const MenuState& MenuLink::Flags() const {
  return _root.Menu().Flags();
}

}  // namespace play

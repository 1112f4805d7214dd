// The steps a player takes through the menu controller to start, continue, play and end a
// single game. The script runner and the play panel both go through these, so a scripted game
// and a game started by a button press are the same game.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "rules/piece_types.h"
#include "session/game_session.h"
#include "session/session_hooks.h"

class GameRoot;

namespace play {

// The engine levels a player may choose.
constexpr int kMinLevel = 0;
constexpr int kMaxLevel = 25;

struct NewGameChoice {
  // The player's colour (in a game on one device: the side that moves at the bottom first).
  PieceColor colour = PieceColor::White;
  // The engine's level; empty keeps the current opponent.
  std::optional<int> level;
  bool playerVsPlayer = false;
};

// Makes the single-game opponent an engine of `level` (clamped to the levels offered).
void SetEngineLevel(GameRoot& root, int level);
// Starts a new game from the main menu; a stored game is dropped. The engine moves at once when
// it has the first move.
void StartGame(GameRoot& root, const NewGameChoice& choice);
// Closes the first game's tutorial as the player's button does (the engine may then move),
// or lets the engine move when no tutorial is up.
void DismissTutorial(GameRoot& root);

// A game is stored that ContinueGame can bring back.
bool HasStoredGame(GameRoot& root);
// Brings back the stored game from the main menu; false (and nothing changes) without one.
bool ContinueGame(GameRoot& root);
// Leaves a game that is still running for the main menu; the game stays stored to be continued.
void OpenMainMenu(GameRoot& root);
// From a finished game's end screen to the main menu, with a fresh board. False while the end
// effects still play (the end screen is not up yet) or when no game has ended.
bool LeaveFinishedGame(GameRoot& root);

// The game has ended or its end is playing out.
bool GameFinished(GameRoot& root);
// It is the player's turn in a running game, so a suggestion may be asked for.
bool PlayerMayAskHint(GameRoot& root);
// As PlayerMayAskHint, and the hint button is not still busy with the last suggestion.
bool HintAvailable(GameRoot& root);
// Asks the engine for a suggestion; `onShown` runs once it is on the board.
void AskHint(GameRoot& root, std::function<void()> onShown = {});

// Take-back is allowed now: a running game with moves, and the menu's take-back lock open.
bool TakeBackAvailable(GameRoot& root);
// Takes back the player's last move (and the engine's reply); false when the game is over.
bool TakeBack(GameRoot& root);
// Resigns through the pause screen's confirmation; false when the game is over already.
bool Resign(GameRoot& root);

// The promotion popup's answer for q, r, b or n; false when no popup is open or the letter is
// none of those.
bool Promote(GameRoot& root, char piece);

// How the last game ended, from the player's side; the score as the game was played on the
// screen (White the side that moved first).
struct GameResult {
  std::optional<GameOutcome> outcome;
  // checkmate, stalemate, insufficient-material, fifty-move, threefold-repetition, resignation,
  // debug; empty while no game has ended.
  std::string reason;
  // 1-0, 0-1 or 1/2-1/2.
  std::string score;
};
GameResult CurrentResult(GameRoot& root);
// The game in standard PGN as it was played on the screen: White the side that moved first,
// the player under their name and the engine as "Engine".
std::string GamePgn(GameRoot& root);
// win, loss, draw or none.
const char* OutcomeWord(const std::optional<GameOutcome>& outcome);

// The game's commands as the menu runs them, for the session's front.
class MenuFlow : public IGameFlow {
 public:
  explicit MenuFlow(GameRoot& root) : _root(root) {}
  bool TakeBack() override { return play::TakeBack(_root); }
  void Hint(std::function<void()> onShown) override { AskHint(_root, std::move(onShown)); }
  bool Resign() override { return play::Resign(_root); }
  void Pause() override;
  void Resume() override;
  bool PlayFromPosition(const std::string& fen) override;

 private:
  GameRoot& _root;
};

// The menu as the game session controller calls it. The menu is built on the controller, so the
// controller is built first with this link, which calls the root's menu.
class MenuLink : public IMenuHooks {
 public:
  explicit MenuLink(GameRoot& root) : _root(root) {}
  void SetWhiteColorPlayer(bool toTournament, bool changeColor, bool ignoreFirstOpen) override;
  void SetBlackColorPlayer(bool toTournament, bool changeColor) override;
  void RevertLastMove() override;
  void RestartGame(bool changeColor) override;
  void ResetBoard(bool changeColor, bool init) override;
  void ResetTournamentBoard(bool hasTournamentKey) override;
  void OpenMainPanel() override;
  void SetStateBackground(bool state) override;
  void SetAlreadyPlayed(bool played) override;
  void RestoreEngineOptions() override;
  const MenuState& Flags() const override;

 private:
  GameRoot& _root;
};

}  // namespace play

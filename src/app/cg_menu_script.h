// The menu controller between the menus and a game: starts, continues, pauses, resumes,
// restarts and takes back games, asks for a suggested move and keeps the player's colour
// choice. Screens reach it through their buttons; the game session through IMenuHooks.
#pragma once

#include <functional>
#include <memory>

#include "opponents/opponent_data.h"
#include "platform/frame_loop.h"
#include "session/board_mode.h"
#include "session/session_hooks.h"

class cgChessBoardScript;
class UciProvider;
class SessionUi;
class ReviewBoardView;

class cgMenuScript : public IMenuHooks {
 public:
  cgMenuScript(cgChessBoardScript& board, SessionUi& ui, platform::FrameLoop& loop,
               UciProvider* engineProvider, ReviewBoardView* reviewBoard);

  // Opens the main menu (run once when the controller is created).
  void Init();
  void OpenMainPanel() override;
  void OpenNewGamePanel();
  // Starts a new single game, or continues the stored one.
  void Play(bool continueGame);
  void ResetBoard(bool changeColor, bool init) override;
  void SetStateBackground(bool state) override { BackgroundShown = state; }
  void ResetTournamentBoard(bool hasTournamentKey) override;

  void SetWhiteColorPlayer(bool toTournament, bool changeColor, bool ignoreFirstOpen) override;
  void SetBlackColorPlayer(bool toTournament, bool changeColor) override;
  // Both sides on one device ("DEBUG BLACK" / "DEBUG WHITE").
  void SetBlackAndWhiteColorPlayer();
  void SetWhiteAndBlackColorPlayer();

  void RevertLastMove() override;
  void LogicRevertMove();
  void Pause();
  void Continue();
  // The pause screen's confirmed resignation.
  void Resign();
  // The hint button; `onShown` runs when the suggestion is on the board.
  void SuggestMove(std::function<void()> onShown = {});
  void RestartGame(bool changeColor) override;
  void EnableGameOverScreen();
  void SetAlreadyPlayed(bool played) override { AlreadyPlayed = played; }
  void RestoreEngineOptions() override;
  const MenuState& Flags() const override { return flags; }

  // The opponent of single games; its engine settings are sent to the engine.
  void SetActiveOpponent(const OpponentData& opponent);

  // The rate prompt's TryShowPopup; the main panel asks it after the player won a game.
  std::function<void(bool)> tryShowRatePrompt;

  MenuState flags;
  OpponentData activeOpponent;
  BoardMode currentBoardMode = BoardMode::Undefined;
  bool AlreadyPlayed = false;
  bool _canRevert = true;
  bool firstOpen = true;
  bool BackgroundShown = true;
  bool HintButtonInteractable = true;

 private:
  cgChessBoardScript& _board;
  SessionUi& _ui;
  platform::FrameLoop& _loop;
  UciProvider* _engine;
  ReviewBoardView* _reviewBoard;
};

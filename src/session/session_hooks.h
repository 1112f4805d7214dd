// What the game session needs from the layers above it (menu, screens, tournament, records,
// sound). The app implements these interfaces and hands them to the controller; tests use
// small fakes. Every call runs on the main loop.
#pragma once

#include <functional>
#include <string>

#include "session/board_mode.h"

// What the player is doing in the menus, as the session needs to know it. The menu controller
// owns these flags; the session reads them through IMenuHooks::Flags.
struct MenuState {
  // A menu screen is up (main menu, pause, customisation, pre-game screen).
  bool ActiveMenu = false;
  bool IsPaused = false;
  bool IsCustomization = false;
  bool IsPreCustomization = false;
};

// The opponent of the current game as the end screen and the sounds need it.
struct OpponentSummary {
  std::string Name;
  std::string Gender = "Male";
  int Win = 0;
  int Lose = 0;
  int Draw = 0;
  int Level = 0;
};

// A game's result from the human player's side.
enum class GameOutcome { Win, Lose, Draw };

// The menu operations the session calls back (the menu owns the colour choice and take-back).
class IMenuHooks {
 public:
  virtual ~IMenuHooks() = default;
  virtual void SetWhiteColorPlayer(bool toTournament, bool changeColor, bool ignoreFirstOpen) = 0;
  virtual void SetBlackColorPlayer(bool toTournament, bool changeColor) = 0;
  virtual void RevertLastMove() = 0;
  virtual void RestartGame(bool changeColor) = 0;
  virtual void ResetBoard(bool changeColor, bool init) = 0;
  virtual void ResetTournamentBoard(bool hasTournamentKey) = 0;
  virtual void OpenMainPanel() = 0;
  // The background panel behind menus.
  virtual void SetStateBackground(bool state) = 0;
  virtual void SetAlreadyPlayed(bool played) = 0;
  // Restores the active opponent's engine settings (after a hint or an automatic move).
  virtual void RestoreEngineOptions() = 0;
  virtual const MenuState& Flags() const = 0;
};

// The tournament controller as far as one game needs it. A null pointer means no tournament
// controller is bound.
class ITournamentHooks {
 public:
  virtual ~ITournamentHooks() = default;
  virtual bool IsStarted() const = 0;
  virtual void WinPart() = 0;
  virtual void LosePart() = 0;
  virtual void DrawPart() = 0;
  virtual void LeaveBoard() = 0;
  virtual void Save(bool force) = 0;
  // The total-game timer (paused while the app is in the background).
  virtual void PauseTimer() = 0;
  virtual void ResumeTimer() = 0;
  // Which tie-break banner follows the game: 0 none, 1 tie-break, 2 armageddon.
  virtual int TieBreakBanner() const = 0;
};

// No tournament is running: every game is a single game.
class NoTournament : public ITournamentHooks {
 public:
  bool IsStarted() const override { return false; }
  void WinPart() override {}
  void LosePart() override {}
  void DrawPart() override {}
  void LeaveBoard() override {}
  void Save(bool) override {}
  void PauseTimer() override {}
  void ResumeTimer() override {}
  int TieBreakBanner() const override { return 0; }
};

// What may ask the engine's turn to wait: the coach looks at the player's move first and asks
// for the engine's reply again when it is done.
class IEngineTurnHold {
 public:
  virtual ~IEngineTurnHold() = default;
  virtual bool HoldsEngineTurn() = 0;
};

// Statistics, opponent record and analytics of a game.
class ISessionRecords {
 public:
  virtual ~ISessionRecords() = default;
  enum class Metric { Win, Lose, Draw, EnPassant, CheckToPlayer, CheckToBot, Promotion };
  virtual void Count(Metric metric) = 0;
  virtual void AddGameplayTime(double seconds) = 0;
  // The opponent of single games (the menu's active opponent).
  virtual OpponentSummary ActiveOpponent() const = 0;
  // The active opponent's record after a single game.
  virtual void RecordOpponentResult(GameOutcome outcome) = 0;
  // "Regular Game - Complete" or "Tournament Game - Complete" with its "Result".
  virtual void GameComplete(bool tournament, const std::string& result) = 0;
};

// Screens and popups the session shows or asks about.
enum class SessionScreen { Gameplay, Pause, GameOver, ReviewBoard, Tournament, Menu };
enum class SessionPopup { None, Promotion, KnockOutTree, SwissTable, Warning };

class ISessionUi {
 public:
  virtual ~ISessionUi() = default;
  virtual void ShowScreen(SessionScreen screen) = 0;
  // Shows a screen and hands it `onShown`; the tournament screen runs it on the return from a
  // tournament game (other screens run it once they are shown).
  virtual void ShowScreenWith(SessionScreen screen, std::function<void()> onShown) {
    ShowScreen(screen);
    if (onShown) onShown();
  }
  virtual bool IsScreenShown(SessionScreen screen) const = 0;
  virtual void ShowPopup(SessionPopup popup) = 0;
  virtual SessionPopup CurrentPopup() const = 0;
  // The gameplay tutorial overlay is up.
  virtual bool TutorialShowing() const = 0;
  // The in-game buttons (pause, undo, best move, camera).
  virtual void SetGameButtonsInteractable(bool interactable) = 0;
  virtual bool UndoInteractable() const = 0;
  virtual void SetUndoInteractable(bool interactable) = 0;
  virtual GameDimension CurrentDimension() const = 0;
  // The in-game screen's next-round banner (after the brackets) and zoom view.
  virtual void ShowNextRoundBanner() = 0;
  virtual void CloseZoom() = 0;
  virtual void HideDimensionHint() = 0;
  // The engine gave no move on its turn: the player is told `reason` and may try again
  // (`tryAgain` asks the engine once more) or go on another way the screens offer.
  virtual void ShowEngineFailure(const std::string& reason, std::function<void()> tryAgain) {
    (void)reason;
    (void)tryAgain;
  }
};

// The game's sounds; the values are stable (the sound layer keeps the same order).
enum class SoundType {
  Check = 0,
  MoveSelf = 1,
  MoveOpponent = 2,
  Capture = 3,
  Castle = 4,
  Promote = 5,
  Click = 6,
  GameWin = 7,
  GameWinFemale = 8,
  GameLoose = 9,
  GameDraw = 10,
  NewTournament = 11,
  WorldChampion = 12,
  GameStart = 13,
  GameEnd = 14,
};
inline constexpr int kSoundTypeCount = 15;

// The sound player as the session and the screens call it.
class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  virtual void PlaySound(SoundType sound) = 0;
  virtual void StopSound(SoundType sound) { (void)sound; }
};

// A board effect or indicator (mate, draw, check, thinking, banners). Presentation draws it;
// the session only starts and stops it.
class BoardEffect {
 public:
  explicit BoardEffect(std::string name = {}, float duration = 2.0f)
      : _name(std::move(name)), _duration(duration) {}
  void Play() {
    _playing = true;
    ++_plays;
  }
  void Stop() { _playing = false; }
  bool IsPlaying() const { return _playing; }
  float Duration() const { return _duration; }
  int Plays() const { return _plays; }
  const std::string& Name() const { return _name; }

 private:
  std::string _name;
  float _duration;
  bool _playing = false;
  int _plays = 0;
};

// The menu controller between the menus and a game: opens the main menu, the new-game,
// pre-game and customisation screens, starts, continues, pauses, resumes, restarts and takes
// back games, asks for a suggested move, keeps the player's colour choice, and owns the board
// toggles, the two volumes and the menu flags the session reads. Screens reach it through
// their buttons; the game session through IMenuHooks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/persisted_controls.h"
#include "app/ui/ui_state_machine.h"
#include "opponents/opponent_data.h"
#include "platform/frame_loop.h"
#include "rules/piece_types.h"
#include "session/board_mode.h"
#include "session/session_hooks.h"

class cgChessBoardScript;
class UciProvider;
class SessionUi;
class ReviewBoardView;

namespace ui {
class Router;
}

// What the menu drives around it: the sound, the room and the camera on the screen, the rate
// prompt, the start black-out, the opponent catalogue and the tournament career. The
// composition root provides it; without a window the scene's part does nothing.
class IMenuSurroundings {
 public:
  virtual ~IMenuSurroundings() = default;
  // The sound manager's volumes (slider values), the rooms' music and the game's sounds.
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetSfxVolume(float volume) = 0;
  virtual void PlayRoomMusic(int room) = 0;
  virtual void PlaySound(SoundType sound) = 0;
  virtual void PlayBlackOut() = 0;
  // The room on the screen, and the player's room of single games (the customisation choice).
  virtual std::optional<int> ShownRoom() = 0;
  virtual std::optional<int> ChosenRoom() = 0;
  virtual void ShowRoom(int room) = 0;
  virtual void CameraPreset(const std::string& preset) = 0;
  virtual void CameraDistance(float distance) = 0;
  virtual bool RotationEnabled() = 0;
  virtual void SetRotationEnabled(bool on) = 0;
  // The rate prompt's TryShowPopup (after the player won a game) and its first-run time.
  virtual void TryShowRatePrompt(bool won) = 0;
  virtual void RateFirstRun() = 0;
  // A game is started against `opponent`, before it is marked played (the gallery stores the
  // pick, the catalogue the flag and the statistics the first meeting).
  virtual void PlayOpponent(const OpponentData& opponent) = 0;
  // A tournament career the player has begun is stored.
  virtual bool HasSavedTournament() = 0;
};

class cgMenuScript : public IMenuHooks {
 public:
  static constexpr float kDefaultVolume = 9.5f;
  static constexpr float kVolumeMin = 0.0001f;
  static constexpr float kVolumeMax = 10.0f;

  // `activeOpponent` is the opponent of single games; the composition owns it.
  cgMenuScript(cgChessBoardScript& board, SessionUi& ui, ui::Router& router,
               platform::FrameLoop& loop, UciProvider* engineProvider, ReviewBoardView& reviewBoard,
               OpponentData& activeOpponent, IMenuSurroundings& surroundings);

  // [SECTION] Start-up
  // Wires the toggles and volumes, opens the main menu, fires the start popup and screen, and
  // two frames later loads the volumes and plays the start sound (or the black-out fade).
  void Init();

  // [SECTION] Main menu and new game
  void OpenMainPanel() override;
  void PlayNewGame();
  void WarningBeforePlay();
  void OpenNewGamePanel();
  void OpenPreGameCustomization();
  void OpenCustomizationPanel();
  void OpenSettingPanel();
  void DisableAllPopup();
  // Starts a new single game, or continues the stored one.
  void Play(bool continueGame);
  void ResetBoard(bool changeColor, bool init) override;
  void SetStateBackground(bool state) override { BackgroundShown = state; }
  // The main menu's continue button is shown exactly when a single game is stored.
  bool ContinueButtonShown() const;
  // A room's music (the tournament's result screens play the cafe's).
  void PlayRoomMusic(int room) { _around.PlayRoomMusic(room); }
  // The main menu's tournament button continues a career the player has begun.
  bool HasSavedTournament() const { return _around.HasSavedTournament(); }

  // [SECTION] A game from a position
  // The single games started from now on begin at `fen` (six fields, the game as it is shown),
  // with the player on the side to move unless the pre-game screen picks the other; the opponent
  // is chosen in the gallery, which opens. False, and nothing changes, when the text is no
  // position a game can be played from.
  bool PlayFromPosition(const std::string& fen);
  // The position single games start from; empty for the standard one. The main menu clears it.
  const std::string& StartPosition() const { return _startPosition; }

  // [SECTION] Tournament games
  void PlayTournament();
  void ResetTournamentBoard(bool hasTournamentKey) override;
  void LeaveTournamentBoard();
  void OpenNewTournament();
  void OpenTournament();

  // [SECTION] Colour
  void SetWhiteColorPlayer(bool toTournament, bool changeColor, bool ignoreFirstOpen) override;
  void SetBlackColorPlayer(bool toTournament, bool changeColor) override;
  // Both sides on one device ("DEBUG BLACK" / "DEBUG WHITE").
  void SetBlackAndWhiteColorPlayer();
  void SetWhiteAndBlackColorPlayer();
  void SetRandomColorPlayer(bool ignoreFirst);

  // [SECTION] In a game
  void RevertLastMove() override;
  void LogicRevertMove();
  void Pause();
  void Continue();
  // The pause screen's confirmed resignation.
  void Resign();
  // The hint button; `onShown` runs when the suggestion is on the board.
  void SuggestMove(std::function<void()> onShown = {});
  void MarkAssisted();
  void RestartGame(bool changeColor) override;
  void EnableGameOverScreen();
  void LockCamera();
  void SetAlreadyPlayed(bool played) override { AlreadyPlayed = played; }
  void RestoreEngineOptions() override;
  const MenuState& Flags() const override { return flags; }

  // [SECTION] Settings
  void ShowLegalMovesHandler(bool active);
  void ShowLastMoveHandler(bool active);
  void EnabledHintHandler(bool active);
  // The sliders' values (kept above 0: 20 log10(0) has no level).
  void SetVolumeFX(float value);
  void SetVolumeMusic(float value);
  void SaveSFX();
  void SaveMusic();
  void LoadVolume();

  // The opponent of single games; its engine settings are sent to the engine.
  void SetActiveOpponent(const OpponentData& opponent);
  MenuState flags;
  OpponentData& activeOpponent;
  BoardMode currentBoardMode = BoardMode::Undefined;
  bool AlreadyPlayed = false;
  bool _canRevert = true;
  // The game on the board had a take-back or a hint (its rating row is marked). The mark is
  // stored with the game (AssistedKey) until GameRecorded, so a continued game keeps it.
  bool assistedGame = false;
  static const char* AssistedKey(bool tournament);
  void GameRecorded(bool tournament);
  // Swallows the first white-colour request that does not ask to be exempt; the request that
  // is swallowed still sets the colour (the player's choice must not be lost).
  bool firstOpen = true;
  bool BackgroundShown = true;
  bool HintButtonInteractable = true;
  // The gameplay screen's hint button follows the hints toggle.
  bool StateHintButton = true;
  std::optional<int> TypeEnvironmentInDefaultGame;
  // Tournaments: a random colour each game, else white unless PlayerBlack.
  bool IsRandomColor = true;
  bool PlayerBlack = false;
  // The popup and screen to reopen when the board scene starts again (after the photo trip).
  PopupType StartOptionPopup = PopupType::None;
  UIViewState StartOptionState = UIViewState::Menu;

  // Kept in the session's preference store.
  UI::ToggleSave ShowLegalMoves;
  UI::ToggleSave EnabledHints;
  UI::ToggleSave ShowLastMoves;
  float VolumeFX = kDefaultVolume;
  float VolumeMuisc = kDefaultVolume;

 private:
  void FireScreen(UIViewState state);
  void FirePopup(PopupType type);
  void ApplyFirstMoveColour(PieceColor colour, bool toTournament, bool changeColor);

  PrefsStore& Store() const;

  cgChessBoardScript& _board;
  SessionUi& _ui;
  platform::FrameLoop& _loop;
  ui::Router& _router;
  UciProvider* _engine;
  ReviewBoardView& _reviewBoard;
  IMenuSurroundings& _around;
  std::string _startPosition;
};

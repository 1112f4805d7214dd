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

class cgMenuScript : public IMenuHooks {
 public:
  static constexpr float kDefaultVolume = 9.5f;
  static constexpr float kVolumeMin = 0.0001f;
  static constexpr float kVolumeMax = 10.0f;

  // `activeOpponent` is the opponent of single games; the composition owns it.
  cgMenuScript(cgChessBoardScript& board, SessionUi& ui, platform::FrameLoop& loop,
               UciProvider* engineProvider, ReviewBoardView* reviewBoard,
               OpponentData& activeOpponent);

  // The screens, once the router is built; before that the menu runs on the session's port.
  void AttachUi(ui::Router* router) { _router = router; }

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
  // Runs when a game is started against the active opponent, before it is marked played (the
  // gallery stores the pick, the catalogue the flag and the statistics the first meeting).
  std::function<void(const OpponentData&)> onPlayOpponent;

  // The rate prompt's TryShowPopup; the main panel asks it after the player won a game.
  std::function<void(bool)> tryShowRatePrompt;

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

  // Set by the composition root: the sound manager's volumes, the room music, the start sound,
  // the black-out fade, the shown room, the camera, the rate prompt's first-run time, the
  // tournament controller's start of a career game.
  std::function<void(float)> onMusicVolume;
  std::function<void(float)> onSfxVolume;
  std::function<void(int room)> playRoomMusic;
  std::function<void(SoundType)> playSound;
  std::function<void()> playBlackOut;
  // The room on the screen, and the player's room of single games (the customisation choice).
  std::function<std::optional<int>()> shownRoom;
  std::function<std::optional<int>()> chosenRoom;
  std::function<void(int room)> showRoom;
  std::function<void(const std::string& preset)> cameraPreset;
  std::function<void(float)> cameraDistance;
  std::function<bool()> rotationEnabled;
  std::function<void(bool)> setRotationEnabled;
  std::function<void()> rateFirstRun;
  std::function<bool()> hasSavedTournament;

 private:
  void FireScreen(UIViewState state);
  void FirePopup(PopupType type);
  void ApplyFirstMoveColour(PieceColor colour, bool toTournament, bool changeColor);

  PrefsStore& Store() const;

  cgChessBoardScript& _board;
  SessionUi& _ui;
  platform::FrameLoop& _loop;
  UciProvider* _engine;
  ReviewBoardView* _reviewBoard;
  ui::Router* _router = nullptr;
  std::string _startPosition;
};

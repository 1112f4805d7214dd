// The app's side of the session hooks: screens and popups over the state machines, the
// player's records over the statistics store, the opponent record and analytics, sounds, and
// the tournament stand-in used until the tournament career is wired in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/ui_state_machine.h"
#include "opponents/opponent_data.h"
#include "platform/scene.h"
#include "presentation/music_manager.h"
#include "services/analytics.h"
#include "session/session_hooks.h"

// The session's screens and popups over the two state machines, and the in-game buttons.
class SessionUi : public ISessionUi {
 public:
  // Asks the player how to go on after the engine gave no move (the question popup).
  using EngineFailureQuestion =
      std::function<void(const std::string& reason, std::function<void()> tryAgain)>;

  SessionUi(IStateMachine<IView, UIViewState>& views, IStateMachine<IPopup, PopupType>& popups,
            EngineFailureQuestion askAfterEngineFailure)
      : _views(views), _popups(popups), _askAfterEngineFailure(std::move(askAfterEngineFailure)) {}

  void ShowScreen(SessionScreen screen) override;
  void ShowScreenWith(SessionScreen screen, std::function<void()> onShown) override;
  bool IsScreenShown(SessionScreen screen) const override;
  void ShowPopup(SessionPopup popup) override;
  SessionPopup CurrentPopup() const override;
  bool TutorialShowing() const override { return tutorialShowing; }
  void SetGameButtonsInteractable(bool interactable) override {
    buttonsInteractable = interactable;
    undoInteractable = interactable;
  }
  bool UndoInteractable() const override { return undoInteractable; }
  void SetUndoInteractable(bool interactable) override { undoInteractable = interactable; }
  GameDimension CurrentDimension() const override { return dimension; }
  void ShowNextRoundBanner() override { ++nextRoundBanners; }
  void CloseZoom() override {}
  void HideDimensionHint() override { dimensionHintShown = false; }
  void ShowEngineFailure(const std::string& reason, std::function<void()> tryAgain) override {
    _askAfterEngineFailure(reason, std::move(tryAgain));
  }

  static UIViewState ToViewState(SessionScreen screen);
  IStateMachine<IView, UIViewState>& Views() { return _views; }
  IStateMachine<IPopup, PopupType>& Popups() { return _popups; }

  bool tutorialShowing = false;
  bool buttonsInteractable = true;
  bool undoInteractable = true;
  GameDimension dimension = GameDimension::ThreeD;
  int nextRoundBanners = 0;
  // The gameplay screen's hint of what the dimension and camera buttons do.
  bool dimensionHintShown = false;
  // The tournament's career clock: one second on, and its total (set by the tournament).
  std::function<void()> tournamentClockTick;
  std::function<long long()> tournamentClockSeconds;

 private:
  IStateMachine<IView, UIViewState>& _views;
  IStateMachine<IPopup, PopupType>& _popups;
  EngineFailureQuestion _askAfterEngineFailure;
};

// Where a game's records go beyond the statistics and the analytics: the opponent catalogue,
// the game library, and the tournament game on the board.
class IGameRecordKeeping {
 public:
  virtual ~IGameRecordKeeping() = default;
  // The opponent of the tournament game on the board, when there is one.
  virtual const OpponentData* TournamentOpponent() = 0;
  // Runs after every result recorded on the active opponent (the catalogue stores it).
  virtual void OpponentRecorded(const OpponentData& opponent) = 0;
  // Runs after the analytics event of each finished game (the game library stores the game).
  virtual void GameCompleted(bool tournament) = 0;
};

// Statistics, the active opponent's record and the game-complete events.
class SessionRecords : public ISessionRecords {
 public:
  SessionRecords(IAnalytics& analytics, OpponentData& activeOpponent, PrefsStore& store,
                 IGameRecordKeeping& keeping)
      : _analytics(analytics), _opponent(activeOpponent), _store(store), _keeping(keeping) {}

  void Count(Metric metric) override;
  void AddGameplayTime(double seconds) override;
  OpponentSummary ActiveOpponent() const override;
  void RecordOpponentResult(GameOutcome outcome) override;
  void GameComplete(bool tournament, const std::string& result) override;

 private:
  IAnalytics& _analytics;
  OpponentData& _opponent;
  PrefsStore& _store;
  IGameRecordKeeping& _keeping;
};

// The session's sounds on the music manager; both enumerations keep the same values.
class SessionSound : public ISoundPlayer {
 public:
  explicit SessionSound(presentation::MusicManager& manager) : _manager(manager) {}
  void PlaySound(SoundType sound) override {
    _manager.PlaySound(static_cast<presentation::SoundType>(sound));
  }
  void StopSound(SoundType sound) override {
    _manager.StopSound(static_cast<presentation::SoundType>(sound));
  }

 private:
  presentation::MusicManager& _manager;
};

#define VELMORA_SAME_SOUND(name)                                                            \
  static_assert(                                                                            \
      static_cast<int>(SoundType::name) == static_cast<int>(presentation::SoundType::name), \
      "SoundType::" #name " differs between the layers")
VELMORA_SAME_SOUND(Check);
VELMORA_SAME_SOUND(MoveSelf);
VELMORA_SAME_SOUND(MoveOpponent);
VELMORA_SAME_SOUND(Capture);
VELMORA_SAME_SOUND(Castle);
VELMORA_SAME_SOUND(Promote);
VELMORA_SAME_SOUND(Click);
VELMORA_SAME_SOUND(GameWin);
VELMORA_SAME_SOUND(GameWinFemale);
VELMORA_SAME_SOUND(GameLoose);
VELMORA_SAME_SOUND(GameDraw);
VELMORA_SAME_SOUND(NewTournament);
VELMORA_SAME_SOUND(WorldChampion);
VELMORA_SAME_SOUND(GameStart);
VELMORA_SAME_SOUND(GameEnd);
#undef VELMORA_SAME_SOUND
static_assert(kSoundTypeCount == presentation::kSoundTypeCount);

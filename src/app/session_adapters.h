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
#include "services/analytics.h"
#include "session/session_hooks.h"

// The session's screens and popups over the two state machines, and the in-game buttons.
class SessionUi : public ISessionUi {
 public:
  SessionUi(IStateMachine<IView, UIViewState>& views, IStateMachine<IPopup, PopupType>& popups)
      : _views(views), _popups(popups) {}

  void ShowScreen(SessionScreen screen) override;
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

  static UIViewState ToViewState(SessionScreen screen);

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
};

// Statistics, the active opponent's record and the game-complete events.
class SessionRecords : public ISessionRecords {
 public:
  SessionRecords(IAnalytics& analytics, OpponentData& activeOpponent)
      : _analytics(analytics), _opponent(activeOpponent) {}

  void Count(Metric metric) override;
  void AddGameplayTime(double seconds) override;
  OpponentSummary ActiveOpponent() const override;
  void RecordOpponentResult(GameOutcome outcome) override;
  void GameComplete(bool tournament, const std::string& result) override;

 private:
  IAnalytics& _analytics;
  OpponentData& _opponent;
};

// Sounds as the headless run plays them: remembered, not heard.
class RecordingSound : public ISoundPlayer {
 public:
  void PlaySound(SoundType sound) override { played.push_back(sound); }
  std::vector<SoundType> played;
};

// The app's side of the session hooks: screens and popups over the state machines, the
// player's records over the statistics store, the opponent record and analytics, sounds, and
// the tournament stand-in used until the tournament career is wired in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "opponents/opponent_data.h"
#include "platform/scene.h"
#include "services/analytics.h"
#include "session/session_hooks.h"
#include "session/ui_state_machine.h"

// A screen without a model of its own yet: shown means its scene object is active.
class SimpleView : public IView {
 public:
  SimpleView(platform::SceneObject& object, UIViewState type) : _object(object), _type(type) {
    _object.SetActive(false);
  }
  UIViewState Type() const override { return _type; }
  void Fire(ActiveObjectCallback callback) override {
    _object.SetActive(true);
    if (callback) callback(_object);
  }
  void Close() override { _object.SetActive(false); }
  bool IsShown() const { return _object.ActiveSelf(); }

 private:
  platform::SceneObject& _object;
  UIViewState _type;
};

// A popup without a model of its own yet.
class SimplePopup : public IPopup {
 public:
  SimplePopup(platform::SceneObject& object, PopupType type) : _object(object), _type(type) {
    _object.SetActive(false);
  }
  PopupType Type() const override { return _type; }
  platform::SceneObject& Fire() override {
    _object.SetActive(true);
    return _object;
  }
  void Close() override { _object.SetActive(false); }

 private:
  platform::SceneObject& _object;
  PopupType _type;
};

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
  void HideDimensionHint() override {}

  static UIViewState ToViewState(SessionScreen screen);

  bool tutorialShowing = false;
  bool buttonsInteractable = true;
  bool undoInteractable = true;
  GameDimension dimension = GameDimension::ThreeD;
  int nextRoundBanners = 0;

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

  // Runs after every result recorded on the active opponent (the catalogue stores it).
  std::function<void(const OpponentData&)> onOpponentRecorded;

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

// The career's other screens as state and actions: the first screen of a new career, the
// location choice, the round result and the champion's popup. The UI draws them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/scene.h"
#include "session/ui_state_machine.h"
#include "tournament/tournament_result.h"
#include "tournament/tournament_view.h"

// Screen NewTournament: the player's name and photo, then on to the location choice.
class NewTournamentView : public IView {
 public:
  NewTournamentView(platform::SceneObject& object, TournamentView& tournament);
  UIViewState Type() const override { return UIViewState::NewTournament; }
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  void PressContinue();
  // The player's name changed.
  void RefreshName();
  const std::string& NameLabel() const { return _nameLabel; }
  bool IsShown() const { return _object.ActiveSelf(); }

  std::function<void()> openPhoto;

 private:
  platform::SceneObject& _object;
  TournamentView& _tournament;
  std::string _nameLabel;
};

// Screen ChooseLocationTournament: name, difficulty and the way on to the tournament screen.
class ChooseLocationTournamentView : public IView {
 public:
  ChooseLocationTournamentView(platform::SceneObject& object, TournamentView& tournament);
  UIViewState Type() const override { return UIViewState::ChooseLocationTournament; }
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  void PressContinue();
  void OnBack();
  void SetDifficultText(const std::string& message);
  // The difficulty control: the next career's difficulty and its label.
  void ChooseSkill(TournamentSkill skill);
  void RefreshName();
  const std::string& NameLabel() const { return _nameLabel; }
  const std::string& DifficultyLabel() const { return _difficultyLabel; }
  bool IsShown() const { return _object.ActiveSelf(); }

 private:
  platform::SceneObject& _object;
  TournamentView& _tournament;
  std::string _nameLabel;
  std::string _difficultyLabel;
};

// Screen ResultTournament over the result record the career fills.
class ResultTournamentScreen : public IView {
 public:
  ResultTournamentScreen(platform::SceneObject& object, TournamentView& tournament,
                         Tournament::Logic::ResultTournamentView& view);
  UIViewState Type() const override { return UIViewState::ResultTournament; }
  void Fire(ActiveObjectCallback callback) override;
  void Close() override;
  void Continue();
  void PressHome();
  void PressNextTournament();
  bool IsShown() const { return _object.ActiveSelf(); }
  Tournament::Logic::ResultTournamentView& View() { return _view; }

 private:
  platform::SceneObject& _object;
  TournamentView& _tournament;
  Tournament::Logic::ResultTournamentView& _view;
};

// Popup ResultWorldTournament: the champion's name, difficulty and total time.
class ResultWorldTournamentView : public IPopup {
 public:
  static constexpr float ScreenRatioForTablet = 1.4f;

  ResultWorldTournamentView(platform::SceneObject& object, TournamentView& tournament);
  PopupType Type() const override { return PopupType::ResultWorldTournament; }
  platform::SceneObject& Fire() override;
  void Close() override;
  void PressHome();
  bool IsShown() const { return _object.ActiveSelf(); }

  // The background's rectangle for a screen of that size: the tablet one (lowered by 850) when
  // width / height is at most 1.4, else the phone one (lowered by 700).
  struct Rect {
    float x, y, w, h;
  };
  Rect _backForPhones{0, 0, 1080, 1600};
  Rect _backForTablet{0, 0, 1400, 1600};
  Rect FitBackground(float width, float height) const;

  std::string name, level, time;
  std::function<void()> playWinEffect;
  std::function<void()> stopWorldChampion;

 private:
  platform::SceneObject& _object;
  TournamentView& _tournament;
};

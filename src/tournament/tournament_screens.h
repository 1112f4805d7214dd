// The career's other screens as state and actions: the first screen of a new career, the
// location choice, the round result and the champion's popup. The UI draws them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/event.h"
#include "tournament/tournament_result.h"
#include "tournament/tournament_career_model.h"

// Screen NewTournament: the player's name and photo, then on to the location choice.
class NewTournamentModel {
 public:
  NewTournamentModel(TournamentCareerModel& tournament);
  void Fire();
  void Close();
  void PressContinue();
  // The player's name changed.
  void RefreshName();
  const std::string& NameLabel() const { return _nameLabel; }
  bool IsShown() const { return _shown; }

 private:
  bool _shown = false;
  TournamentCareerModel& _tournament;
  std::string _nameLabel;
};

// Screen ChooseLocationTournament: name, difficulty and the way on to the tournament screen.
class ChooseLocationTournamentModel {
 public:
  ChooseLocationTournamentModel(TournamentCareerModel& tournament);
  void Fire();
  void Close();
  void PressContinue();
  void OnBack();
  void SetDifficultText(const std::string& message);
  // The difficulty control: the next career's difficulty and its label.
  void ChooseSkill(TournamentSkill skill);
  void RefreshName();
  const std::string& NameLabel() const { return _nameLabel; }
  const std::string& DifficultyLabel() const { return _difficultyLabel; }
  bool IsShown() const { return _shown; }

 private:
  bool _shown = false;
  TournamentCareerModel& _tournament;
  std::string _nameLabel;
  std::string _difficultyLabel;
};

// Screen ResultTournament over the result record the career fills.
class ResultTournamentScreen {
 public:
  ResultTournamentScreen(TournamentCareerModel& tournament, Tournament::Logic::ResultTournamentModel& view);
  void Fire();
  void Close();
  void Continue();
  void PressHome();
  void PressNextTournament();
  bool IsShown() const { return _shown; }
  Tournament::Logic::ResultTournamentModel& View() { return _view; }

 private:
  bool _shown = false;
  TournamentCareerModel& _tournament;
  Tournament::Logic::ResultTournamentModel& _view;
};

// Popup ResultWorldTournament: the champion's name, difficulty and total time.
class ResultWorldTournamentModel {
 public:
  static constexpr float ScreenRatioForTablet = 1.4f;

  // The champion's sound is stopped through `host` (null: no sound).
  explicit ResultWorldTournamentModel(TournamentCareerModel& tournament,
                                      Tournament::Logic::IResultTournamentHost* host = nullptr);
  void Fire();
  // Hides the popup; the champion's sound stops with it.
  void Close();
  void PressHome();
  bool IsShown() const { return _shown; }

  // A rectangle of the background in design pixels: its centre from the screen's centre (y up)
  // and its size.
  struct Rect {
    float x, y, w, h;
  };
  Rect _backForPhones{0, 640, 1040, 525};
  Rect _backForTablet{0, 790, 900, 530};
  // The background's rectangle for a screen of that size: the tablet one (lowered by 850) when
  // width / height is at most 1.4, else the phone one (lowered by 700).
  Rect FitBackground(float width, float height) const;
  // Fits the background to a screen of that size.
  void Fit(float width, float height) { _background = FitBackground(width, height); }
  const Rect& Background() const { return _background; }

  std::string name, level, time;
  // Raised when the popup is shown: the win banner plays.
  platform::Disposable OnWinShown(std::function<void()> callback) {
    return _winShown.Add(std::move(callback));
  }

 private:
  bool _shown = false;
  TournamentCareerModel& _tournament;
  Tournament::Logic::IResultTournamentHost* _host;
  platform::Event<> _winShown;
  Rect _background = FitBackground(1600, 900);
};

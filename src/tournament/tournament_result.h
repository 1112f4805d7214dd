// The result screens of a career: a level qualified or lost (ResultTournament) and the world
// title (ResultWorldTournament). These hold what the screens show; the UI draws them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/timers.h"

namespace platform {
class FrameLoop;
}

namespace Tournament::Logic {

// The three results a level can end with.
struct TournamentResult {
  enum class Kind { Win, Lose, WinAll };
  Kind kind = Kind::Win;
  std::string Title;
  std::string DescriptionTop;
  std::string DescriptionMiddle;
  // WinAll only.
  std::string DescriptionBottom;
  std::string Level;
};

TournamentResult Win(std::string title, std::string level);
TournamentResult Lose(std::string title, std::string level);
TournamentResult WinAll(std::string level);

// "NAME: <color=#D7BB75>" + name + "</color>".
std::string NameLabel(const std::string& name);
// The upper-case form of "Difficulty: <color=#D7BB75>" + level + "</color>".
std::string DifficultyLabel(const std::string& level);

// What the result screens reach: the menu's main panel, the tournament screen, the room's
// music and the champion's sound. This base does nothing; it stands in where no game is around.
class IResultTournamentHost {
 public:
  virtual ~IResultTournamentHost() = default;
  virtual void OpenMainPanel() {}
  virtual void ShowTournament() {}
  virtual void PlayRoomMusic() {}
  virtual void PlayWorldChampion() {}
  virtual void StopWorldChampion() {}
};

// What the result screen shows and what its buttons do.
class ResultTournamentModel {
 public:
  // Null: the do-nothing host.
  explicit ResultTournamentModel(IResultTournamentHost* host = nullptr) : _host(host) {}

  // Fills the screen from a result; none changes nothing but the music and the home button.
  // The room's music starts 0.2 s later on `loop` (at once without a loop).
  void Manage(const std::optional<TournamentResult>& type);

  std::string title, top, middle, bottom, name, level;
  bool winButtons = false, loseButtons = false, share = false, light = false, crown = false;
  bool middleShown = true, bottomShown = false;
  // The buttons' actions, as the last Manage set them; before any, they do nothing.
  void PressHome();
  void PressNextTournament();
  bool HasNextTournament() const { return _nextShowsTournament; }

  IResultTournamentHost& Host() const;
  platform::FrameLoop* loop = nullptr;

 private:
  enum class HomeAction { None, MainPanel, MainPanelStoppingChampion };
  IResultTournamentHost* _host;
  HomeAction _home = HomeAction::None;
  bool _nextShowsTournament = false;
  platform::Disposable _music;
};

}  // namespace Tournament::Logic

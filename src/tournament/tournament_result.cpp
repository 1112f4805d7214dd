/*
 * Makes the texts of a level's three outcomes and turns one of them into the state of the result
 * screen. Manage takes a result, copies its texts, sets which buttons and decorations show, and
 * records what the home button will do. The button methods then act on that record through the
 * host, so Manage has to run before they have any effect.
 */
#include "tournament/tournament_result.h"

#include <algorithm>
#include <cctype>

#include "platform/frame_loop.h"

namespace Tournament::Logic {

TournamentResult Win(std::string title, std::string level) {
  return {TournamentResult::Kind::Win,
          std::move(title),
          "Great job - you qualified for the next tournament!",
          "You may now continue in the tournament series.",
          {},
          std::move(level)};
}

TournamentResult Lose(std::string title, std::string level) {
  return {TournamentResult::Kind::Lose,
          std::move(title),
          "You have been eliminated from the tournament series.",
          "You tried hard but did not qualify for the next tournament.",
          {},
          std::move(level)};
}

TournamentResult WinAll(std::string level) {
  return {TournamentResult::Kind::WinAll,
          "WORLD CHESS CHAMPIONSHIP",
          "YOU'RE THE NEW",
          "WORLD CHESS CHAMPION!",
          "Congratulations on becoming the best chess player in the world.",
          std::move(level)};
}

std::string NameLabel(const std::string& name) {
  return "NAME: <color=#D7BB75>" + name + "</color>";
}

// The whole string is raised, tags included: "Easy" becomes "DIFFICULTY:
// <COLOR=#D7BB75>EASY</COLOR>".
std::string DifficultyLabel(const std::string& level) {
  std::string text = "Difficulty: <color=#D7BB75>" + level + "</color>";
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

namespace {
// The result's music comes in just after the screen.
constexpr double kMusicDelaySeconds = 0.2;
}  // namespace

IResultTournamentHost& ResultTournamentModel::Host() const {
  // One shared do-nothing host, so callers can use the reference without a null test.
  static IResultTournamentHost none;
  return _host ? *_host : none;
}

void ResultTournamentModel::PressHome() {
  if (_home == HomeAction::None) return;
  Host().OpenMainPanel();
  if (_home == HomeAction::MainPanelStoppingChampion) Host().StopWorldChampion();
}

void ResultTournamentModel::PressNextTournament() {
  if (_nextShowsTournament) Host().ShowTournament();
}

void ResultTournamentModel::Manage(const std::optional<TournamentResult>& type) {
  // Drops the music still waiting from an earlier Manage before new music is scheduled.
  _music.Dispose();
  // The callback holds a bare this, so the model has to stay alive until it has run or been
  // disposed.
  if (loop)
    _music = loop->After(kMusicDelaySeconds, [this] { Host().PlayRoomMusic(); });
  else
    Host().PlayRoomMusic();
  // Set before the early return, so the home button works even without a result.
  _home = HomeAction::MainPanel;
  if (!type) return;
  title = type->Title;
  top = type->DescriptionTop;
  middle = type->DescriptionMiddle;
  level = DifficultyLabel(type->Level);
  switch (type->kind) {
    case TournamentResult::Kind::Win:
      bottom.clear();
      _nextShowsTournament = true;
      winButtons = true;
      loseButtons = false;
      light = true;
      crown = false;
      share = false;
      break;
    case TournamentResult::Kind::Lose:
      bottom.clear();
      winButtons = false;
      loseButtons = true;
      light = false;
      crown = false;
      share = false;
      break;
    case TournamentResult::Kind::WinAll:
      bottom = type->DescriptionBottom;
      middleShown = true;
      bottomShown = true;
      winButtons = false;
      loseButtons = true;
      share = true;
      light = true;
      crown = true;
      Host().PlayWorldChampion();
      // Replaces the plain action set above, so that leaving by the home button also stops the
      // sound just started.
      _home = HomeAction::MainPanelStoppingChampion;
      break;
  }
}

}  // namespace Tournament::Logic

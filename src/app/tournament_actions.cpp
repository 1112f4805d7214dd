/*
 * Walks the menus into the tournament career by pressing the router's buttons in the order a
 * player meets them, and reports the career as text. Starting a game checks the current screen
 * before each step that may be skipped, and the first failed press ends the walk with its reason.
 * The report combines the career controller's data with the result screen's visibility to name the
 * state.
 */
#include "app/tournament_actions.h"

#include <fmt/format.h>

#include "app/game_root.h"
#include "app/ui/router.h"
#include "platform/prefs.h"
#include "tournament/brackest.h"

namespace play {

namespace {

// An empty list gives "-", so the report's column is not blank; otherwise single spaces part the
// marks.
std::string Marks(const std::vector<float>& points) {
  if (points.empty()) return "-";
  std::string text;
  for (float p : points) {
    if (!text.empty()) text += ' ';
    text += Tournament::Brackest::MarkText(p);
  }
  return text;
}

std::string State(GameRoot& root) {
  TournamentCareerModel& t = root.Tournament();
  if (t.IsStarted()) return "playing";
  const IView* shown = root.ViewStateMachine().CurrentState();
  const bool resultShown = shown && shown->Type() == UIViewState::ResultTournament &&
                           root.TournamentScreens().result->IsShown();
  // With no current tournament, the champion flag is tested before the last result, so it decides
  // when both are set.
  if (!t.CurrentTournament()) {
    if (t.championShown) return "champion";
    if (t.lastResult && t.lastResult->kind == Tournament::Logic::TournamentResult::Kind::Lose)
      return "lost";
    return "none";
  }
  // The last result alone is not enough: a win reads "won" only while its result screen is up, and
  // "between" after that.
  if (resultShown && t.lastResult &&
      t.lastResult->kind == Tournament::Logic::TournamentResult::Kind::Win)
    return "won";
  return "between";
}

}  // namespace

bool SetTournamentSkill(GameRoot& root, const std::string& name) {
  const auto skill = ParseTournamentSkill(name);
  if (!skill) return false;
  root.TournamentScreens().chooseLocation->ChooseSkill(*skill);
  return true;
}

Result<Done> StartTournamentGame(GameRoot& root) {
  TournamentCareerModel& t = root.Tournament();
  ui::Router& router = root.Router();
  if (t.IsStarted()) return Result<Done>::Fail("a tournament game is on the board");
  std::string error;
  auto press = [&](const std::string& id) {
    auto pressed = router.Press(id);
    if (!pressed) error = pressed.error();
    return static_cast<bool>(pressed);
  };
  // Holds the error by reference, so it returns the text of the press that has just failed.
  auto failed = [&error] { return Result<Done>::Fail(error); };
  if (router.CurrentScreen() != UIViewState::Menu) root.Menu().OpenMainPanel();
  if (!press("Menu/_tournament")) return failed();
  if (router.CurrentPopup() == PopupType::Login) {
    // Confirming the login popup, as its confirmation does.
    root.Platform().Prefs().SetInt("FirstOpen", 1);
    router.Popups().Fire(PopupType::None);
  }
  if (router.CurrentScreen() == UIViewState::NewTournament && !press("NewTournament/_continue"))
    return failed();
  if (!press("ChooseLocationTournament/_continue")) return failed();
  // Judging on the way in may show a result first; its button leads on to the tournament.
  if (router.CurrentScreen() == UIViewState::ResultTournament) {
    // The judged result may have ended the career, which leaves no next tournament to go on to.
    if (!t.CurrentTournament()) return Result<Done>::Fail("the career has ended");
    if (!press("ResultTournament/_nextTournament")) return failed();
  }
  if (!press("Tournament/_start")) return failed();
  // Every press can succeed without a game starting, so the controller is asked at the end.
  if (!t.IsStarted()) return Result<Done>::Fail("no game could be started");
  return Result<Done>::Ok({});
}

std::vector<std::string> DescribeTournament(GameRoot& root) {
  TournamentCareerModel& view = root.Tournament();
  std::vector<std::string> lines;
  const auto& t = view.CurrentTournament();
  if (!t) {
    // Keeps the same five columns as a running career, with the skill taken from the controller;
    // no member lines follow.
    lines.push_back(fmt::format("level -\tskill {}\tround 0/0\tpoints 0\tstate {}",
                                TournamentSkillName(view.Level()), State(root)));
    return lines;
  }
  lines.push_back(fmt::format("level {}\tskill {}\tround {}/{}\tpoints {}\tstate {}",
                              TournamentSizeName(t->Location), TournamentSkillName(t->Skill),
                              t->CurrentRound, t->Rounds,
                              Tournament::Brackest::MarkText(Total(t->Point)), State(root)));
  for (const OpponentData& p : t->Players)
    lines.push_back(fmt::format("{}\t{}\t{}\t{}", p.Name, p.Level, Marks(p.TournamentPoints),
                                Tournament::Brackest::MarkText(Total(p.TournamentPoints))));
  return lines;
}

}  // namespace play

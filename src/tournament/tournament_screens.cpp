/*
 * Holds the state and button actions of the career's screens: the new-tournament screen, the
 * choice of difficulty, and the two result screens. Fire prepares a screen for showing, refreshing
 * its labels from the career model, and the button methods ask the career's ui and menu services
 * to move on. Either service may be null, in which case that step is skipped. The screens keep
 * references to the career model, which must outlive them.
 */
#include "tournament/tournament_screens.h"

namespace {
std::string PlayerName(const TournamentCareerModel& t) {
  return t.Game().PlayerName();
}
}  // namespace

// [SECTION] NewTournamentModel

NewTournamentModel::NewTournamentModel(TournamentCareerModel& tournament) : _tournament(tournament) {}

void NewTournamentModel::Fire() {
  _shown = true;
  RefreshName();
}

void NewTournamentModel::Close() {}

// The label is a copy, so a changed player name appears only after this runs again; Fire calls it
// at each showing.
void NewTournamentModel::RefreshName() {
  _nameLabel = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void NewTournamentModel::PressContinue() {
  if (_tournament.services.ui)
    _tournament.services.ui->ShowScreen(TournamentScreen::ChooseLocationTournament);
}

// [SECTION] ChooseLocationTournamentModel

ChooseLocationTournamentModel::ChooseLocationTournamentModel(TournamentCareerModel& tournament)
    : _tournament(tournament) {
  // Gives the label a text before the first Fire.
  SetDifficultText(TournamentSkillName(_tournament.CareerLevel()));
}

void ChooseLocationTournamentModel::Fire() {
  _shown = true;
  RefreshName();
  SetDifficultText(TournamentSkillName(_tournament.CareerLevel()));
}

void ChooseLocationTournamentModel::Close() {}

void ChooseLocationTournamentModel::RefreshName() {
  _nameLabel = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void ChooseLocationTournamentModel::PressContinue() {
  if (_tournament.services.ui) _tournament.services.ui->ShowScreen(TournamentScreen::Tournament);
}

void ChooseLocationTournamentModel::OnBack() {
  // With a career in progress, back leads to the main panel; only without one does it return to
  // the new-tournament screen.
  if (_tournament.CurrentTournament()) {
    if (_tournament.services.menu) _tournament.services.menu->OpenMainPanel();
  } else if (_tournament.services.ui) {
    _tournament.services.ui->ShowScreen(TournamentScreen::NewTournament);
  }
}

void ChooseLocationTournamentModel::SetDifficultText(const std::string& message) {
  _difficultyLabel = Tournament::Logic::DifficultyLabel(message);
}

// The label is made from the argument at once, without waiting for the next Fire.
void ChooseLocationTournamentModel::ChooseSkill(TournamentSkill skill) {
  _tournament.SetLevel(skill);
  SetDifficultText(TournamentSkillName(skill));
}

// [SECTION] ResultTournamentScreen

ResultTournamentScreen::ResultTournamentScreen(TournamentCareerModel& tournament,
                                               Tournament::Logic::ResultTournamentModel& view)
    : _tournament(tournament), _view(view) {}

// Fills in only the player's name; the result's texts and buttons come from the view's Manage.
void ResultTournamentScreen::Fire() {
  _shown = true;
  if (_tournament.services.menu) {
    _tournament.services.menu->SetStateBackground(true);
    _tournament.services.menu->SetActiveMenu();
  }
  _view.name = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void ResultTournamentScreen::Close() {
  // Tested so that closing a screen that was never shown does not touch the champion's sound.
  if (_shown) _view.Host().StopWorldChampion();
  _view.winButtons = false;
  _view.share = false;
  _view.crown = false;
}

void ResultTournamentScreen::Continue() {
  if (_tournament.services.ui) _tournament.services.ui->ShowScreen(TournamentScreen::Tournament);
}

void ResultTournamentScreen::PressHome() {
  _view.PressHome();
}

void ResultTournamentScreen::PressNextTournament() {
  // Close clears winButtons, so after it a press does nothing until Manage sets a win again.
  if (_view.winButtons) _view.PressNextTournament();
}

// [SECTION] ResultWorldTournamentModel

ResultWorldTournamentModel::ResultWorldTournamentModel(
    TournamentCareerModel& tournament, Tournament::Logic::IResultTournamentHost* host)
    : _tournament(tournament), _host(host) {}

void ResultWorldTournamentModel::Fire() {
  if (_tournament.services.menu) _tournament.services.menu->SetActiveMenu();
  // The career has not been cleared yet: these are the finished career's texts.
  if (_tournament.champion) {
    name = _tournament.champion->name;
    level = _tournament.champion->level;
    time = _tournament.champion->time;
  }
  // Raised after the copies, so listeners find the texts in place.
  _winShown.Raise();
  _shown = true;
}

void ResultWorldTournamentModel::Close() {
  if (_shown && _host) _host->StopWorldChampion();
  // Cleared so that a second Close does not stop the sound again.
  _shown = false;
}

void ResultWorldTournamentModel::PressHome() {
  if (_tournament.services.menu) _tournament.services.menu->OpenMainPanel();
  // Clears the popup after the main panel has been requested.
  if (_tournament.services.ui) _tournament.services.ui->ShowPopup(TournamentPopup::None);
}

ResultWorldTournamentModel::Rect ResultWorldTournamentModel::FitBackground(float width,
                                                                         float height) const {
  // The height test comes first to avoid dividing by zero; a screen of height 0 is laid out as a
  // phone.
  const bool tablet = height > 0 && width / height <= ScreenRatioForTablet;
  Rect r = tablet ? _backForTablet : _backForPhones;
  // Shifts a copy, so repeated calls do not add up. A stored y of 900 gives 50 on a tablet; on a
  // phone it gives 200.
  r.y -= tablet ? 850.0f : 700.0f;
  return r;
}

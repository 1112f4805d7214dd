#include "tournament/tournament_screens.h"

namespace {
std::string PlayerName(const TournamentView& t) {
  return t.services.playerName ? t.services.playerName() : std::string();
}
}  // namespace

// [SECTION] NewTournamentView

NewTournamentView::NewTournamentView(TournamentView& tournament) : _tournament(tournament) {}

void NewTournamentView::Fire() {
  _shown = true;
  RefreshName();
}

void NewTournamentView::Close() {}

void NewTournamentView::RefreshName() {
  _nameLabel = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void NewTournamentView::PressContinue() {
  if (_tournament.services.ui)
    _tournament.services.ui->ShowScreen(TournamentScreen::ChooseLocationTournament);
}

// [SECTION] ChooseLocationTournamentView

ChooseLocationTournamentView::ChooseLocationTournamentView(TournamentView& tournament)
    : _tournament(tournament) {
  SetDifficultText(TournamentSkillName(_tournament.CareerLevel()));
}

void ChooseLocationTournamentView::Fire() {
  _shown = true;
  RefreshName();
  SetDifficultText(TournamentSkillName(_tournament.CareerLevel()));
}

void ChooseLocationTournamentView::Close() {}

void ChooseLocationTournamentView::RefreshName() {
  _nameLabel = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void ChooseLocationTournamentView::PressContinue() {
  if (_tournament.services.ui) _tournament.services.ui->ShowScreen(TournamentScreen::Tournament);
}

void ChooseLocationTournamentView::OnBack() {
  if (_tournament.CurrentTournament()) {
    if (_tournament.services.menu) _tournament.services.menu->OpenMainPanel();
  } else if (_tournament.services.ui) {
    _tournament.services.ui->ShowScreen(TournamentScreen::NewTournament);
  }
}

void ChooseLocationTournamentView::SetDifficultText(const std::string& message) {
  _difficultyLabel = Tournament::Logic::DifficultyLabel(message);
}

void ChooseLocationTournamentView::ChooseSkill(TournamentSkill skill) {
  _tournament.SetLevel(skill);
  SetDifficultText(TournamentSkillName(skill));
}

// [SECTION] ResultTournamentScreen

ResultTournamentScreen::ResultTournamentScreen(TournamentView& tournament,
                                               Tournament::Logic::ResultTournamentView& view)
    : _tournament(tournament), _view(view) {}

void ResultTournamentScreen::Fire() {
  _shown = true;
  if (_tournament.services.menu) {
    _tournament.services.menu->SetStateBackground(true);
    _tournament.services.menu->SetActiveMenu();
  }
  _view.name = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void ResultTournamentScreen::Close() {
  if (_shown && _view.stopWorldChampion) _view.stopWorldChampion();
  _view.winButtons = false;
  _view.share = false;
  _view.crown = false;
}

void ResultTournamentScreen::Continue() {
  if (_tournament.services.ui) _tournament.services.ui->ShowScreen(TournamentScreen::Tournament);
}

void ResultTournamentScreen::PressHome() {
  if (_view.onHome) _view.onHome();
}

void ResultTournamentScreen::PressNextTournament() {
  if (_view.winButtons && _view.onNextTournament) _view.onNextTournament();
}

// [SECTION] ResultWorldTournamentView

ResultWorldTournamentView::ResultWorldTournamentView(TournamentView& tournament)
    : _tournament(tournament) {}

void ResultWorldTournamentView::Fire() {
  if (_tournament.services.menu) _tournament.services.menu->SetActiveMenu();
  // The career has not been cleared yet: these are the finished career's texts.
  if (_tournament.champion) {
    name = _tournament.champion->name;
    level = _tournament.champion->level;
    time = _tournament.champion->time;
  }
  if (playWinEffect) playWinEffect();
  _shown = true;
}

void ResultWorldTournamentView::Close() {
  if (_shown && stopWorldChampion) stopWorldChampion();
  _shown = false;
}

void ResultWorldTournamentView::PressHome() {
  if (_tournament.services.menu) _tournament.services.menu->OpenMainPanel();
  if (_tournament.services.ui) _tournament.services.ui->ShowPopup(TournamentPopup::None);
}

ResultWorldTournamentView::Rect ResultWorldTournamentView::FitBackground(float width,
                                                                         float height) const {
  const bool tablet = height > 0 && width / height <= ScreenRatioForTablet;
  Rect r = tablet ? _backForTablet : _backForPhones;
  r.y -= tablet ? 850.0f : 700.0f;
  return r;
}

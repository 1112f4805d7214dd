#include "tournament/tournament_screens.h"


namespace {
std::string PlayerName(const TournamentView& t) {
  return t.services.playerName ? t.services.playerName() : std::string();
}
}  // namespace

// [SECTION] NewTournamentView

NewTournamentView::NewTournamentView(platform::SceneObject& object, TournamentView& tournament)
    : _object(object), _tournament(tournament) {
  _object.SetActive(false);
}

void NewTournamentView::Fire(ActiveObjectCallback callback) {
  _object.SetActive(true);
  RefreshName();
  if (callback) callback(_object);
}

void NewTournamentView::Close() {
  _object.SetActive(false);
}

void NewTournamentView::RefreshName() {
  _nameLabel = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void NewTournamentView::PressContinue() {
  if (_tournament.services.views)
    _tournament.services.views->Fire(UIViewState::ChooseLocationTournament);
}

// [SECTION] ChooseLocationTournamentView

ChooseLocationTournamentView::ChooseLocationTournamentView(platform::SceneObject& object,
                                                           TournamentView& tournament)
    : _object(object), _tournament(tournament) {
  _object.SetActive(false);
  SetDifficultText(TournamentSkillName(_tournament.Level()));
}

void ChooseLocationTournamentView::Fire(ActiveObjectCallback callback) {
  _object.SetActive(true);
  RefreshName();
  if (callback) callback(_object);
}

void ChooseLocationTournamentView::Close() {
  _object.SetActive(false);
}

void ChooseLocationTournamentView::RefreshName() {
  _nameLabel = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void ChooseLocationTournamentView::PressContinue() {
  if (_tournament.services.views) _tournament.services.views->Fire(UIViewState::Tournament);
}

void ChooseLocationTournamentView::OnBack() {
  if (_tournament.CurrentTournament()) {
    if (_tournament.services.menu) _tournament.services.menu->OpenMainPanel();
  } else if (_tournament.services.views) {
    _tournament.services.views->Fire(UIViewState::NewTournament);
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

ResultTournamentScreen::ResultTournamentScreen(platform::SceneObject& object,
                                               TournamentView& tournament,
                                               Tournament::Logic::ResultTournamentView& view)
    : _object(object), _tournament(tournament), _view(view) {
  _object.SetActive(false);
}

void ResultTournamentScreen::Fire(ActiveObjectCallback) {
  _object.SetActive(true);
  if (_tournament.services.menu) {
    _tournament.services.menu->SetStateBackground(true);
    _tournament.services.menu->SetActiveMenu();
  }
  _view.name = Tournament::Logic::NameLabel(PlayerName(_tournament));
}

void ResultTournamentScreen::Close() {
  if (_object.ActiveSelf() && _view.stopWorldChampion) _view.stopWorldChampion();
  _object.SetActive(false);
  _view.winButtons = false;
  _view.share = false;
  _view.crown = false;
}

void ResultTournamentScreen::Continue() {
  if (_tournament.services.views) _tournament.services.views->Fire(UIViewState::Tournament);
}

void ResultTournamentScreen::PressHome() {
  if (_view.onHome) _view.onHome();
}

void ResultTournamentScreen::PressNextTournament() {
  if (_view.winButtons && _view.onNextTournament) _view.onNextTournament();
}

// [SECTION] ResultWorldTournamentView

ResultWorldTournamentView::ResultWorldTournamentView(platform::SceneObject& object,
                                                     TournamentView& tournament)
    : _object(object), _tournament(tournament) {
  _object.SetActive(false);
}

platform::SceneObject& ResultWorldTournamentView::Fire() {
  if (_tournament.services.menu) _tournament.services.menu->SetActiveMenu();
  // The career has not been cleared yet: these are the finished career's texts.
  if (_tournament.champion) {
    name = _tournament.champion->name;
    level = _tournament.champion->level;
    time = _tournament.champion->time;
  }
  if (playWinEffect) playWinEffect();
  _object.SetActive(true);
  return _object;
}

void ResultWorldTournamentView::Close() {
  if (_object.ActiveSelf() && stopWorldChampion) stopWorldChampion();
  _object.SetActive(false);
}

void ResultWorldTournamentView::PressHome() {
  if (_tournament.services.menu) _tournament.services.menu->OpenMainPanel();
  if (_tournament.services.popups) _tournament.services.popups->Fire(PopupType::None);
}

ResultWorldTournamentView::Rect ResultWorldTournamentView::FitBackground(float width,
                                                                         float height) const {
  const bool tablet = height > 0 && width / height <= ScreenRatioForTablet;
  Rect r = tablet ? _backForTablet : _backForPhones;
  r.y -= tablet ? 850.0f : 700.0f;
  return r;
}

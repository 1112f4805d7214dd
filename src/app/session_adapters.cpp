/*
 * Translates the game session's own screens, popups, metrics and outcomes into the app's view
 * states, popup types, statistics and opponent records. Screen and popup requests are fired at
 * `_views` and `_popups`, and questions about what is shown are answered from those same objects,
 * so no second copy of the state is kept here. Finished games change the opponent's counters and
 * are then passed on to `_keeping`, while counts and playing time go through StatisticData to the
 * store.
 */
#include "app/session_adapters.h"

#include "opponents/statistic_data.h"

// ShowScreen and IsScreenShown both depend on this mapping, so a screen added here can be both
// shown and recognised. A value outside the listed ones gives None.
UIViewState SessionUi::ToViewState(SessionScreen screen) {
  switch (screen) {
    case SessionScreen::Gameplay:
      return UIViewState::Gameplay;
    case SessionScreen::Pause:
      return UIViewState::Pause;
    case SessionScreen::GameOver:
      return UIViewState::GameOver;
    case SessionScreen::ReviewBoard:
      return UIViewState::ReviewBoard;
    case SessionScreen::Tournament:
      return UIViewState::Tournament;
    case SessionScreen::Menu:
      return UIViewState::Menu;
  }
  return UIViewState::None;
}

void SessionUi::ShowScreen(SessionScreen screen) {
  _views.Fire(ToViewState(screen));
}

void SessionUi::ShowScreenWith(SessionScreen screen, std::function<void()> onShown) {
  // An empty callback takes the plain path, since calling an empty std::function would throw once
  // the screen appeared.
  if (!onShown) {
    ShowScreen(screen);
    return;
  }
  _views.Fire(ToViewState(screen), [onShown](platform::SceneObject&) { onShown(); });
}

bool SessionUi::IsScreenShown(SessionScreen screen) const {
  // With no current view the answer is false for every screen.
  const IView* current = _views.CurrentState();
  return current && current->Type() == ToViewState(screen);
}

void SessionUi::ShowPopup(SessionPopup popup) {
  switch (popup) {
    case SessionPopup::None:
      _popups.Fire(PopupType::None);
      break;
    case SessionPopup::Promotion:
      _popups.Fire(PopupType::Promotion);
      break;
    case SessionPopup::KnockOutTree:
      // These popup pairs are mapped back in CurrentPopup; a change to one switch needs the same
      // change in the other.
      _popups.Fire(PopupType::VisualBrackest);
      break;
    case SessionPopup::SwissTable:
      _popups.Fire(PopupType::Brackest);
      break;
    case SessionPopup::Warning:
      break;
  }
}

SessionPopup SessionUi::CurrentPopup() const {
  const IPopup* current = _popups.CurrentState();
  if (!current) return SessionPopup::None;
  switch (current->Type()) {
    case PopupType::Promotion:
      return SessionPopup::Promotion;
    case PopupType::VisualBrackest:
      return SessionPopup::KnockOutTree;
    case PopupType::Brackest:
      return SessionPopup::SwissTable;
    // Popups the session has no name for are reported as None, so None does not prove that nothing
    // is open.
    default:
      return SessionPopup::None;
  }
}

void SessionRecords::Count(Metric metric) {
  StatisticMetrics m = StatisticMetrics::Win;
  switch (metric) {
    case Metric::Win:
      m = StatisticMetrics::Win;
      break;
    case Metric::Lose:
      m = StatisticMetrics::Lose;
      break;
    case Metric::Draw:
      m = StatisticMetrics::Draw;
      break;
    case Metric::EnPassant:
      m = StatisticMetrics::EnPassant;
      break;
    case Metric::CheckToPlayer:
      m = StatisticMetrics::CheckToPlayer;
      break;
    case Metric::CheckToBot:
      m = StatisticMetrics::CheckToBot;
      break;
    case Metric::Promotion:
      m = StatisticMetrics::Promotion;
      break;
  }
  // The statistics are loaded afresh for each count, so the update starts from what the store
  // holds now. The empty span is there because only GameplayTime carries a duration.
  StatisticData::Load(_store).Update(m, {}, _store);
}

void SessionRecords::AddGameplayTime(double seconds) {
  const auto span = std::chrono::duration_cast<TimeSpan>(std::chrono::duration<double>(seconds));
  StatisticData::Load(_store).Update(StatisticMetrics::GameplayTime, span, _store);
}

OpponentSummary SessionRecords::ActiveOpponent() const {
  const OpponentData* tournament = _keeping.TournamentOpponent();
  // A tournament opponent, when there is one, takes precedence over the regular one. The summary
  // is a copy, so later results do not show in it.
  const OpponentData& o = tournament ? *tournament : _opponent;
  OpponentSummary s;
  s.Name = o.Name;
  s.Gender = o.Gender;
  s.Win = o.Win;
  s.Lose = o.Lose;
  s.Draw = o.Draw;
  s.Level = o.Level;
  return s;
}

void SessionRecords::RecordOpponentResult(GameOutcome outcome) {
  switch (outcome) {
    case GameOutcome::Win:
      // The outcome is the player's, while the counters are the opponent's, so they are crossed: a
      // player's win turns an opponent's 2 wins and 1 loss into 2 and 2. `Loosed` is set here and
      // not cleared by later results.
      _opponent.Loosed = true;
      _opponent.Lose += 1;
      break;
    case GameOutcome::Lose:
      _opponent.Win += 1;
      break;
    case GameOutcome::Draw:
      _opponent.Draw += 1;
      break;
  }
  // Comes after the switch so that `_keeping` receives the updated counters.
  _keeping.OpponentRecorded(_opponent);
}

void SessionRecords::GameComplete(bool tournament, const std::string& result) {
  _analytics.LogEvent(
      tournament ? AnalyticsEvent::TournamentGameComplete : AnalyticsEvent::RegularGameComplete,
      AnalyticsEvent::Result, result);
  _keeping.GameCompleted(tournament);
}

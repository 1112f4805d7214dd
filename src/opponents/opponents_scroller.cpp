/*
 * Keeps one card per catalogue record, tracks the selected card and reports each pick through
 * hooks, any of which may be left empty. Build comes first: it fills the card list and restores
 * the stored selection. Presses, showing the gallery and saving then all go through
 * AcivateOpponent, which moves the selection, refills the detail panel and restyles the
 * neighbours. Cards point into the catalogue's vector, so after that vector reallocates Build has
 * to run again before a card is used.
 */
#include "opponents/opponents_scroller.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/prefs.h"

void OpponentView::SetIcon(const OpponentPicture& picture) {
  if (!picture.empty()) _icon = picture;
}

void OpponentView::SetTransparency(float t) {
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (!(t >= 0 && t <= 1)) throw std::out_of_range("card transparency outside 0..1");
  _alpha = t;
}

std::string SkillLine(const OpponentData& data, const std::string& unratedWith) {
  if (!unratedWith.empty())
    return fmt::format("{}\t <color=\"white\"> unrated with {}</color>",
                       AiClassificationName(data.Clasification), unratedWith);
  return fmt::format("{}\t <color=\"white\"> RATING: {}</color>",
                     AiClassificationName(data.Clasification), data.Rating);
}

OpponentsScroller::OpponentsScroller(AiDatas& datas, PrefsStore& store, Hooks hooks)
    : _datas(datas), _store(store), _hooks(std::move(hooks)) {}

void OpponentsScroller::Build() {
  _opponentViews.clear();
  for (const OpponentData& entry : _datas.Opponents) {
    OpponentView card;
    card.Data = &entry;
    card.SetIcon(entry.Icon);
    card.SetWinState(entry.Loosed);
    _opponentViews.push_back(card);
  }
  NumberActiveOpponent = _store.GetInt(kLastOpponentKey, 0);
  // A stored index the catalogue no longer reaches (it shrank) falls back to the first card.
  if (NumberActiveOpponent < 0 || NumberActiveOpponent >= CountOpponents())
    NumberActiveOpponent = 0;
  // With no cards the index stays 0 but names nothing, and AcivateOpponent would throw on it.
  if (_opponentViews.empty()) return;
  AcivateOpponent(NumberActiveOpponent, true);
}

void OpponentsScroller::OnEnable() {
  if (_opponentViews.empty()) return;
  // The strip moves left one step per card before the selected one: card 2 gives -600.
  _stripX = static_cast<float>(NumberActiveOpponent) * -kCardStep;
  AcivateOpponent(NumberActiveOpponent, true);
  UpdateStateBots();
}

void OpponentsScroller::Press(int index) {
  if (_hooks.closeWarning) _hooks.closeWarning();
  AcivateOpponent(index, true);
}

const OpponentView& OpponentsScroller::CurrentOpponent() const {
  // at() throws std::out_of_range when the gallery has no cards.
  return _opponentViews.at(static_cast<size_t>(NumberActiveOpponent));
}

void OpponentsScroller::AcivateOpponent(int index, bool mainMenu) {
  // Checked before anything changes, so a bad index leaves the old selection and panel intact.
  if (index < 0 || index >= CountOpponents())
    throw std::out_of_range("not a card of this gallery: " + std::to_string(index));
  for (OpponentView& card : _opponentViews) card.Unselect();
  if (_hooks.pointContinueToPreGame) _hooks.pointContinueToPreGame();
  NumberActiveOpponent = index;
  OpponentView& card = _opponentViews[static_cast<size_t>(index)];
  card.Select();
  UpdateInfoOpponent(*card.Data);
  if (mainMenu) {
    if (_hooks.setActiveOpponent) _hooks.setActiveOpponent(*card.Data);
    if (_hooks.setEngineOptions)
      _hooks.setEngineOptions(card.Data->Level, true, card.Data->Personality, card.Data->Book);
  }
  UpdateViews();
}

void OpponentsScroller::UpdateInfoOpponent(const OpponentData& data) {
  _name = data.Name;
  _skill = SkillLine(data, _unratedWith);
  _description = data.Description;
  _country = data.CountryName;
  _countryFlag = data.Country;
}

void OpponentsScroller::SetUnratedWith(std::string engineName) {
  _unratedWith = std::move(engineName);
  // Before Build there is no card to read, so the name just waits for the next selection.
  if (NumberActiveOpponent >= 0 && NumberActiveOpponent < static_cast<int>(_opponentViews.size()))
    UpdateInfoOpponent(*_opponentViews[static_cast<size_t>(NumberActiveOpponent)].Data);
}

void OpponentsScroller::UpdateStateBots() {
  // Only switches marks on; Build is what sets them afresh from Loosed.
  for (size_t i = 0; i < _opponentViews.size() && i < _datas.Opponents.size(); ++i)
    if (_datas.Opponents[i].Loosed) _opponentViews[i].SetWinState(true);
}

void OpponentsScroller::SaveOpponent(const OpponentData& data, int index) {
  // Goes first because it throws on a bad index, before that index could be stored.
  AcivateOpponent(index, true);
  if (_hooks.pointContinueToPreGame) _hooks.pointContinueToPreGame();
  _store.SetInt(kLastOpponentKey, index);
  // Runs after the selection so that the caller's record, not the card's, ends up as the active
  // opponent.
  if (_hooks.setActiveOpponent) _hooks.setActiveOpponent(data);
}

void OpponentsScroller::StoreSelection() {
  _store.SetInt(kLastOpponentKey, NumberActiveOpponent);
}

// Neighbours fade and shrink together with distance. With five cards and card 3 selected, cards 0,
// 1 and 2 get 0.7, 0.8 and 0.9, and card 4 gets 0.7 + 0.3 * 1/2 = 0.85.
void OpponentsScroller::UpdateViews() {
  const int n = NumberActiveOpponent;
  const int c = CountOpponents();
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  auto style = [&](int i, float f) {
    OpponentView& card = _opponentViews[static_cast<size_t>(i)];
    card.SetTransparency(f);
    card.SetSize({f, f, f});
  };
  // With n = 0 this loop does not run, so nothing is divided by zero; below, c - n is at least 1
  // because n is a valid index.
  for (int i = n - 1; i >= 0; --i)
    style(i, lerp(0.7f, 1.0f, static_cast<float>(i) / static_cast<float>(n)));
  for (int i = c - 1; i >= n + 1; --i)
    style(i, lerp(0.7f, 1.0f, std::abs(static_cast<float>(i - c) / static_cast<float>(c - n))));
}

/*
 * Keeps the display state of the location cards and the icon row as plain values that are read
 * back through getters. Selecting by index drives the whole strip through each card's Select,
 * Unselect and SetState, while selecting by pointer moves only the highlight. ResetView locks the
 * cards again.
 */
#include "tournament/locations.h"

#include <stdexcept>

#include <fmt/format.h>

namespace Scripts::Locations {

void LocationView::SetState(StateLocationView state, const LocationData& data) {
  _state = state;
  // Only the active state rewrites the text; a card that turns complete or locked keeps its last
  // one.
  if (state == StateLocationView::Active)
    _progress = fmt::format("{}/{}", data.Progress, data.TotalMatch);
}

void LocationView::Select() {
  _scale = 1.1f;
  _borderSelected = true;
}

void LocationView::Unselect() {
  _scale = 1.0f;
  _borderSelected = false;
}

void LocationScroller::Init(std::function<void()> onBracketClick) {
  for (LocationView& v : _views) v.SubscribeBrackets(onBracketClick);
}

void LocationScroller::SelectLocation(int index, const LocationData& data) {
  if (index < 0 || index >= static_cast<int>(_views.size()))
    throw std::out_of_range(
        fmt::format("location index {} outside 0..{}", index, _views.size() - 1));
  for (int i = 0; i < static_cast<int>(_views.size()); ++i) {
    LocationView& v = _views[static_cast<std::size_t>(i)];
    if (i == index) {
      v.Select();
      v.SetState(StateLocationView::Active, data);
      // Card 2 puts the strip at 2 * -457 = -914.
      _contentX = static_cast<float>(index) * -WightOneView;
    } else if (i < index) {
      v.SetState(StateLocationView::Complete, data);
      v.Unselect();
    } else {
      v.Unselect();
    }
  }
}

void LocationScroller::SelectLocation(LocationView* locationView) {
  if (!locationView) throw std::invalid_argument("locationView");
  for (LocationView& v : _views) {
    // Cards are told apart by address, so a pointer to a card outside this scroller leaves nothing
    // selected.
    if (&v == locationView)
      v.Select();
    else
      v.Unselect();
  }
}

int LocationScroller::SelectedIndex() const {
  for (std::size_t i = 0; i < _views.size(); ++i)
    if (_views[i].BorderSelected()) return static_cast<int>(i);
  return -1;
}

void LocationScroller::ResetView() {
  for (LocationView& v : _views) {
    v.Unselect();
    v.SetState(StateLocationView::Locked, LocationData(0, 0));
  }
}

void LocationLight::SelectIcon(int index) {
  for (int i = 0; i < static_cast<int>(_icons.size()); ++i) {
    // The row fills up to the level: index 2 selects icons 0, 1 and 2 and clears 3 and 4.
    if (i <= index)
      _icons[static_cast<std::size_t>(i)].Select();
    else
      _icons[static_cast<std::size_t>(i)].Unselect();
  }
  _light = index;
}

}  // namespace Scripts::Locations

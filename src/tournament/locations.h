// The five levels shown as locations: a strip of cards on the tournament screen (done, in
// progress with "{0}/{1}", locked) and a row of five icons with a light on the current level.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Scripts::Locations {

enum class StateLocationView { Locked = 0, Active = 1, Complete = 2 };

struct LocationData {
  int Progress = 0;
  int TotalMatch = 0;
  // The total is never below the progress.
  LocationData(int progress, int totalMatch)
      : Progress(progress), TotalMatch(progress > totalMatch ? progress : totalMatch) {}
};

// One card.
class LocationView {
 public:
  void SetState(StateLocationView state, const LocationData& data);
  void Select();
  void Unselect();
  void SubscribeBrackets(std::function<void()> onClick) { _bracket.push_back(std::move(onClick)); }
  // The card's bracket button.
  void PressBracket() const {
    for (const auto& f : _bracket) f();
  }

  StateLocationView State() const { return _state; }
  bool LockShown() const { return _state == StateLocationView::Locked; }
  bool CompleteShown() const { return _state == StateLocationView::Complete; }
  const std::string& ProgressText() const { return _progress; }
  float Scale() const { return _scale; }
  bool BorderSelected() const { return _borderSelected; }

 private:
  std::vector<std::function<void()>> _bracket;
  StateLocationView _state = StateLocationView::Locked;
  std::string _progress;
  float _scale = 1.0f;
  bool _borderSelected = false;
};

// The strip of five cards, in level order.
class LocationScroller {
 public:
  static constexpr float WightOneView = 457.0f;

  void Init(std::function<void()> onBracketClick);
  // Shows the strip at level `index`: earlier cards complete, this one active and selected,
  // later ones as they were. An index outside the cards is std::out_of_range.
  void SelectLocation(int index, const LocationData& data);
  // Selects `locationView` only; a null card is std::invalid_argument.
  void SelectLocation(LocationView* locationView);
  // Every card unselected and locked.
  void ResetView();

  // The selected card's index; -1 when none is selected.
  int SelectedIndex() const;
  std::array<LocationView, 5>& LocationViews() { return _views; }
  const std::array<LocationView, 5>& LocationViews() const { return _views; }
  // The strip's x position: the current level's card times -WightOneView.
  float ContentX() const { return _contentX; }

 private:
  std::array<LocationView, 5> _views;
  float _contentX = 0;
};

class LocationIcon {
 public:
  void Select() { _selected = true; }
  void Unselect() { _selected = false; }
  bool Selected() const { return _selected; }

 private:
  bool _selected = false;
};

// The icon row; the light stands on the current level's icon.
class LocationLight {
 public:
  void SelectIcon(int index);
  const std::array<LocationIcon, 5>& Icons() const { return _icons; }
  int Light() const { return _light; }

 private:
  std::array<LocationIcon, 5> _icons;
  int _light = 0;
};

}  // namespace Scripts::Locations

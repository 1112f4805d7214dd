// The opponent gallery's model: one card per catalogue entry in catalogue order, the selected
// card, the detail panel's texts and the cards' fades and sizes. The new-game screen draws it and
// turns presses, the wheel, arrow keys and drags into calls here; the menu controller and the
// engine bridge hear of every pick through the hooks.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "opponents/opponent_data.h"

class PrefsStore;

// The preference key of the last opponent a game was started against (a card index).
inline constexpr const char* kLastOpponentKey = "LastOpponent";

// One card of the gallery.
class OpponentView {
 public:
  // The record this card shows (a catalogue entry).
  const OpponentData* Data = nullptr;

  // Shows the portrait; an empty picture leaves the card's image as it is.
  void SetIcon(const OpponentPicture& picture);
  void SetWinState(bool state) { _check = state; }
  void Select() { _selected = true; }
  void Unselect() { _selected = false; }
  // Alpha of the whole card; outside 0..1 is an argument-out-of-range error.
  void SetTransparency(float t);
  void SetSize(std::array<float, 3> size) { _size = size; }

  const OpponentPicture& Icon() const { return _icon; }
  bool Checked() const { return _check; }
  bool Selected() const { return _selected; }
  float Transparency() const { return _alpha; }
  std::array<float, 3> Size() const { return _size; }

 private:
  OpponentPicture _icon;
  bool _check = false;
  bool _selected = false;
  float _alpha = 1;
  std::array<float, 3> _size = {1, 1, 1};
};

class OpponentsScroller {
 public:
  // How a pick reaches the rest of the game.
  struct Hooks {
    // The menu controller's active opponent becomes this record.
    std::function<void(const OpponentData&)> setActiveOpponent;
    // The engine is set up for the record (SetEngineOptions(Level, true, Personality, Book)).
    std::function<void(int level, bool own, AiPersonality personality, AiBook book)>
        setEngineOptions;
    // The new-game screen's continue button leads to the pre-game customisation.
    std::function<void()> pointContinueToPreGame;
    // A press on a card first closes the question popup.
    std::function<void()> closeWarning;
  };

  // The distance between two cards in the strip's units.
  static constexpr float kCardStep = 300;

  OpponentsScroller(AiDatas& datas, PrefsStore& store, Hooks hooks);

  // Makes the cards and selects the card stored under "LastOpponent" (card 0 when there is none
  // or it names no card).
  void Build();
  // Each time the gallery is shown: the strip moves to the selected card, which is selected
  // again, and the beaten marks are refreshed.
  void OnEnable();
  // A press on card `index`: closes the question popup, then selects the card.
  void Press(int index);

  // Selects card `index`; one that is not a card of this gallery is an argument-out-of-range
  // error. With `mainMenu` the record becomes the active opponent and the engine is set up.
  void AcivateOpponent(int index, bool mainMenu);
  void UpdateInfoOpponent(const OpponentData& data);
  // The measured ratings do not hold for the engine named: the cards say "unrated with
  // <engine name>" instead. Empty shows the ratings again.
  void SetUnratedWith(std::string engineName);
  // Shows the beaten mark of every opponent the player has beaten.
  void UpdateStateBots();
  // Selects the card, stores `index` under "LastOpponent" and makes `data` the active opponent.
  void SaveOpponent(const OpponentData& data, int index);
  // Restyles the cards by their distance from the selected one.
  void UpdateViews();
  // Stores the selection under "LastOpponent" (when a game is started against it).
  void StoreSelection();

  int NumberActiveOpponent = 0;
  const OpponentView& CurrentOpponent() const;
  int CountOpponents() const { return static_cast<int>(_opponentViews.size()); }
  const std::vector<OpponentView>& Cards() const { return _opponentViews; }
  AiDatas& Datas() { return _datas; }

  // The detail panel.
  const std::string& NameLabel() const { return _name; }
  const std::string& SkillLabel() const { return _skill; }
  const std::string& DescriptionLabel() const { return _description; }
  const std::string& CountryLabel() const { return _country; }
  const OpponentPicture& CountryFlag() const { return _countryFlag; }
  // The strip's local x position.
  float StripX() const { return _stripX; }

 private:
  AiDatas& _datas;
  PrefsStore& _store;
  Hooks _hooks;
  std::vector<OpponentView> _opponentViews;
  std::string _name, _skill, _description, _country;
  std::string _unratedWith;
  OpponentPicture _countryFlag;
  float _stripX = 0;
};

// The skill line of the detail panel: "{class}\t <color="white"> RATING: {rating}</color>", or
// "... unrated with {engine}" when the ratings do not hold for the engine that plays.
std::string SkillLine(const OpponentData& data, const std::string& unratedWith = "");

// Controls that keep the player's choices in the preference store: a selector cycling through
// options ("Select_" + id), an on/off switch ("Switch_" + id, 1 on, -1 off), a toggle that saves
// itself (id + "Toggle", "True"/"False"), the loaders that apply stored values at start, and
// the low-graphics switch. The screens draw them; these objects hold their state.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/event.h"

class ISoundPlayer;
class PrefsStore;

namespace UI {

// One option of a selector: what runs when it becomes the chosen one, and its label.
struct SelectedContainer {
  std::vector<std::function<void()>> OnActive;
  std::string Text;

  SelectedContainer() = default;
  SelectedContainer(std::function<void()> action, std::string text)
      : OnActive{std::move(action)}, Text(std::move(text)) {}
  SelectedContainer(std::vector<std::function<void()>> actions, std::string text)
      : OnActive(std::move(actions)), Text(std::move(text)) {}
};

class Select {
 public:
  // Kept in `store`, as are the switch and the toggle below.
  Select(PrefsStore& store, std::string saveId, std::string nameSelector, bool saveChoose = true);

  // The stored index (0 when absent or not persisted), then UpdateActiveContainer. An index
  // past the options falls back to the first option, which is applied.
  void LoadData();
  void SaveData();
  void Left();
  void Right();
  void UpdateActiveContainer();
  // Chooses an option by index (a script's set, a click on a row).
  void Choose(int index);
  void AddContainer(const SelectedContainer* container);
  void RemoveContainer(const SelectedContainer* container);

  const std::vector<SelectedContainer>& Containers() const { return _containers; }
  std::vector<std::string> Texts() const;
  int Index() const { return _indexActiveContainer; }
  const std::string& TextContainer() const { return _textContainer; }
  const std::string& NameSelector() const { return _nameSelector; }
  std::string Key() const { return "Select_" + _saveId; }

  // Raised with the chosen option.
  std::vector<std::function<void(const SelectedContainer&)>> OnChageContainer;

 private:
  PrefsStore& _store;
  bool _saveChoose;
  std::string _saveId;
  std::string _nameSelector;
  std::vector<SelectedContainer> _containers;
  int _indexActiveContainer = 0;
  std::string _textContainer;
};

// Applies every selector's stored choice, in order (at start, with their screens hidden).
class SelectController {
 public:
  std::vector<Select*> Selects;
  void OnEnable() {
    for (Select* s : Selects) s->LoadData();
  }
};

class Switch {
 public:
  Switch(PrefsStore& store, std::string saveId, bool defaultValue, bool saved = true,
         std::string textOn = "ON", std::string textOff = "OFF");

  bool State() const { return _state; }
  // Stores the state, slides the knob, colours the labels, raises OnChangeState, clicks, saves.
  void SetState(bool value);
  // Pressing the switch flips it.
  void Press() { SetState(!_state); }
  std::string SaveId() const { return "Switch_" + _saveId; }
  // The knob's x: +6 on, -6 off.
  float SliderX() const { return _sliderX; }
  // The labels' alpha: 1 for the current state's label, 0.5 for the other.
  float AlphaOn() const { return _state ? 1.0f : 0.5f; }
  float AlphaOff() const { return _state ? 0.5f : 1.0f; }
  const std::string& TextOn() const { return _textOn; }
  const std::string& TextOff() const { return _textOff; }
  bool DefaultValue() const { return _defaultValue; }
  bool Saved() const { return _saved; }
  PrefsStore& Store() const { return _store; }

  std::vector<std::function<void(bool)>> OnChangeState;
  ISoundPlayer* _musicManager = nullptr;

 private:
  PrefsStore& _store;
  std::string _saveId;
  bool _defaultValue;
  bool _saved;
  std::string _textOn;
  std::string _textOff;
  bool _state = false;
  float _sliderX = -6;
};

class ToggleSave {
 public:
  ToggleSave(PrefsStore& store, std::string id, bool defaultState);

  bool isOn() const { return _value; }
  // Sets the value with its notification, then saves.
  void SetIsOn(bool value);
  // A click on the toggle.
  void Click() { SetIsOn(!_value); }
  // The stored text when it is a boolean ("True"/"False" in any case), else DefaultState; the
  // listeners hear the loaded value; then the value is saved.
  void Load();
  void Save();
  std::string Key() const { return ID + "Toggle"; }

  std::string ID;
  bool DefaultState;
  // Every new value, the loaded one included.
  platform::Event<bool> OnValueChanged;

 private:
  PrefsStore& _store;
  bool _value;
};

class ToggleController {
 public:
  std::vector<ToggleSave*> Toggles;
  void LoadAll() {
    for (ToggleSave* t : Toggles) t->Load();
  }
};

// The graphics switch: on gives the main light soft shadows, off none.
class LowGraphicsMode {
 public:
  LowGraphicsMode(Switch& save, std::function<void(bool shadows)> light);
  Switch& save;

 private:
  std::function<void(bool)> _light;
};

}  // namespace UI

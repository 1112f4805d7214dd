/*
 * Keeps a selector's index, a switch's state and a toggle's value in step with the preference
 * store and with whoever listens to them. Every change takes one route per control:
 * UpdateActiveContainer for Select, SetState for Switch, SetIsOn for ToggleSave. Each stores the
 * new value in the object, tells the listeners, then saves. Loading takes the same route, so a
 * stored choice is applied just like a fresh one, and listeners have to be attached before the
 * load to hear it.
 */
#include "app/ui/persisted_controls.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#include "platform/damaged_record.h"
#include "platform/prefs.h"
#include "session/session_hooks.h"

namespace UI {

// [SECTION] Select

Select::Select(PrefsStore& store, std::string saveId, std::string nameSelector, bool saveChoose)
    : _store(store),
      _saveChoose(saveChoose),
      _saveId(std::move(saveId)),
      _nameSelector(std::move(nameSelector)) {}

// With no options added yet the index is only remembered: UpdateActiveContainer returns before
// applying or saving it.
void Select::LoadData() {
  _indexActiveContainer = _saveChoose && _store.HasKey(Key()) ? _store.GetInt(Key(), 0) : 0;
  UpdateActiveContainer();
}

void Select::SaveData() {
  _store.SetInt(Key(), _indexActiveContainer);
}

void Select::Left() {
  if (_containers.empty()) return;
  const int n = static_cast<int>(_containers.size());
  // An index past the end also lands on the last option: with 3 options, 0 and 5 both give 2, and
  // 3 steps down to 2.
  _indexActiveContainer =
      _indexActiveContainer <= 0 || _indexActiveContainer > n ? n - 1 : _indexActiveContainer - 1;
  UpdateActiveContainer();
}

void Select::Right() {
  if (_containers.empty()) return;
  const int n = static_cast<int>(_containers.size());
  _indexActiveContainer = _indexActiveContainer >= n - 1 ? 0 : _indexActiveContainer + 1;
  UpdateActiveContainer();
}

void Select::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(_containers.size())) return;
  _indexActiveContainer = index;
  UpdateActiveContainer();
}

void Select::UpdateActiveContainer() {
  if (_containers.empty()) return;
  if (_indexActiveContainer < 0 || _indexActiveContainer >= static_cast<int>(_containers.size())) {
    // A stored index past the options (a list that shrank, a damaged value) would leave the
    // selector with no choice applied; the first option is.
    spdlog::warn("Selector {}: stored index {} is not one of its {} options; using the first",
                 _saveId, _indexActiveContainer, _containers.size());
    _indexActiveContainer = 0;
  }
  // A reference into _containers, so no action or listener may add or remove options while this
  // runs.
  const SelectedContainer& chosen = _containers[static_cast<std::size_t>(_indexActiveContainer)];
  for (const auto& action : chosen.OnActive)
    if (action) action();
  // Set between the two loops: the option's own actions still read the previous label from
  // TextContainer(), the listeners read the new one.
  _textContainer = chosen.Text;
  for (const auto& listener : OnChageContainer)
    if (listener) listener(chosen);
  if (_saveChoose) SaveData();
}

void Select::AddContainer(const SelectedContainer* container) {
  if (!container) throw std::invalid_argument("container == null");
  _containers.push_back(*container);
}

void Select::RemoveContainer(const SelectedContainer* container) {
  if (!container) throw std::invalid_argument("container == null");
  // Options are matched by label, not by address, since AddContainer stored a copy; of two with
  // the same label the first goes.
  auto it = std::find_if(_containers.begin(), _containers.end(),
                         [&](const SelectedContainer& c) { return c.Text == container->Text; });
  if (it == _containers.end())
    throw std::invalid_argument("container don't include in containers list");
  _containers.erase(it);
}

std::vector<std::string> Select::Texts() const {
  std::vector<std::string> texts;
  for (const SelectedContainer& c : _containers) texts.push_back(c.Text);
  return texts;
}

// [SECTION] Switch

Switch::Switch(PrefsStore& store, std::string saveId, bool defaultValue, bool saved,
               std::string textOn, std::string textOff)
    : _store(store),
      _saveId(std::move(saveId)),
      _defaultValue(defaultValue),
      _saved(saved),
      _textOn(std::move(textOn)),
      _textOff(std::move(textOff)),
      _state(defaultValue),
      _sliderX(defaultValue ? 6.0f : -6.0f) {}

// Listeners run after the state is set, so State() already agrees with their argument. Setting the
// value it already has still notifies, clicks and saves.
void Switch::SetState(bool value) {
  _state = value;
  _sliderX = value ? 6.0f : -6.0f;
  for (const auto& listener : OnChangeState)
    if (listener) listener(value);
  if (_musicManager) _musicManager->PlaySound(SoundType::Click);
  if (_saved) _store.SetInt(SaveId(), value ? 1 : -1);
}

// [SECTION] ToggleSave

ToggleSave::ToggleSave(PrefsStore& store, std::string id, bool defaultState)
    : ID(std::move(id)), DefaultState(defaultState), _store(store), _value(defaultState) {}

void ToggleSave::SetIsOn(bool value) {
  _value = value;
  OnValueChanged.Raise(value);
  Save();
}

void ToggleSave::Load() {
  bool value = DefaultState;
  if (_store.HasKey(Key())) {
    std::string text = _store.GetString(Key(), "");
    // Lower-cased so that "TRUE" and "true" both count; the unsigned char parameter keeps
    // std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "true") {
      value = true;
    } else if (text == "false") {
      value = false;
    } else {
      // Saved over below: the original is kept aside first.
      KeepDamagedRecord(_store, Key(), "toggle " + ID, _store.RawBytes(Key()).value_or(""),
                        "not True or False", {}, "the default is used");
    }
  }
  // Runs even when nothing was stored, which leaves the key holding exactly "True" or "False"
  // afterwards.
  SetIsOn(value);
}

void ToggleSave::Save() {
  _store.SetString(Key(), _value ? "True" : "False");
}

// [SECTION] LowGraphicsMode

LowGraphicsMode::LowGraphicsMode(Switch& s, std::function<void(bool)> light)
    : save(s), _light(std::move(light)) {
  // Registered before the SetState below, so the light gets the initial state too. The lambda
  // holds this object's address, so it must stay in place for as long as the switch can change.
  save.OnChangeState.push_back([this](bool on) {
    if (_light) _light(on);
  });
  if (!save.Saved()) {
    save.SetState(save.DefaultValue());
  } else {
    // The default is passed in the stored coding, 1 or -1; any number other than 1 reads as off.
    const int stored = save.Store().GetInt(save.SaveId(), save.DefaultValue() ? 1 : -1);
    save.SetState(stored == 1);
  }
}

}  // namespace UI

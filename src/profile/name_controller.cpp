/*
 * Keeps the player's name in step between memory, the preference store and the widgets that show
 * it. Changes go through SetName, which replaces an unusable value, holds it, tells listeners,
 * stores it and then refreshes the registered labels and fields. The held name keeps its case and
 * is raised to capitals on reading. The small classes at the end react to a text field's events
 * through subscriptions they hold.
 */
#include "profile/name_controller.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/prefs.h"
#include "profile/name_filter.h"

std::string UpperName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

bool HasNameCharacter(std::string_view text) {
  // Only ASCII can pass the rule, so looking at single bytes is enough.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return IsNameCharacter(static_cast<unsigned char>(c)); });
}

}  // namespace

NameController::NameController(PrefsStore& prefs) : _prefs(prefs) {
  Init();
  Refresh();
}

// SetName never holds an empty string, so Init, which comes back here through Refresh, does not
// recurse again.
std::string NameController::Name() {
  if (_name.empty()) Init();
  return UpperName(_name);
}

void NameController::SetName(std::string value) {
  // One admissible character is enough to keep the whole value: "Z !" stays as it is, while " !"
  // becomes the default.
  if (!HasNameCharacter(value)) value = std::string(kDefaultPlayerName);
  _name = value;
  OnNameUpdate.Raise(value);
  if (!_prefs.SetString(kNameKey, value)) spdlog::warn("The name could not be stored");
  Refresh();
}

void NameController::Init() {
  SetName(_prefs.GetString(kNameKey, kDefaultPlayerName));
}

void NameController::InputNameHandler(std::string name) {
  SetName(std::move(name));
  // Overwrites what SetName has just stored: for "Anna" listeners get "Anna", and the store ends
  // with "ANNA".
  _prefs.SetString(kNameKey, UpperName(_name));
}

void NameController::AddLabel(TextLabel& label) {
  _textsName.push_back(&label);
  label.text = Name();
}

void NameController::AddInputField(TextField& field) {
  _textsInputName.push_back(&field);
  field.SetText(Name());
}

void NameController::Refresh() {
  const std::string shown = Name();
  for (TextLabel* label : _textsName) label->text = shown;
  for (TextField* field : _textsInputName) field->SetText(shown);
}

bool NameController::FirstOpen() const {
  return _prefs.GetInt(kFirstOpenKey, 0) == 1;
}

void NameController::SetFirstOpen() {
  if (!_prefs.SetInt(kFirstOpenKey, 1)) spdlog::warn("FirstOpen could not be stored");
}

SetName::SetName(NameController& controller, TextField& field) {
  _subscription = field.Enabled.Subscribe(
      [&controller, &field](const bool&) { field.SetText(controller.Name()); });
}

OnChangeText::OnChangeText(TextField& field, int countCharacters)
    : _input(field), _countCharacters(countCharacters) {}

// Attach listeners before this call, or they miss the evaluation of the text already in the field.
void OnChangeText::Start() {
  _subscription = _input.ValueChanged.Subscribe([this](const std::string& t) { Evaluate(t); });
  Evaluate(_input.Text());
}

void OnChangeText::Evaluate(const std::string& text) {
  // The limit itself still counts as before: with 3, "abc" raises BeforeCountCharacters and "abcd"
  // raises AfterCountCharacters.
  if (static_cast<int>(CountCharacters(text)) > _countCharacters)
    AfterCountCharacters.Raise(text);
  else
    BeforeCountCharacters.Raise(text);
}

ClearPlaceholder::ClearPlaceholder(TextField& field) : _inputField(field) {
  _enabled = field.Enabled.Subscribe([this](const bool&) { _flag = false; });
  _changed = field.ValueChanged.Subscribe([this](const std::string& t) { OnChanged(t); });
}

void ClearPlaceholder::OnChanged(const std::string& text) {
  // The two SetText calls below raise changes of their own.
  if (_flag || _inside) return;
  _inside = true;
  // Copied first, because `text` may refer to the field's own string, which the next line empties.
  const std::string changed = text;
  _inputField.SetText("");
  _inputField.SetText(changed);
  _inputField.SetCaretPosition(1);
  _flag = true;
  _inside = false;
}

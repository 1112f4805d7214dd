// The player's one name: kept in the preference store under "Name", shown in upper case on
// every label and field registered here, and announced to whoever listens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/timers.h"
#include "profile/profile_event.h"
#include "profile/text_field.h"

class PrefsStore;

inline constexpr std::string_view kNameKey = "Name";
inline constexpr std::string_view kFirstOpenKey = "FirstOpen";
inline constexpr std::string_view kDefaultPlayerName = "PLAYER";

class NameController {
 public:
  // Reads the stored name (storing "PLAYER" on a fresh install) and refreshes what it shows.
  explicit NameController(PrefsStore& prefs);
  NameController(const NameController&) = delete;
  NameController& operator=(const NameController&) = delete;

  // The name in upper case; runs Init() first when none is held.
  std::string Name();
  // Holds `value`, raises OnNameUpdate, stores it under "Name" and refreshes every label and
  // field. A value with no admissible character (empty, or only spaces and the like) would
  // leave the player nameless, so it becomes "PLAYER".
  void SetName(std::string value);
  // The stored name, or "PLAYER" when there is none, written through SetName.
  void Init();
  // A name field's handler: SetName, then the upper-case form under "Name".
  void InputNameHandler(std::string name);

  // The labels and fields that show the name; they must outlive the controller or be removed.
  void AddLabel(TextLabel& label);
  void AddInputField(TextField& field);
  void Refresh();

  // Listeners receive the new name as written.
  ProfileEvent<std::string> OnNameUpdate;

  // Whether the player has confirmed the login popup ("FirstOpen" = 1).
  bool FirstOpen() const;
  void SetFirstOpen();

 private:
  PrefsStore& _prefs;
  std::string _name;
  std::vector<TextLabel*> _textsName;
  std::vector<TextField*> _textsInputName;
};

// ASCII upper case; other bytes (UTF-8 sequences) are kept.
std::string UpperName(std::string_view name);

// The small components that tie a text field to the name.

// Whenever its field is enabled, the field shows the name.
class SetName {
 public:
  SetName(NameController& controller, TextField& field);

 private:
  platform::Disposable _subscription;
};

// Save() writes the field's text through the controller's Name.
class EnterName {
 public:
  EnterName(NameController& controller, TextField& field)
      : _controller(controller), _inputName(field) {}
  void Save() { _controller.SetName(_inputName.Text()); }

 private:
  NameController& _controller;
  TextField& _inputName;
};

// Tells whether the field's text is longer than a threshold, on every change.
class OnChangeText {
 public:
  OnChangeText(TextField& field, int countCharacters);
  // The first update: listen to changes and evaluate the current text once.
  void Start();

  ProfileEvent<std::string> BeforeCountCharacters;
  ProfileEvent<std::string> AfterCountCharacters;

 private:
  void Evaluate(const std::string& text);
  TextField& _input;
  int _countCharacters;
  platform::Disposable _subscription;
};

// On the first change after each showing, the field's shown text is replaced by what was
// typed, with the caret after the first character.
class ClearPlaceholder {
 public:
  explicit ClearPlaceholder(TextField& field);

 private:
  void OnChanged(const std::string& text);
  TextField& _inputField;
  bool _flag = false;
  bool _inside = false;
  platform::Disposable _enabled;
  platform::Disposable _changed;
};

// The model of a one-line text field and of a text label, as the name components and the
// screens share them: the screens draw them, everything else reads and edits them here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "profile/profile_event.h"

// A label that shows one text.
struct TextLabel {
  std::string text;
};

class TextField {
 public:
  // Decides each typed character: the character to insert, or U'\0' to refuse it.
  using Validator = std::function<char32_t(std::string_view text, int pos, char32_t ch)>;

  const std::string& Text() const { return _text; }
  // Replaces the text (no validation, as a program setting it) and raises ValueChanged when it
  // differs; the caret goes to the end.
  void SetText(std::string text);
  // The caret as a character index 0..length.
  int CaretPosition() const { return _caret; }
  void SetCaretPosition(int position);

  void SetValidator(Validator validator) { _validator = std::move(validator); }
  // The player enters the field: its whole text is selected, so the first character typed
  // replaces it (as touch keyboards do).
  void Focus();
  // A character typed by the player at the caret (or over the selection), through the
  // validator; true when inserted.
  bool Type(char32_t ch);
  // Removes the character before the caret, or the selection.
  void Backspace();
  // The player leaves the field (Enter, focus lost): raises EndEdit with the text.
  void EndEdit() {
    _allSelected = false;
    EndEditEvent.Raise(_text);
  }

  // Shown on screen; Enable raises Enabled (components refresh themselves then).
  void Enable();
  void Disable() { _enabled = false; }

  ProfileEvent<std::string> ValueChanged;
  ProfileEvent<std::string> EndEditEvent;
  ProfileEvent<bool> Enabled;

 private:
  std::string _text;
  int _caret = 0;
  bool _allSelected = false;
  bool _enabled = false;
  Validator _validator;
};

// UTF-8 helpers of the field (character indices, not bytes).
std::size_t Utf8Offset(std::string_view text, int characterIndex);
std::string EncodeUtf8(char32_t ch);
// The code points of a UTF-8 text; each byte of a broken sequence reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

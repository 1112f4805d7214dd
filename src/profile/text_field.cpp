/*
 * Holds the editing rules of the text field and its UTF-8 conversions. The caret counts characters
 * while the text is stored as bytes, so Type and Backspace go through Utf8Offset before they touch
 * the string. Text and caret are updated before ValueChanged is raised, so listeners see the
 * finished edit.
 */
#include "profile/text_field.h"

#include <algorithm>

#include "profile/name_filter.h"

// Counts the bytes that are not continuation bytes (10xxxxxx). In "aéb" index 2 gives offset 3; a
// negative index or one past the end gives the size in bytes.
std::size_t Utf8Offset(std::string_view text, int characterIndex) {
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == characterIndex) return i;
      ++seen;
    }
  }
  return text.size();
}

std::string EncodeUtf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80             ? 1
                            : (c & 0xE0) == 0xC0 ? 2
                            : (c & 0xF0) == 0xE0 ? 3
                            : (c & 0xF8) == 0xF0 ? 4
                                                 : 0;
    bool ok = len != 0 && i + len <= s.size();
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t cp = len == 1 ? c : c & (0xFFu >> (len + 1));
    for (std::size_t k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : char32_t{0xFFFD});
    // A broken sequence skips one byte only, so C3 41 reads as U+FFFD and then A.
    i += ok ? len : 1;
  }
  return out;
}

void TextField::SetText(std::string text) {
  // Must be compared before the move. A listener that sets the same text again raises nothing, so
  // it cannot loop.
  const bool changed = text != _text;
  _allSelected = false;
  _text = std::move(text);
  _caret = static_cast<int>(CountCharacters(_text));
  if (changed) ValueChanged.Raise(_text);
}

void TextField::SetCaretPosition(int position) {
  _caret = std::clamp(position, 0, static_cast<int>(CountCharacters(_text)));
}

void TextField::Focus() {
  _allSelected = !_text.empty();
  _caret = static_cast<int>(CountCharacters(_text));
}

bool TextField::Type(char32_t ch) {
  // Over a selection the validator sees the text the character will replace it with.
  const std::string base = _allSelected ? std::string() : _text;
  const int caret = _allSelected ? 0 : _caret;
  char32_t accepted = ch;
  // Asked before anything changes, so a refused character leaves the text and the selection as
  // they were.
  if (_validator) accepted = _validator(base, caret, ch);
  if (accepted == U'\0') return false;
  if (_allSelected) {
    _text.clear();
    _caret = 0;
    _allSelected = false;
  }
  _text.insert(Utf8Offset(_text, _caret), EncodeUtf8(accepted));
  ++_caret;
  ValueChanged.Raise(_text);
  return true;
}

void TextField::Backspace() {
  if (_allSelected) {
    _allSelected = false;
    // SetText also puts the caret at 0 and raises ValueChanged.
    SetText("");
    return;
  }
  if (_caret == 0) return;
  const std::size_t from = Utf8Offset(_text, _caret - 1);
  const std::size_t to = Utf8Offset(_text, _caret);
  _text.erase(from, to - from);
  --_caret;
  ValueChanged.Raise(_text);
}

void TextField::Enable() {
  _enabled = true;
  // Raised on each call, even when the field was already enabled.
  Enabled.Raise(true);
}

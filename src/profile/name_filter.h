// The character rule of every field that takes the player's name: ASCII letters and digits,
// at most kMaxNameLength of them. Fields call it once per typed character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxNameLength = 14;

// The character to insert into `text` at `pos`, or U'\0' to refuse it. An accepted
// character comes back unchanged (the field keeps the case the player typed). Logs the
// position and the verdict, never the text or the character.
char32_t ValidateInput(std::string_view text, int pos, char32_t ch);

// True when `ch` alone passes the rule (ignoring the length limit).
bool IsNameCharacter(char32_t ch);

// The number of characters (code points) of a UTF-8 text.
std::size_t CountCharacters(std::string_view utf8);

// The same rule as an input validator that edits the text itself: an accepted character is
// appended in upper case and `pos` moves past it.
class FilterLanguage {
 public:
  char32_t Validate(std::string& text, int& pos, char32_t ch) const;
};

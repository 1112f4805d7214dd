#include "profile/name_filter.h"

#include <spdlog/spdlog.h>

namespace {

// A code point that UTF-8 cannot carry (a lone surrogate, or past the last plane) reads
// back as the replacement character, as any decoder would.
char32_t Normalize(char32_t ch) {
  if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return 0xFFFD;
  return ch;
}

bool IsAsciiLetterOrDigit(char32_t ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

bool Passes(std::string_view text, char32_t ch) {
  if (!IsAsciiLetterOrDigit(ch)) return false;
  if (CountCharacters(text) >= kMaxNameLength) return false;
  // Lower-case letters, or the codes 41..90 (with the test above: digits and capitals).
  return (ch >= 97 && ch <= 122) || (ch >= 41 && ch <= 90);
}

void LogVerdict(int pos, bool accepted) {
  // The typed text is the player's; only where and whether goes to the log.
  spdlog::info("Name field: pos = {}; accepted = {}", pos, accepted);
}

}  // namespace

bool IsNameCharacter(char32_t ch) {
  return IsAsciiLetterOrDigit(Normalize(ch));
}

std::size_t CountCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

char32_t ValidateInput(std::string_view text, int pos, char32_t ch) {
  const char32_t c = Normalize(ch);
  const bool accepted = Passes(text, c);
  LogVerdict(pos, accepted);
  return accepted ? c : U'\0';
}

char32_t FilterLanguage::Validate(std::string& text, int& pos, char32_t ch) const {
  const char32_t c = Normalize(ch);
  const bool accepted = Passes(text, c);
  LogVerdict(pos, accepted);
  if (!accepted) return U'\0';
  const std::size_t oldLength = CountCharacters(text);
  text.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  pos = static_cast<int>(oldLength) + 1;
  return c;
}

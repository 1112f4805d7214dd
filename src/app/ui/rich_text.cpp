/*
 * Turns label text with colour tags into runs of plain text with one colour each, using a single
 * left-to-right scan and a stack of open colours. ParseRichText closes the current run whenever a
 * colour tag opens or closes, and asks ParseColor for the tag's value. PlainText runs the same
 * scan and joins the texts, so what is read matches what is drawn.
 */
#include "app/ui/rich_text.h"

#include <array>
#include <cctype>
#include <utility>

namespace ui {

namespace {

// The names are in lower case because ParseColor folds its input before comparing.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 10> kNamedColors = {{
    {"white", 0xFFFFFFFF},
    {"black", 0x000000FF},
    {"red", 0xFF0000FF},
    {"green", 0x00FF00FF},
    {"blue", 0x0000FFFF},
    {"yellow", 0xFFFF00FF},
    {"orange", 0xFFA500FF},
    {"grey", 0x808080FF},
    {"gray", 0x808080FF},
    {"gold", 0xD7BB75FF},
}};

bool IsHex(std::string_view s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return !s.empty();
}

}  // namespace

std::optional<std::uint32_t> ParseColor(std::string_view value) {
  // One pair of matching quotes is stripped; the size check keeps a lone quote from counting as
  // both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value.front() == '#') {
    std::string_view hex = value.substr(1);
    if (!IsHex(hex)) return std::nullopt;
    // Six digits carry no alpha, so they move up one byte and get full opacity: #D7BB75 becomes
    // 0xD7BB75FF.
    if (hex.size() == 6)
      return static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16) << 8 | 0xFF);
    if (hex.size() == 8)
      return static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16));
    return std::nullopt;
  }
  std::string lower;
  for (char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [name, rgba] : kNamedColors)
    if (lower == name) return rgba;
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<std::optional<std::uint32_t>> stack;
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    // An empty stack means the label's own colour. The clear that follows matters because a
    // moved-from string has no guaranteed content.
    runs.push_back({std::move(current), stack.empty() ? std::nullopt : stack.back()});
    current.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, end - i - 1);
        // Tag names are read without regard to case: texts upper-cased whole keep their colour.
        std::string lowered(tag);
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lowered.rfind("color=", 0) == 0) {
          flush();
          // A colour that cannot be read is pushed as empty, so its closing tag still pops its own
          // entry and not the outer colour.
          stack.push_back(ParseColor(std::string_view(lowered).substr(6)));
          i = end + 1;
          continue;
        }
        if (lowered == "/color") {
          flush();
          if (!stack.empty()) stack.pop_back();
          i = end + 1;
          continue;
        }
        // Other markup of the texts (bold, superscript, sprites) has no drawing of its own here.
        const bool known = tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "sup" ||
                           tag == "/sup" || tag.rfind("sprite", 0) == 0 ||
                           tag.rfind("size", 0) == 0 || tag == "/size";
        if (known) {
          i = end + 1;
          continue;
        }
      }
    }
    // Reached for ordinary characters, and also for a '<' with no '>' or with an unknown tag,
    // which stays in the text literally.
    current += text[i++];
  }
  flush();
  return runs;
}

std::string PlainText(std::string_view text) {
  std::string out;
  for (const TextRun& run : ParseRichText(text)) out += run.text;
  return out;
}

}  // namespace ui

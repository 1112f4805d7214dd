/*
 * Writes colour markup into log lines and reads it back. SplitColorMarkup scans from left to
 * right, turning each well-formed tag pair into a coloured span and gathering the text between
 * them into plain ones. StripColorMarkup joins the text of those spans, so both agree on what
 * counts as markup.
 */
#include "platform/chess_extensions.h"

#include <algorithm>

#include <fmt/format.h>

namespace {

// Component in 0..1 to a byte, truncating; out-of-range (and NaN) inputs are
// clamped so the conversion stays defined.
unsigned ToByte(float component) {
  if (!(component > 0.0f)) return 0;
  if (component >= 1.0f) return 255;
  // The fraction is cut off: 0.92 gives 234.6, stored as 234 and written "EA".
  return static_cast<unsigned>(component * 255.0f);
}

constexpr std::string_view kOpen = "<color=#";
constexpr std::string_view kClose = "</color>";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `two` must hold at least two characters, which the caller's length test ensures. `out` is
// untouched on failure.
bool ParseHexByte(std::string_view two, unsigned char& out) {
  int hi = HexDigit(two[0]);
  int lo = HexDigit(two[1]);
  if (hi < 0 || lo < 0) return false;
  out = static_cast<unsigned char>(hi * 16 + lo);
  return true;
}

}  // namespace

namespace ChessExtensions {

std::string Color(std::string_view text, float r, float g, float b) {
  return fmt::format("<color=#{:02X}{:02X}{:02X}>{}</color>", ToByte(r), ToByte(g), ToByte(b),
                     text);
}

std::string Color(std::string_view text, LogColor color) {
  return Color(text, color.r, color.g, color.b);
}

std::vector<ColoredSpan> SplitColorMarkup(std::string_view line) {
  std::vector<ColoredSpan> spans;
  auto addPlain = [&spans](std::string_view text) {
    if (text.empty()) return;
    // Joins neighbouring plain pieces, so a rejected tag does not break the text around it into
    // several spans.
    if (!spans.empty() && !spans.back().colored) {
      spans.back().text += text;
    } else {
      spans.push_back({std::string(text), false});
    }
  };
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t open = line.find(kOpen, pos);
    if (open == std::string_view::npos) break;
    // "<color=#" RRGGBB ">" text "</color>"
    std::size_t hexAt = open + kOpen.size();
    // Skips six hex digits and the ">".
    std::size_t textAt = hexAt + 7;
    ColoredSpan span;
    span.colored = true;
    // The length test comes first because the indexing and substr calls after it rely on it.
    bool ok = textAt <= line.size() && line[hexAt + 6] == '>' &&
              ParseHexByte(line.substr(hexAt, 2), span.r) &&
              ParseHexByte(line.substr(hexAt + 2, 2), span.g) &&
              ParseHexByte(line.substr(hexAt + 4, 2), span.b);
    std::size_t close = ok ? line.find(kClose, textAt) : std::string_view::npos;
    if (close == std::string_view::npos) {
      // Keeps the text up to and including the "<" as plain and searches on right behind it, so a
      // good tag inside a broken one is still found: "<color=#zz<color=#FF0000>x</color>" gives
      // plain "<color=#zz" and a red "x".
      addPlain(line.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    addPlain(line.substr(pos, open - pos));
    span.text = std::string(line.substr(textAt, close - textAt));
    spans.push_back(std::move(span));
    // Runs do not nest: the first closing tag ends the run, and an opening tag inside it stays as
    // text.
    pos = close + kClose.size();
  }
  addPlain(line.substr(std::min(pos, line.size())));
  return spans;
}

std::string StripColorMarkup(std::string_view line) {
  std::string plain;
  for (const auto& span : SplitColorMarkup(line)) plain += span.text;
  return plain;
}

}  // namespace ChessExtensions

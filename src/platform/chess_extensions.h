#pragma once

#include <string>
#include <string_view>
#include <vector>

// A colour with components in 0..1.
struct LogColor {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  static constexpr LogColor Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr LogColor Yellow() { return {1.0f, 0.92f, 0.016f, 1.0f}; }
  static constexpr LogColor Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr LogColor White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
};

// A run of text with the colour it is shown in (`colored` false: default colour).
struct ColoredSpan {
  std::string text;
  bool colored = false;
  unsigned char r = 255, g = 255, b = 255;
};

namespace ChessExtensions {

// "<color=#RRGGBB>text</color>": each component times 255, truncated to a byte
// (components outside 0..1 are clamped first).
std::string Color(std::string_view text, LogColor color);
std::string Color(std::string_view text, float r, float g, float b);

// Splits a line with colour markup into runs, for the console window; text
// that is not well-formed markup is kept as it stands.
std::vector<ColoredSpan> SplitColorMarkup(std::string_view line);
// The line without its colour markup (for files and plain terminals).
std::string StripColorMarkup(std::string_view line);

}  // namespace ChessExtensions

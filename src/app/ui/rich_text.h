// The texts' colour markup: "<color=#RRGGBB>gold</color>", "<color=white>", "<color="white">".
// A label is drawn as coloured runs; other tags (<b>, <sup>, <sprite=0>) are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct TextRun {
  std::string text;
  // RGBA, 0xRRGGBBAA; empty: the label's own colour.
  std::optional<std::uint32_t> color;
};

std::vector<TextRun> ParseRichText(std::string_view text);
// The text a player reads: the runs joined, without markup.
std::string PlainText(std::string_view text);
// "#D7BB75", "#D7BB7580", "white", "\"white\"" -> RGBA; empty for anything else.
std::optional<std::uint32_t> ParseColor(std::string_view value);

}  // namespace ui

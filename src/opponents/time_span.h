// Durations as the statistics store them: "[-][d.]hh:mm:ss[.fffffff]".
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>

// A duration in units of 100 nanoseconds, the resolution of the stored text.
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// "00:00:00", "01:02:03.5000000", "1.02:03:04": a day count and a point only when there are
// whole days, the fraction (seven digits) only when there is one; a minus sign when negative.
std::string FormatTimeSpan(TimeSpan span);

// The longest duration a stored value may hold: ten million days. Sums are saturated there.
inline constexpr TimeSpan kMaxStoredTimeSpan = std::chrono::hours(24) * 10'000'000;

// Reads the text FormatTimeSpan writes; also a bare day count ("3"), "h:mm", one- or two-digit
// hours, minutes and seconds, and 1 to 7 fraction digits. Hours 0..23, minutes and seconds
// 0..59; surrounding spaces allowed. Anything else, a negative duration, or one longer than
// kMaxStoredTimeSpan: nullopt.
std::optional<TimeSpan> ParseTimeSpan(std::string_view text);

// a + b for durations of 0..kMaxStoredTimeSpan, held at the bounds instead of overflowing.
TimeSpan SaturatingAdd(TimeSpan a, TimeSpan b);

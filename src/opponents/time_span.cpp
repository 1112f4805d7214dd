/*
 * Converts durations between counts of 100-nanosecond ticks and text such as "1.02:03:04.5000000",
 * and adds them with an upper bound. Parsing moves one position through the text: ReadNumber takes
 * a run of digits and steps past it, while ParseTimeSpan checks the separators, then the ranges,
 * then builds the tick count. Any failure gives nullopt, never a partly read value. Formatting
 * accepts negative spans but parsing refuses them, so only spans from zero to kMaxStoredTimeSpan
 * survive a round trip.
 */
#include "opponents/time_span.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
// Ten million has eight digits, the most ParseTimeSpan accepts for its first number.
constexpr std::int64_t kMaxDays = kMaxStoredTimeSpan.count() / kTicksPerDay;

// Reads 1..maxDigits decimal digits at `pos`; advances `pos`.
std::optional<std::int64_t> ReadNumber(std::string_view text, std::size_t& pos, int maxDigits) {
  std::size_t end = pos;
  while (end < text.size() && end - pos < static_cast<std::size_t>(maxDigits) && text[end] >= '0' &&
         text[end] <= '9')
    ++end;
  // A digit left over after the limit is an error too: "123" with maxDigits 2 fails instead of
  // reading 12 and leaving the 3. `pos` stays where it was on failure.
  if (end == pos || (end < text.size() && text[end] >= '0' && text[end] <= '9'))
    return std::nullopt;
  std::int64_t value = 0;
  // The result code needs no check: the range holds one to eight digits here, which fit in 64
  // bits.
  std::from_chars(text.data() + pos, text.data() + end, value);
  pos = end;
  return value;
}

}  // namespace

std::string FormatTimeSpan(TimeSpan span) {
  std::int64_t ticks = span.count();
  std::string out;
  // The most negative count has no positive counterpart; it is out of any real play time.
  if (ticks == std::numeric_limits<std::int64_t>::min()) ++ticks;
  if (ticks < 0) {
    out += '-';
    ticks = -ticks;
  }
  const std::int64_t days = ticks / kTicksPerDay;
  // Each quotient is the whole span in that unit, and the remainder drops what larger units
  // already show. 93,784 seconds hold 26 hours, printed as 2 beside one day: "1.02:03:04".
  const int hours = static_cast<int>(ticks / kTicksPerHour % 24);
  const int minutes = static_cast<int>(ticks / kTicksPerMinute % 60);
  const int seconds = static_cast<int>(ticks / kTicksPerSecond % 60);
  const int fraction = static_cast<int>(ticks % kTicksPerSecond);
  char buffer[64];
  if (days > 0) {
    std::snprintf(buffer, sizeof buffer, "%lld.", static_cast<long long>(days));
    out += buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hours, minutes, seconds);
  out += buffer;
  if (fraction > 0) {
    // The padding keeps the place value: 5,000 ticks must print as ".0005000", not ".5000".
    std::snprintf(buffer, sizeof buffer, ".%07d", fraction);
    out += buffer;
  }
  return out;
}

std::optional<TimeSpan> ParseTimeSpan(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  auto first = ReadNumber(text, pos, 8);
  if (!first) return std::nullopt;

  std::int64_t days = 0;
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  std::int64_t fraction = 0;
  // What follows the first number decides its meaning: "3" is three days, "3.04:05" is three days,
  // four hours and five minutes, and "3:04" is three hours and four minutes.
  if (pos == text.size()) {
    days = *first;  // a bare number is a day count
  } else {
    if (text[pos] == '.') {
      days = *first;
      ++pos;
      auto h = ReadNumber(text, pos, 2);
      if (!h) return std::nullopt;
      hours = *h;
    } else {
      hours = *first;
    }
    // Minutes are required once there are hours, so "3.04" is refused.
    if (pos >= text.size() || text[pos] != ':') return std::nullopt;
    ++pos;
    auto m = ReadNumber(text, pos, 2);
    if (!m) return std::nullopt;
    minutes = *m;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      auto s = ReadNumber(text, pos, 2);
      if (!s) return std::nullopt;
      seconds = *s;
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        auto f = ReadNumber(text, pos, 7);
        if (!f) return std::nullopt;
        fraction = *f;
        // Scales a short fraction to ticks: ".5" reads as 5, and six multiplications make it
        // 5,000,000, half a second.
        for (std::size_t digits = pos - start; digits < 7; ++digits) fraction *= 10;
      }
    }
    if (pos != text.size()) return std::nullopt;
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  // Checked before any multiplication, so no value can overflow the tick count.
  if (days > kMaxDays) return std::nullopt;
  const std::int64_t ticks = days * kTicksPerDay + hours * kTicksPerHour +
                             minutes * kTicksPerMinute + seconds * kTicksPerSecond + fraction;
  // The day limit alone would let "10000000.00:01" through, one minute too long.
  if (ticks > kMaxStoredTimeSpan.count()) return std::nullopt;
  // A duration of play is never negative; "-0" is zero.
  if (negative && ticks != 0) return std::nullopt;
  return TimeSpan(ticks);
}

TimeSpan SaturatingAdd(TimeSpan a, TimeSpan b) {
  a = std::clamp(a, TimeSpan::zero(), kMaxStoredTimeSpan);
  b = std::clamp(b, TimeSpan::zero(), kMaxStoredTimeSpan);
  // Two maximal spans would add up past the 64-bit range, so `a` is compared with the room left
  // above `b`. After the clamping that room cannot be negative.
  return a > kMaxStoredTimeSpan - b ? kMaxStoredTimeSpan : a + b;
}

/*
 * Loads, changes and saves the player's counters as one JSON record. Load repairs what it can
 * member by member and hands damaged text to KeepDamagedRecord; Update changes one value of the
 * loaded record and saves the whole of it. The playing time is held as text and parsed again at
 * each use.
 */
#include "opponents/statistic_data.h"

#include <cstdio>
#include <limits>

#include <spdlog/spdlog.h>

#include "platform/damaged_record.h"
#include "platform/log.h"

namespace {

// One more, unless the counter is at its largest value.
std::int32_t& Increment(std::int32_t& counter) {
  if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
  return counter;
}

}  // namespace

JsonResult<StatisticData> ParseStatisticData(std::string_view text) {
  return FromJsonText<StatisticData>(text);
}

StatisticData StatisticData::Load(PrefsStore& store) {
  StatisticData fresh;
  // The field's own default is an empty text, so the zero duration is written out here; it also
  // replaces a stored time that does not parse.
  fresh.GameplayTimesString = FormatTimeSpan(TimeSpan::zero());
  if (!store.HasKey(kStatisticKey)) return fresh;
  const std::string text = store.RawBytes(kStatisticKey).value_or("");
  LenientRead<StatisticData> read = LenientFromJsonText(text, fresh);
  // Any string satisfies the JSON reader, so whether the text is a duration needs this second
  // check.
  if (read.error.empty() && !ParseTimeSpan(read.value.GameplayTimesString)) {
    read.badMembers.push_back("GameplayTimesString");
    read.value.GameplayTimesString = fresh.GameplayTimesString;
  }
  // Even if its bytes parsed, a value of another type counts as unreadable, and the defaults are
  // returned.
  if (read.error.empty() && !store.HoldsString(kStatisticKey))
    read.error = "the record is not stored as a text";
  const bool unreadable = !read.error.empty();
  if (!KeepDamagedRecord(store, kStatisticKey, "the statistics", text, read,
                         unreadable ? "starting from zeros"
                                    : "those start again from zero, the rest is kept"))
    return std::move(read.value);
  return unreadable ? fresh : std::move(read.value);
}

void StatisticData::Update(StatisticMetrics metrics, TimeSpan prop, PrefsStore& store) {
  switch (metrics) {
    case StatisticMetrics::EnPassant:
      // The increment sits in the log call's arguments, which are evaluated even when debug output
      // is off. Turning this into a macro that can be compiled out would stop the counting.
      spdlog::debug("NPassannts {}", Increment(_nPassannts));
      break;
    case StatisticMetrics::Win:
      spdlog::debug("Wins {}", Increment(_wins));
      break;
    case StatisticMetrics::Promotion:
      spdlog::debug("Promotion {}", Increment(_promotions));
      break;
    case StatisticMetrics::Draw:
      Increment(_draws);
      break;
    case StatisticMetrics::CheckToPlayer:
      Increment(_checkToPlayers);
      break;
    case StatisticMetrics::BotsPlayed:
      Increment(_bots);
      break;
    case StatisticMetrics::CheckToBot:
      Increment(_checkToBots);
      break;
    case StatisticMetrics::Lose:
      Increment(_loses);
      break;
    case StatisticMetrics::GameplayTime: {
      const auto total = ParseTimeSpan(GameplayTimesString);
      GameplayTimesString = FormatTimeSpan(SaturatingAdd(total.value_or(TimeSpan::zero()), prop));
      break;
    }
  }
  // Shared by all the cases, so each Update writes the record once.
  Save(store);
}

bool StatisticData::Save(PrefsStore& store) const {
  return store.SetString(kStatisticKey, ToJsonText(*this));
}

TimeSpan StatisticData::GamePlayTime() const {
  return ParseTimeSpan(GameplayTimesString).value_or(TimeSpan::zero());
}

std::int64_t StatisticData::GamesPlayed() const {
  // The first operand is widened so that the sum is done in 64 bits; three large 32-bit counters
  // could overflow an int.
  return static_cast<std::int64_t>(_wins) + _draws + _loses;
}

std::string StatisticData::PlayingTimeLabel() const {
  using namespace std::chrono;
  TimeSpan span = GamePlayTime();
  // A negative total is shown by its size; otherwise each of the three parts could carry its own
  // minus sign.
  if (span < TimeSpan::zero()) span = -span;
  // Total hours: 25 hours of play read 25:10:00, not 01:10:00.
  char buffer[32];
  // The 02 is a minimum width, so long totals are not cut: 360061 seconds print as 100:01:01.
  std::snprintf(buffer, sizeof buffer, "%02lld:%02d:%02d",
                static_cast<long long>(duration_cast<hours>(span).count()),
                static_cast<int>(duration_cast<minutes>(span).count() % 60),
                static_cast<int>(duration_cast<seconds>(span).count() % 60));
  return buffer;
}

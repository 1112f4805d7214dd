#include "opponents/statistic_data.h"

#include <cstdio>

#include <spdlog/spdlog.h>

JsonResult<StatisticData> ParseStatisticData(std::string_view text) {
  return FromJsonText<StatisticData>(text);
}

StatisticData StatisticData::Load(PrefsStore& store) {
  StatisticData fresh;
  fresh.GameplayTimesString = FormatTimeSpan(TimeSpan::zero());
  if (!store.HasKey(kStatisticKey)) return fresh;
  auto parsed = ParseStatisticData(store.GetString(kStatisticKey));
  if (!parsed) {
    spdlog::error("Statistics under \"{}\" do not read ({}); starting from zeros", kStatisticKey,
                  parsed.error);
    return fresh;
  }
  return std::move(*parsed);
}

void StatisticData::Update(StatisticMetrics metrics, TimeSpan prop, PrefsStore& store) {
  switch (metrics) {
    case StatisticMetrics::EnPassant:
      spdlog::debug("NPassannts {}", ++_nPassannts);
      break;
    case StatisticMetrics::Win:
      spdlog::debug("Wins {}", ++_wins);
      break;
    case StatisticMetrics::Promotion:
      spdlog::debug("Promotion {}", ++_promotions);
      break;
    case StatisticMetrics::Draw:
      ++_draws;
      break;
    case StatisticMetrics::CheckToPlayer:
      ++_checkToPlayers;
      break;
    case StatisticMetrics::BotsPlayed:
      ++_bots;
      break;
    case StatisticMetrics::CheckToBot:
      ++_checkToBots;
      break;
    case StatisticMetrics::Lose:
      ++_loses;
      break;
    case StatisticMetrics::GameplayTime: {
      const auto total = ParseTimeSpan(GameplayTimesString);
      GameplayTimesString = FormatTimeSpan(total ? *total + prop : prop);
      break;
    }
  }
  Save(store);
}

bool StatisticData::Save(PrefsStore& store) const {
  return store.SetString(kStatisticKey, ToJsonText(*this));
}

TimeSpan StatisticData::GamePlayTime() const {
  return ParseTimeSpan(GameplayTimesString).value_or(TimeSpan::zero());
}

std::int64_t StatisticData::GamesPlayed() const {
  return static_cast<std::int64_t>(_wins) + _draws + _loses;
}

std::string StatisticData::PlayingTimeLabel() const {
  using namespace std::chrono;
  TimeSpan span = GamePlayTime();
  if (span < TimeSpan::zero()) span = -span;
  // Total hours: 25 hours of play read 25:10:00, not 01:10:00.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02d:%02d",
                static_cast<long long>(duration_cast<hours>(span).count()),
                static_cast<int>(duration_cast<minutes>(span).count() % 60),
                static_cast<int>(duration_cast<seconds>(span).count() % 60));
  return buffer;
}

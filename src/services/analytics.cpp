#include "services/analytics.h"

#include <spdlog/spdlog.h>

#include "platform/chess_extensions.h"

void RecordingAnalytics::LogEvent(std::string_view type, std::string_view key,
                                  std::string_view data) {
  if (!_initialized) Init();
  AnalyticsEventRecord event{std::string(type), {}};
  if (!key.empty() && !data.empty()) event.properties.emplace(key, data);
  _events.push_back(std::move(event));
  spdlog::info(ChessExtensions::Color("Send event: " + std::string(type), LogColor::Red()));
}

std::vector<AnalyticsEventRecord> RecordingAnalytics::EventsNamed(std::string_view type) const {
  std::vector<AnalyticsEventRecord> out;
  for (const auto& event : _events)
    if (event.type == type) out.push_back(event);
  return out;
}

// Product events. Game code reports through IAnalytics; what receives the events (an HTTP
// client, or the recorder below) is the composition root's choice.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The event names and their one property.
namespace AnalyticsEvent {
// End of a game outside a tournament; property Result = Win, Lose or Draw.
inline constexpr std::string_view RegularGameComplete = "Regular Game - Complete";
// End of a tournament game; property Result = Win, Lose or Draw.
inline constexpr std::string_view TournamentGameComplete = "Tournament Game - Complete";
inline constexpr std::string_view LocalTournamentComplete = "Local Tournament - Complete";
inline constexpr std::string_view RegionalTournamentComplete = "Regional Tournament - Complete";
inline constexpr std::string_view NationalTournamentComplete = "National Tournament - Complete";
inline constexpr std::string_view InternationalTournamentComplete =
    "International Tournament - Complete";
inline constexpr std::string_view WorldChampionshipComplete = "World Championship - Complete";
inline constexpr std::string_view VisitSettings = "Visit Settings";
inline constexpr std::string_view VisitProfile = "Visit Profile";

inline constexpr std::string_view Result = "Result";
inline constexpr std::string_view Win = "Win";
inline constexpr std::string_view Lose = "Lose";
inline constexpr std::string_view Draw = "Draw";
}  // namespace AnalyticsEvent

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  // Connects to the receiver; LogEvent calls it first when it has not run.
  virtual void Init() = 0;
  // Sends event `type`, with the property `key` = `data` when both are given (non-empty);
  // otherwise the bare event. Never fails visibly.
  virtual void LogEvent(std::string_view type, std::string_view key = {},
                        std::string_view data = {}) = 0;
};

// One event as sent.
struct AnalyticsEventRecord {
  std::string type;
  std::map<std::string, std::string> properties;

  bool operator==(const AnalyticsEventRecord&) const = default;
};

// Keeps every event in memory, in order, and logs "Send event: <name>" in red. Stands in for a
// real receiver and lets tests and scripts see what was sent.
class RecordingAnalytics final : public IAnalytics {
 public:
  RecordingAnalytics() { Init(); }

  void Init() override { _initialized = true; }
  void LogEvent(std::string_view type, std::string_view key = {},
                std::string_view data = {}) override;

  bool IsInitialized() const { return _initialized; }
  const std::vector<AnalyticsEventRecord>& Events() const { return _events; }
  // The events named `type`, in order.
  std::vector<AnalyticsEventRecord> EventsNamed(std::string_view type) const;
  void Clear() { _events.clear(); }

 private:
  std::vector<AnalyticsEventRecord> _events;
  bool _initialized = false;
};

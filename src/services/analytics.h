// Product events. Game code reports through IAnalytics; what receives the events (an HTTP
// client, or the recorder below) is the composition root's choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/http_client.h"
#include "platform/settings.h"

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

  const std::vector<AnalyticsEventRecord>& Events() const { return _events; }
  // The events named `type`, in order.
  std::vector<AnalyticsEventRecord> EventsNamed(std::string_view type) const;
  void Clear() { _events.clear(); }

 private:
  std::vector<AnalyticsEventRecord> _events;
  bool _initialized = false;
};

// The common part of a real receiver: LogEvent builds the event and logs "Send event: <name>"
// in red; the subclass delivers it.
class BaseAnalytics : public IAnalytics {
 public:
  void LogEvent(std::string_view type, std::string_view key = {}, std::string_view data = {}) final;

 protected:
  // Delivers one event; called after Init().
  virtual void Deliver(AnalyticsEventRecord event) = 0;
  bool _initialized = false;
};

struct AnalyticsOptions {
  // Both needed to send anything; with either empty no event is kept or sent.
  std::string url;
  std::string apiKey;
  // The queue of unsent events, one JSON object a line; empty: kept in memory only.
  std::filesystem::path queueFile;
  std::size_t batchSize = 50;
  // Seconds from an event to the upload that carries it (unscaled loop time).
  double sendDelaySeconds = 5;
  // A failed upload is retried after this, doubled each time up to the maximum.
  double firstRetrySeconds = 5;
  double maxRetrySeconds = 300;
  // Past this many queued events the oldest are dropped.
  std::size_t maxQueued = 1000;
};

// analytics_url and analytics_key from the release settings; the queue in the data folder.
AnalyticsOptions AnalyticsOptionsFromSettings(const Settings& settings,
                                              const std::filesystem::path& dataDir);

// Sends events in batches of up to 50 as JSON ({"api_key": ..., "events": [...]}) to the
// analytics address. Events wait in a file in the data folder, so they survive a restart
// while the server cannot be reached; they are sent within a few seconds of being logged and
// once more at quit. Only an answer of 2xx counts as sent.
class Analytics final : public BaseAnalytics {
 public:
  Analytics(platform::FrameLoop& loop, platform::HttpClient* http, AnalyticsOptions options);
  ~Analytics() override;

  void Init() override;
  // False without an address or a key.
  bool CanSendEvent() const;
  std::size_t Queued() const { return _queue.size(); }
  std::size_t Dropped() const { return _dropped; }
  std::size_t BatchesSent() const { return _batchesSent; }
  // Starts an upload now (unless one is running).
  void Flush();
  // The quit path: what is queued is uploaded, waited for at most `seconds` in all; each batch
  // the server took (2xx) leaves the queue, the rest waits for the next start.
  void FlushAtQuit(double seconds = 2);

 protected:
  void Deliver(AnalyticsEventRecord event) override;

 private:
  void LoadQueue();
  void SaveQueue() const;
  void AppendToQueueFile(const std::string& event) const;
  void ScheduleSend(double seconds);
  // The upload of the first `events` of the queue.
  platform::HttpRequest BatchRequest(std::size_t events) const;
  // The server took the first `events`: they leave the queue and its file.
  void Sent(std::size_t events);

  platform::FrameLoop& _loop;
  platform::HttpClient* _http;
  AnalyticsOptions _options;
  // Each event as the JSON text it is sent as.
  std::deque<std::string> _queue;
  std::size_t _inFlight = 0;  // events of the front of the queue now being sent
  platform::HttpClient::RequestId _request = 0;
  platform::Disposable _timer;
  double _retry = 0;
  std::size_t _dropped = 0;
  std::size_t _batchesSent = 0;
  std::uint64_t _sequence = 0;
  platform::Disposable _quit;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

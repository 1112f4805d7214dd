/*
 * Records events in memory or sends them to an HTTP receiver in batches. In the sending class an
 * event becomes one line of JSON in a queue that is mirrored to a file, a timer starts the upload,
 * and the answer either removes the batch or plans a retry. At most one request is under way at a
 * time, and events leave the queue only when the server has accepted them or the queue is over its
 * limit. What remains at quit is loaded again at the next start.
 */
#include "services/analytics.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/chess_extensions.h"
#include "platform/settings.h"

void RecordingAnalytics::LogEvent(std::string_view type, std::string_view key,
                                  std::string_view data) {
  if (!_initialized) Init();
  AnalyticsEventRecord event{std::string(type), {}};
  // The property is kept only when both key and data are given; otherwise the event goes out with
  // its type alone.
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

// [SECTION] BaseAnalytics and the HTTP batch receiver

namespace fs = std::filesystem;

// Shares the event building among receivers; Deliver decides what becomes of the event.
void BaseAnalytics::LogEvent(std::string_view type, std::string_view key, std::string_view data) {
  if (!_initialized) Init();
  AnalyticsEventRecord event{std::string(type), {}};
  if (!key.empty() && !data.empty()) event.properties.emplace(key, data);
  Deliver(std::move(event));
  spdlog::info(ChessExtensions::Color("Send event: " + std::string(type), LogColor::Red()));
}

AnalyticsOptions AnalyticsOptionsFromSettings(const Settings& settings, const fs::path& dataDir) {
  AnalyticsOptions options;
  options.url = settings.GetOr(SettingKeys::kAnalyticsUrl);
  options.apiKey = settings.GetOr(SettingKeys::kAnalyticsKey);
  // Without a data directory the path stays empty, and the queue then lives in memory only.
  if (!dataDir.empty()) options.queueFile = dataDir / "analytics-queue.jsonl";
  return options;
}

namespace {

// Why an upload did not go through, for the log.
std::string Why(const platform::HttpResponse& response) {
  return std::string(platform::HttpOutcomeName(response.outcome)) +
         (response.Answered() ? ", HTTP " + std::to_string(response.status) : "");
}

std::int64_t NowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Analytics::Analytics(platform::FrameLoop& loop, platform::HttpClient* http,
                     AnalyticsOptions options)
    : _loop(loop), _http(http), _options(std::move(options)) {
  Init();
  // Callbacks hold a weak pointer, so once this object and its _alive are gone, lock() gives null
  // and `this` is not touched.
  std::weak_ptr<bool> alive = _alive;
  _quit = _loop.OnLifecycle([this, alive](platform::LifecycleEvent event) {
    if (event == platform::LifecycleEvent::Quit && alive.lock()) FlushAtQuit();
  });
}

Analytics::~Analytics() {
  *_alive = false;
  _quit.Dispose();
  _timer.Dispose();
  if (_http && _request) _http->Cancel(_request);
}

void Analytics::Init() {
  if (_initialized) return;
  _initialized = true;
  // Leaves 1000 ids for each millisecond of the clock, so a later start begins above the ids of an
  // earlier one: a start at millisecond 5 gives 5000, and its first event gets 5001.
  _sequence = static_cast<std::uint64_t>(NowMillis()) * 1000;
  if (!CanSendEvent()) {
    spdlog::info("analytics: off (no address or key set); no event leaves the machine");
    return;
  }
  LoadQueue();
  if (!_queue.empty()) ScheduleSend(_options.sendDelaySeconds);
}

bool Analytics::CanSendEvent() const {
  return !_options.url.empty() && !_options.apiKey.empty() && _http;
}

void Analytics::Deliver(AnalyticsEventRecord event) {
  // With sending off the event is discarded, not queued for a later start.
  if (!CanSendEvent()) return;
  nlohmann::json json = {{"event_type", event.type},
                         {"time", NowMillis()},
                         {"insert_id", std::to_string(++_sequence)}};
  if (!event.properties.empty()) json["event_properties"] = event.properties;
  // Written without indentation, so an event is exactly one line, as the queue file needs. Invalid
  // UTF-8 is replaced, because dump would otherwise throw. The insert id is part of the stored
  // text and so stays the same on every retry.
  _queue.push_back(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  bool dropped = false;
  while (_queue.size() > _options.maxQueued) {
    _queue.pop_front();
    dropped = true;
    // The oldest events are the ones being uploaded. With 30 in flight and 2 dropped, a successful
    // answer must erase 28, or it would remove 2 events that were never sent.
    if (_inFlight > 0) --_inFlight;
    // Counts each dropped event but warns only for the first.
    if (_dropped++ == 0)
      spdlog::warn("analytics: more than {} events waiting; the oldest are dropped",
                   _options.maxQueued);
  }
  // The usual case only appends a line; dropping rewrites the file.
  if (dropped)
    SaveQueue();
  else
    AppendToQueueFile(_queue.back());
  ScheduleSend(_options.sendDelaySeconds);
}

void Analytics::ScheduleSend(double seconds) {
  // A pending timer (a first send or a back-off) is kept: events wait for it.
  if (_request || !_timer.IsDisposed()) return;
  std::weak_ptr<bool> alive = _alive;
  _timer = _loop.GetTimers().After(
      seconds,
      [this, alive] {
        if (alive.lock()) Flush();
      },
      true);
}

platform::HttpRequest Analytics::BatchRequest(std::size_t events) const {
  // Queue entries are already JSON text, so they are joined as they are; only the key needs
  // quoting.
  std::string body = "{\"api_key\":" + nlohmann::json(_options.apiKey).dump() + ",\"events\":[";
  for (std::size_t i = 0; i < events; ++i) {
    if (i) body += ',';
    body += _queue[i];
  }
  body += "]}";
  platform::HttpRequest request;
  request.method = platform::HttpRequest::Method::Post;
  request.url = _options.url;
  request.body = std::move(body);
  request.contentType = "application/json";
  return request;
}

void Analytics::Sent(std::size_t events) {
  _queue.erase(_queue.begin(), _queue.begin() + std::min(events, _queue.size()));
  ++_batchesSent;
  // Rewrites the file after each accepted batch, so a restart does not send that batch again.
  SaveQueue();
}

void Analytics::Flush() {
  if (!CanSendEvent() || _request || _queue.empty()) return;
  // Disposing the timer lets ScheduleSend plan again later; it does nothing while one is pending.
  _timer.Dispose();
  _inFlight = std::min(_queue.size(), _options.batchSize);
  std::weak_ptr<bool> alive = _alive;
  _request =
      _http->Send(BatchRequest(_inFlight), [this, alive](const platform::HttpResponse& response) {
        if (!alive.lock()) return;
        // Must be cleared before ScheduleSend, which returns at once while a request is under way.
        _request = 0;
        if (response.Succeeded()) {
          Sent(_inFlight);
          _inFlight = 0;
          _retry = 0;
          if (!_queue.empty()) ScheduleSend(0);
          return;
        }
        _inFlight = 0;
        // The wait doubles after each failure up to the limit: with 10 s first and 60 s at most it
        // runs 10, 20, 40, 60, 60. A success sets it back to 0.
        _retry = _retry <= 0 ? _options.firstRetrySeconds
                             : std::min(_retry * 2, _options.maxRetrySeconds);
        spdlog::warn("analytics: upload failed ({}); retry in {:.0f} s", Why(response), _retry);
        ScheduleSend(_retry);
      });
}

void Analytics::FlushAtQuit(double seconds) {
  if (!CanSendEvent() || _queue.empty()) return;
  // No frame runs after quit, so an upload under way would never hear its answer: it is sent
  // again here and waited for, under the same insert ids (the server drops what it took twice).
  // Each batch the server took leaves the queue, so the next start sends none of it again.
  if (_request) _http->Cancel(_request);
  _request = 0;
  _inFlight = 0;
  _timer.Dispose();
  // One deadline covers all batches, and each request gets only the time still left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!_queue.empty()) {
    const double left =
        std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    const std::size_t events = std::min(_queue.size(), _options.batchSize);
    auto response = _http->SendAndWait(BatchRequest(events), left);
    if (!response || !response->Succeeded()) {
      spdlog::warn("analytics: the upload at quit failed ({}); {} events wait for the next start",
                   response ? Why(*response) : std::string("no answer in time"), _queue.size());
      break;
    }
    Sent(events);
  }
}

void Analytics::LoadQueue() {
  if (_options.queueFile.empty()) return;
  std::ifstream in(_options.queueFile);
  std::string line;
  std::size_t bad = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // Parsing without exceptions: a broken line, such as one cut off in the middle of a write, is
    // counted and skipped, and the rest still loads.
    auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("event_type")) {
      ++bad;
      continue;
    }
    _queue.push_back(line);
  }
  while (_queue.size() > _options.maxQueued) _queue.pop_front();
  if (bad) spdlog::warn("analytics: {} unreadable lines in the event queue were skipped", bad);
}

void Analytics::AppendToQueueFile(const std::string& event) const {
  if (_options.queueFile.empty()) return;
  std::ofstream out(_options.queueFile, std::ios::app);
  out << event << '\n';
  out.flush();
  if (!out) spdlog::warn("analytics: cannot write the event queue {}", _options.queueFile.string());
}

// Writes a temporary file beside the queue and renames it over the old one, so a failed write
// leaves the previous queue in place.
void Analytics::SaveQueue() const {
  if (_options.queueFile.empty()) return;
  fs::path temp = _options.queueFile;
  temp += ".tmp";
  {
    // The inner scope closes the stream before the rename; Windows can refuse to rename a file
    // that is still open.
    std::ofstream out(temp, std::ios::trunc);
    for (const auto& event : _queue) out << event << '\n';
    out.flush();
    if (!out) {
      spdlog::warn("analytics: cannot write the event queue {}", temp.string());
      return;
    }
  }
  std::error_code ec;
  fs::rename(temp, _options.queueFile, ec);
  if (ec) spdlog::warn("analytics: cannot replace the event queue: {}", ec.message());
}

/*
 * Runs the analytics queue against local HTTP servers and checks what is sent, what stays queued
 * in memory and what the queue file holds. Logged events are uploaded in batches as the frame loop
 * is pumped, and they leave the queue only once the server has accepted them. The tests cover
 * batching, a server that is down, the queue's cap, refusals, redirects, a missing key and
 * quitting in the middle of an upload. Restarts are played by building a second Analytics on the
 * same queue file.
 */
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fake_popup.h"
#include "local_http_server.h"
#include "services/analytics.h"

namespace {

using namespace testing_http;
namespace fs = std::filesystem;

// Gives each test its own directory, frame loop, server and HTTP client. The client holds on to
// the loop, so loop must stay declared before http: members are built in order and destroyed in
// reverse.
class AnalyticsUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietLog();
    dir = fs::temp_directory_path() /
          ("velmora-analytics-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // The name of a parameterised test contains a slash, which makes dir a nested path, so the
    // parents have to be created as well.
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  AnalyticsOptions Options(const LocalHttpServer& to) {
    AnalyticsOptions options;
    options.url = to.Url("/batch");
    options.apiKey = "0123456789abcdef0123456789abcdef";
    options.queueFile = dir / "analytics-queue.jsonl";
    options.firstRetrySeconds = 1;
    return options;
  }
  // A missing file counts as zero lines, so a test that cares about the file's existence must
  // check that separately.
  std::size_t QueueFileLines() const {
    std::ifstream in(dir / "analytics-queue.jsonl");
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += !line.empty();
    return n;
  }
  // Every event the server took, in order.
  std::vector<nlohmann::json> Received(const LocalHttpServer& from) const {
    std::vector<nlohmann::json> events;
    // Requests are gathered without regard to how they were answered, so an event sent twice
    // appears twice.
    for (const auto& r : from.Requests("/batch")) {
      auto body = nlohmann::json::parse(r.body);
      for (const auto& e : body["events"]) events.push_back(e);
    }
    return events;
  }

  fs::path dir;
  platform::FrameLoop loop;
  LocalHttpServer server;
  platform::HttpClient http{loop};
};

TEST_F(AnalyticsUploadTest, EventsGoInBatchesOfFiftyWithTheKey) {
  Analytics analytics(loop, &http, Options(server));
  ASSERT_TRUE(analytics.CanSendEvent());
  IAnalytics& sink = analytics;
  sink.LogEvent(AnalyticsEvent::RegularGameComplete, AnalyticsEvent::Result, AnalyticsEvent::Win);
  sink.LogEvent(AnalyticsEvent::VisitSettings, AnalyticsEvent::Result, "");  // key, no data
  // With the two events above this makes 120, which must go out as batches of 50, 50 and 20.
  for (int i = 0; i < 118; ++i) sink.LogEvent(AnalyticsEvent::VisitProfile);
  EXPECT_EQ(CountLog("Send event: Visit Profile"), 118);
  EXPECT_EQ(analytics.Queued(), 120u);
  EXPECT_EQ(QueueFileLines(), 120u);
  // Nothing leaves before the delay.
  PumpFor(loop, 0.05);
  EXPECT_EQ(server.Count(), 0u);

  ASSERT_TRUE(PumpUntil(loop, [&] { return analytics.Queued() == 0; }));
  const auto requests = server.Requests("/batch");
  ASSERT_EQ(requests.size(), 3u);
  std::vector<std::size_t> sizes;
  for (const auto& r : requests) {
    EXPECT_EQ(r.contentType, "application/json");
    auto body = nlohmann::json::parse(r.body);
    EXPECT_EQ(body["api_key"], "0123456789abcdef0123456789abcdef");
    sizes.push_back(body["events"].size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
  const auto events = Received(server);
  EXPECT_EQ(events[0]["event_type"], "Regular Game - Complete");
  EXPECT_EQ(events[0]["event_properties"], (nlohmann::json{{"Result", "Win"}}));
  EXPECT_EQ(events[1]["event_type"], "Visit Settings");
  // An empty value drops the whole properties object, not just the key.
  EXPECT_FALSE(events[1].contains("event_properties"));
  EXPECT_EQ(QueueFileLines(), 0u);
}

TEST_F(AnalyticsUploadTest, EventsWaitOnDiskWhileTheServerIsDownAndGoAfterARestart) {
  // The server is started only to obtain a real address and then stopped, so connections to it
  // fail.
  LocalHttpServer down;
  AnalyticsOptions options = Options(down);
  down.Stop();
  {
    // The inner scope destroys this Analytics before the next one opens the same queue file, as a
    // restart would.
    Analytics analytics(loop, &http, options);
    for (int i = 0; i < 3; ++i) analytics.LogEvent(AnalyticsEvent::LocalTournamentComplete);
    // A failed try, backing off.
    EXPECT_TRUE(PumpUntil(loop, [] { return LogHas("analytics: upload failed (no route)"); }));
    EXPECT_EQ(analytics.Queued(), 3u);
  }
  EXPECT_EQ(QueueFileLines(), 3u);

  options.url = server.Url("/batch");
  Analytics restarted(loop, &http, options);
  EXPECT_EQ(restarted.Queued(), 3u);
  ASSERT_TRUE(PumpUntil(loop, [&] { return restarted.Queued() == 0; }));
  EXPECT_EQ(Received(server).size(), 3u);
  // Three events fit in one batch, so the restarted queue needs a single request.
  EXPECT_EQ(server.Count(), 1u);
}

TEST_F(AnalyticsUploadTest, PastTheCapTheOldestAreDropped) {
  LocalHttpServer down;
  AnalyticsOptions options = Options(down);
  down.Stop();
  Analytics analytics(loop, &http, options);
  // 1100 events against a cap of 1000 drop 100, yet the warning must be logged once and not once
  // per dropped event.
  for (int i = 0; i < 1100; ++i)
    analytics.LogEvent(AnalyticsEvent::VisitProfile, "n", std::to_string(i));
  EXPECT_EQ(analytics.Queued(), 1000u);
  EXPECT_EQ(analytics.Dropped(), 100u);
  EXPECT_EQ(QueueFileLines(), 1000u);
  EXPECT_EQ(CountLog("analytics: more than 1000 events waiting; the oldest are dropped"), 1);
}

struct FailingAnswer {
  const char* name;
  Answer answer;
};

// The row's name in test output.
void PrintTo(const FailingAnswer& row, std::ostream* os) {
  *os << row.name;
}

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AnalyticsHostileTest : public AnalyticsUploadTest,
                             public ::testing::WithParamInterface<FailingAnswer> {};

TEST_P(AnalyticsHostileTest, AFailedUploadKeepsTheEventsAndIsRetriedLater) {
  server.SetAnswer("/batch", GetParam().answer);
  Analytics analytics(loop, &http, Options(server));
  analytics.LogEvent(AnalyticsEvent::WorldChampionshipComplete);
  // Waiting for Pending() to reach zero makes sure that the failed answer has been handled.
  // Checking Queued() as soon as the server has the request would prove nothing, as the event is
  // still queued then anyway.
  ASSERT_TRUE(PumpUntil(loop, [&] { return server.Count() >= 1 && http.Pending() == 0; }));
  EXPECT_EQ(analytics.Queued(), 1u);
  server.SetAnswer("/batch", {200, "{}", "application/json", 0});
  ASSERT_TRUE(PumpUntil(loop, [&] { return analytics.Queued() == 0; }));
  // Backing off: a handful of tries, not one a frame.
  EXPECT_LE(server.Count(), 4u);
}

// A 400 is treated like a server error here: the events are kept and tried again, not discarded.
INSTANTIATE_TEST_SUITE_P(Answers, AnalyticsHostileTest,
                         ::testing::Values(FailingAnswer{"server_error", ServerError()},
                                           FailingAnswer{"bad_request", Json(400, "garbage")}),
                         [](const auto& info) { return std::string(info.param.name); });

class AnalyticsRedirectTest : public AnalyticsUploadTest,
                              public ::testing::WithParamInterface<int> {};

// A redirect is no delivery: the events and the key go nowhere else and stay queued.
TEST_P(AnalyticsRedirectTest, ARedirectedUploadKeepsTheEventsQueued) {
  LocalHttpServer elsewhere;
  server.SetAnswer("/batch", {GetParam(), "", "text/plain", 0, elsewhere.Url("/batch")});
  Analytics analytics(loop, &http, Options(server));
  analytics.LogEvent(AnalyticsEvent::VisitProfile);
  analytics.Flush();
  ASSERT_TRUE(PumpUntil(loop, [&] { return LogHas("analytics: upload failed"); }));
  EXPECT_EQ(analytics.Queued(), 1u);
  EXPECT_EQ(analytics.BatchesSent(), 0u);
  EXPECT_EQ(QueueFileLines(), 1u);
  EXPECT_EQ(elsewhere.Count(), 0u);
}

// HTTP clients that follow redirects commonly turn a POST into a GET on 301, 302 and 303, but
// repeat the body on 307 and 308. Both kinds must be left unfollowed.
INSTANTIATE_TEST_SUITE_P(Statuses, AnalyticsRedirectTest,
                         ::testing::Values(301, 302, 303, 307, 308),
                         [](const auto& info) { return "http_" + std::to_string(info.param); });

TEST_F(AnalyticsUploadTest, WithoutAKeyNothingIsKeptOrSent) {
  AnalyticsOptions options = Options(server);
  options.apiKey.clear();
  Analytics analytics(loop, &http, options);
  EXPECT_FALSE(analytics.CanSendEvent());
  analytics.LogEvent(AnalyticsEvent::VisitSettings);
  PumpFor(loop, 0.5);
  EXPECT_EQ(analytics.Queued(), 0u);
  EXPECT_EQ(server.Count(), 0u);
  EXPECT_FALSE(fs::exists(dir / "analytics-queue.jsonl"));
  // The log line is written even without a key; only queueing and sending are switched off.
  EXPECT_EQ(CountLog("Send event: Visit Settings"), 1);
}

struct QuitCase {
  const char* name;
  Answer atQuit;
  // Events the first run leaves queued (the second run sends them and only them).
  std::size_t leftQueued;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside QuitCase. Otherwise
// the row would be printed as raw bytes.
void PrintTo(const QuitCase& row, std::ostream* os) {
  *os << row.name;
}

class AnalyticsQuitTest : public AnalyticsUploadTest,
                          public ::testing::WithParamInterface<QuitCase> {};

// Two runs on one queue file: what the server took at quit is not sent again at the next start;
// what it did not take is.
TEST_P(AnalyticsQuitTest, WhatTheServerTookAtQuitIsNotSentAgain) {
  const QuitCase& c = GetParam();
  AnalyticsOptions options = Options(server);
  // The delay is shorter than the 0.1 seconds the first run lasts, so the first batch of 50 sets
  // off before the quit and 10 events are still waiting behind it.
  options.sendDelaySeconds = 0.05;
  server.SetAnswer("/batch", c.atQuit);
  {
    platform::FrameLoop firstRun;
    platform::HttpClient firstHttp{firstRun};
    Analytics analytics(firstRun, &firstHttp, options);
    for (int i = 0; i < 60; ++i) analytics.LogEvent(AnalyticsEvent::VisitProfile);
    // A batch is under way when the player quits: its answer would come on a frame that never
    // runs.
    firstRun.RunFor(0.1);
    firstRun.RequestQuit();
    // No frame runs between the quit request and this check, so RequestQuit itself must have
    // settled the queue.
    EXPECT_EQ(analytics.Queued(), c.leftQueued);
  }
  EXPECT_EQ(QueueFileLines(), c.leftQueued);

  server.SetAnswer("/batch", {200, "{}", "application/json", 0});
  // Counted before the second run, so that the last check sees only what that run sent.
  const std::size_t before = Received(server).size();
  Analytics second(loop, &http, options);
  EXPECT_EQ(second.Queued(), c.leftQueued);
  PumpFor(loop, 0.5);
  EXPECT_EQ(second.Queued(), 0u);
  std::set<std::string> ids;
  for (const auto& event : Received(server)) ids.insert(event["insert_id"].get<std::string>());
  // The ids cover both runs. A refused event that is sent again must keep its insert_id, or the
  // set would grow past 60.
  EXPECT_EQ(ids.size(), 60u);
  EXPECT_EQ(Received(server).size() - before, c.leftQueued);
}

// The slow answer takes 0.2 seconds, longer than the whole first run, so quitting has to wait for
// it. If it did not, the events would stay queued and be sent twice.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnalyticsQuitTest,
    ::testing::Values(QuitCase{"taken", {200, "{}", "application/json", 0}, 0},
                      QuitCase{"slow_but_taken", {200, "{}", "application/json", 0.2}, 0},
                      QuitCase{"refused", ServerError(), 60},
                      QuitCase{"redirected", {307, "", "text/plain", 0, "/elsewhere"}, 60}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

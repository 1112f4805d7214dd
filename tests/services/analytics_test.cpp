/*
 * Checks the analytics sink that keeps events in memory: which records it stores, in which order,
 * and what it writes to the console log. A property is stored only when both its key and its value
 * are given.
 */
#include "services/analytics.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

class AnalyticsTest : public ::testing::Test {
 protected:
  // The console log outlives a single test, so it is emptied here; otherwise lines from an earlier
  // test could be taken for new ones. Output to stderr is turned off.
  void SetUp() override {
    LogOptions options;
    options.toStderr = false;
    InitLog(options);
    ClearConsoleLog();
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& line : ConsoleLogLines()) out.push_back(line.message);
    return out;
  }
};

TEST_F(AnalyticsTest, RecordsEventsInOrderWithTheirProperty) {
  RecordingAnalytics analytics;
  IAnalytics& sink = analytics;
  sink.LogEvent(AnalyticsEvent::RegularGameComplete, AnalyticsEvent::Result, AnalyticsEvent::Win);
  sink.LogEvent(AnalyticsEvent::VisitProfile);
  sink.LogEvent(AnalyticsEvent::TournamentGameComplete, AnalyticsEvent::Result,
                AnalyticsEvent::Draw);

  const std::vector<AnalyticsEventRecord> expected = {
      {"Regular Game - Complete", {{"Result", "Win"}}},
      {"Visit Profile", {}},
      {"Tournament Game - Complete", {{"Result", "Draw"}}},
  };
  // Comparing whole lists pins order, names and properties at once, and an event without a
  // property must hold an empty set.
  EXPECT_EQ(analytics.Events(), expected);
  EXPECT_EQ(analytics.EventsNamed("Visit Profile").size(), 1u);
}

// Covers both halves of the rule: a key without a value, and a value with an empty key. The event
// itself is still recorded.
TEST_F(AnalyticsTest, AKeyWithoutDataSendsTheBareEvent) {
  RecordingAnalytics analytics;
  analytics.LogEvent(AnalyticsEvent::RegularGameComplete, AnalyticsEvent::Result);
  analytics.LogEvent(AnalyticsEvent::RegularGameComplete, "", "Win");
  ASSERT_EQ(analytics.Events().size(), 2u);
  EXPECT_TRUE(analytics.Events()[0].properties.empty());
  EXPECT_TRUE(analytics.Events()[1].properties.empty());
}

TEST_F(AnalyticsTest, EverySentEventIsLoggedInRed) {
  RecordingAnalytics analytics;
  analytics.LogEvent(AnalyticsEvent::WorldChampionshipComplete);
  const auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  // The log line carries the event's display name inside colour markup, and it must be the last
  // line written.
  EXPECT_EQ(messages.back(), "<color=#FF0000>Send event: World Championship - Complete</color>");
}

}  // namespace

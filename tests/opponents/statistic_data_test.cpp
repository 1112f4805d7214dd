/*
 * Checks the player's statistics and the text form of the playing time kept in them. The first
 * tests turn time spans into text and back, including the forms and limits the reader accepts. The
 * others work on a prefs store: a record is loaded, one metric is updated, which saves it at once,
 * and a fresh load shows what was stored. Damaged or incomplete records must load as usable ones,
 * and counts must survive closing and reopening a store file.
 */
#include "opponents/statistic_data.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "opponents/time_span.h"
#include "platform/prefs.h"

using namespace std::chrono_literals;

namespace {

// Builds a span from the raw count of its smallest unit. One tick is 100 nanoseconds, as the text
// 00:00:00.0000001 below shows.
TimeSpan Ticks(long long ticks) {
  return TimeSpan(ticks);
}

TEST(TimeSpanText, FormatsAndReadsTheStoredForm) {
  struct Case {
    TimeSpan span;
    const char* text;
  };
  // Whole days go in front with a dot, and the fraction has seven digits but appears only when it
  // is not zero. 24h + 2h + 3min + 4s is one day and two hours, hence 1.02:03:04.
  const Case cases[] = {
      {TimeSpan::zero(), "00:00:00"},       {1h + 2min + 3s + 500ms, "01:02:03.5000000"},
      {24h + 2h + 3min + 4s, "1.02:03:04"}, {25h + 10min, "1.01:10:00"},
      {Ticks(1), "00:00:00.0000001"},       {24h * 400 + 23h + 59min + 59s, "400.23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatTimeSpan(c.span), c.text);
    EXPECT_EQ(ParseTimeSpan(c.text), c.span);
  }
}

TEST(TimeSpanText, LongAndNegativeSpansAreNotReadAndSumsSaturate) {
  // Written for completeness; a stored playing time is never negative, so it does not read.
  EXPECT_EQ(FormatTimeSpan(-(90s)), "-00:01:30");
  // A minus sign is accepted when the value is zero; -00:01:30 is among the rejected texts below.
  EXPECT_EQ(ParseTimeSpan("-00:00:00"), TimeSpan::zero());
  // Ten million days is the largest span that can be read. One second more is rejected in the next
  // test.
  EXPECT_EQ(ParseTimeSpan("10000000.00:00:00"), kMaxStoredTimeSpan);
  // A sum beyond the limit stops at the limit and does not overflow. The next line shows that a
  // sum below it stays exact.
  EXPECT_EQ(SaturatingAdd(kMaxStoredTimeSpan, 1h), kMaxStoredTimeSpan);
  EXPECT_EQ(SaturatingAdd(kMaxStoredTimeSpan - 1h, 30min), kMaxStoredTimeSpan - 30min);
}

TEST(TimeSpanText, ReadsShorterFormsAndRejectsTheRest) {
  // A number alone means days, so 3 is 72 hours. Two parts are hours and minutes, not minutes and
  // seconds.
  EXPECT_EQ(ParseTimeSpan("3"), 72h);
  EXPECT_EQ(ParseTimeSpan("1:05"), 1h + 5min);
  // Spaces around the text and single digits are accepted. The fraction is read as a decimal one,
  // so .25 is 250 ms and not 25 of the smallest units.
  EXPECT_EQ(ParseTimeSpan(" 0:0:7.25 "), 7s + 250ms);
  // Hours end at 23 and minutes and seconds at 59, so 24:00:00 has to be written as a day. An
  // eighth digit in the fraction is refused, not rounded.
  for (const char* bad : {"", "abc", "24:00:00", "00:60:00", "00:00:60", "1.", "1:", "00:00:00.",
                          "00:00:00.12345678", "1:2:3:4", "00:00:00x", "--1", "999999999.00:00:00",
                          "-00:01:30", "99999999.00:00:00", "10000000.00:00:01"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseTimeSpan(bad), std::nullopt);
  }
}

// GoogleTest creates a new fixture object for each test, so each one starts with its own empty
// store.
class StatisticDataTest : public ::testing::Test {
 protected:
  std::unique_ptr<PrefsStore> store = PrefsStore::InMemory();
};

TEST_F(StatisticDataTest, FirstStartIsAllZeros) {
  const StatisticData data = StatisticData::Load(*store);
  EXPECT_EQ(data._wins + data._draws + data._loses + data._bots + data._promotions +
                data._nPassannts + data._checkToBots + data._checkToPlayers,
            0);
  EXPECT_EQ(data.GameplayTimesString, "00:00:00");
  EXPECT_EQ(data.GamesPlayed(), 0);
  EXPECT_EQ(data.PlayingTimeLabel(), "00:00:00");
  EXPECT_FALSE(store->HasKey(kStatisticKey));  // loading alone writes nothing
}

TEST_F(StatisticDataTest, EachMetricCountsItsOwnFieldAndIsStoredAtOnce) {
  struct Case {
    StatisticMetrics metric;
    // Pointers to members let the table pair each metric with the field it must change, and one
    // loop can then test them all.
    std::int32_t StatisticData::*field;
  };
  const Case cases[] = {
      {StatisticMetrics::EnPassant, &StatisticData::_nPassannts},
      {StatisticMetrics::Win, &StatisticData::_wins},
      {StatisticMetrics::Draw, &StatisticData::_draws},
      {StatisticMetrics::CheckToPlayer, &StatisticData::_checkToPlayers},
      {StatisticMetrics::BotsPlayed, &StatisticData::_bots},
      {StatisticMetrics::CheckToBot, &StatisticData::_checkToBots},
      {StatisticMetrics::Promotion, &StatisticData::_promotions},
      {StatisticMetrics::Lose, &StatisticData::_loses},
  };
  // Joins all eight counters into one text, so a metric that also changes a neighbouring field is
  // caught as well.
  const auto allFields = [&](const StatisticData& d) {
    std::string out;
    for (const auto& c : cases) out += std::to_string(d.*(c.field)) + ",";
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.metric));
    // The store is not cleared between cases. The expected record is the one stored so far plus
    // one, so the earlier counts must be kept too.
    StatisticData expected = StatisticData::Load(*store);
    ++(expected.*(c.field));
    // The updated object is a temporary and is gone after this statement. The load in the next
    // line can see the count only if Update saved it.
    StatisticData::Load(*store).Update(c.metric, TimeSpan::zero(), *store);
    EXPECT_EQ(allFields(StatisticData::Load(*store)), allFields(expected));
  }
}

TEST_F(StatisticDataTest, AWonGameOfTwoAndAHalfMinutes) {
  StatisticData::Load(*store).Update(StatisticMetrics::Win, {}, *store);
  // The time is reported by a call of its own. It adds to the total without counting another game,
  // so GamesPlayed stays 1.
  StatisticData::Load(*store).Update(StatisticMetrics::GameplayTime, 2min + 30s, *store);
  const StatisticData data = StatisticData::Load(*store);
  EXPECT_EQ(data._wins, 1);
  EXPECT_EQ(data.GamesPlayed(), 1);
  EXPECT_EQ(data.PlayingTimeLabel(), "00:02:30");
}

TEST_F(StatisticDataTest, PlayingTimeAddsUpAndTheLabelShowsTotalHours) {
  StatisticData::Load(*store).Update(StatisticMetrics::GameplayTime, 20h, *store);
  StatisticData::Load(*store).Update(StatisticMetrics::GameplayTime, 5h + 10min, *store);
  const StatisticData data = StatisticData::Load(*store);
  // 20h and 5h 10min make 25h 10min, stored as one day and 01:10:00. rfind with position 0 tests
  // for the beginning of the text only.
  EXPECT_EQ(data.GameplayTimesString.rfind("1.01:10:00", 0), 0u) << data.GameplayTimesString;
  EXPECT_EQ(data.PlayingTimeLabel(), "25:10:00") << "whole days are hours, not dropped";
  EXPECT_EQ(data.GamePlayTime(), 25h + 10min);
}

TEST_F(StatisticDataTest, UnreadableTotalRestartsFromTheNextGame) {
  StatisticData data;
  // This text is no time span. It counts as zero when shown or added to, so the next 42 seconds
  // become the whole total while the 4 draws stay.
  data.GameplayTimesString = "forever";
  data._draws = 4;
  data.Save(*store);
  EXPECT_EQ(StatisticData::Load(*store).PlayingTimeLabel(), "00:00:00");
  StatisticData::Load(*store).Update(StatisticMetrics::GameplayTime, 42s, *store);
  const StatisticData after = StatisticData::Load(*store);
  EXPECT_EQ(after.GameplayTimesString, "00:00:42");
  EXPECT_EQ(after._draws, 4);
}

TEST_F(StatisticDataTest, ADrawCountsAsPlayedButNeitherWonNorLost) {
  StatisticData::Load(*store).Update(StatisticMetrics::Draw, {}, *store);
  const StatisticData data = StatisticData::Load(*store);
  EXPECT_EQ(data._draws, 1);
  EXPECT_EQ(data._wins, 0);
  EXPECT_EQ(data._loses, 0);
  EXPECT_EQ(data.GamesPlayed(), 1);
}

TEST_F(StatisticDataTest, StoredTextHasTheMembersInOrder) {
  StatisticData data;
  data._wins = 3;
  data.Time = 9;
  data.GameplayTimesString = "00:01:00";
  data.Save(*store);
  // The whole text is compared, so the names, their order and the absence of spaces are all fixed.
  // Renaming a member would make counts already stored unreadable under the new name.
  EXPECT_EQ(store->GetString(kStatisticKey),
            R"({"_checkToPlayers":0,"_nPassannts":0,"_checkToBots":0,"_promotions":0,"_wins":3,)"
            R"("_draws":0,"_loses":0,"_bots":0,"GameplayTimesString":"00:01:00","Time":9})");
}

TEST_F(StatisticDataTest, DamagedRecordsStartFromZerosWithoutThrowing) {
  // Covers text that is no JSON, valid JSON that is no object, and an object whose member has the
  // wrong type. Each gives a record of zeros, not an exception.
  for (const char* text : {"", "{", "not json", "[1,2]", R"({"_wins":"many"})", "null"}) {
    SCOPED_TRACE(text);
    store->SetString(kStatisticKey, text);
    StatisticData data;
    ASSERT_NO_THROW(data = StatisticData::Load(*store));
    EXPECT_EQ(data._wins, 0);
    EXPECT_EQ(data.GameplayTimesString, "00:00:00");
    // The next count replaces the damaged text with a sound record.
    data.Update(StatisticMetrics::Win, {}, *store);
    EXPECT_EQ(StatisticData::Load(*store)._wins, 1);
  }
}

TEST_F(StatisticDataTest, UnknownMembersAreIgnoredAndMissingOnesKeepDefaults) {
  // Time and _loses are present and must be taken over, although an unknown member stands between
  // them.
  store->SetString(kStatisticKey, R"({"_loses":2,"colour":"blue","Time":5})");
  const StatisticData data = StatisticData::Load(*store);
  EXPECT_EQ(data._loses, 2);
  EXPECT_EQ(data.Time, 5);
  EXPECT_EQ(data._wins, 0);
  // A missing playing time is the first start's: zero.
  EXPECT_EQ(data.GameplayTimesString, "00:00:00");
  EXPECT_EQ(data.PlayingTimeLabel(), "00:00:00");
}

TEST_F(StatisticDataTest, CountsSurviveReopeningTheStoreFile) {
  // The process id and the test's name keep parallel runs and other tests out of this directory.
  const auto dir = std::filesystem::path(testing::TempDir()) /
                   ("statistics_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
  // Removes what an interrupted run may have left under the same name; an old file would make the
  // count higher than 2.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.sqlite3";
  {
    // The block ends the life of this store before the file is opened again, so the 2 read below
    // comes from the disk and not from an object still in memory.
    auto onDisk = PrefsStore::Open(file);
    StatisticData::Load(*onDisk).Update(StatisticMetrics::Promotion, {}, *onDisk);
    StatisticData::Load(*onDisk).Update(StatisticMetrics::Promotion, {}, *onDisk);
  }
  auto reopened = PrefsStore::Open(file);
  EXPECT_EQ(StatisticData::Load(*reopened)._promotions, 2);
  // Closes the store before its directory is deleted, so that no open database file is removed.
  reopened.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace

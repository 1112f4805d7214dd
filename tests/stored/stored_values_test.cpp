// Stored records read back from hostile values: rows of the wrong type, members of the wrong
// type, numbers and durations out of range, huge values. Whatever is readable is kept, the
// original bytes are backed up, nothing overflows, and no log line quotes a value whole.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "opponents/statistic_data.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "rules/cg_board.h"
#include "rules/cg_notation.h"
#include "session/saved_game.h"
#include "session/saved_game_store.h"
#include "session/saver_board.h"

namespace {

using namespace std::chrono_literals;

// How a row is written: its kind column and the storage type of its value.
enum class Row { Text, IntKindWithText, FloatKindWithText, IntKindWithInteger };

struct StoredCase {
  const char* name;
  std::string key;
  Row row;
  std::string value;
  std::function<void(PrefsStore&, const std::string& value)> check;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.name;
}

class StoredValuesTest : public ::testing::TestWithParam<StoredCase> {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("velmora-stored-" + std::to_string(::getpid()) + "-" + GetParam().name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "prefs.sqlite3";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Writes one row the way a damaged or foreign file would hold it.
  void WriteRow(const std::string& key, Row row, const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                           "kind INTEGER NOT NULL, value)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int kind = row == Row::Text ? 2 : row == Row::FloatKindWithText ? 1 : 0;
    sqlite3_bind_int(insert, 2, kind);
    if (row == Row::IntKindWithInteger)
      sqlite3_bind_int64(insert, 3, std::stoll(value));
    else
      sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }

  std::filesystem::path dir;
  std::filesystem::path file;
};

TEST_P(StoredValuesTest, ReadsWhatIsReadableAndKeepsTheOriginal) {
  const StoredCase& c = GetParam();
  WriteRow(c.key, c.row, c.value);
  std::unique_ptr<PrefsStore> store = PrefsStore::Open(file);
  ASSERT_TRUE(store->IsPersistent());
  c.check(*store, c.value);
}

// [SECTION] Statistics ("temp")

void ExpectStatsBackup(PrefsStore& store, const std::string& original) {
  EXPECT_EQ(store.GetString(kStatisticBackupKey), original);
}

// Built when the tests are registered, after static initialisation.
std::vector<StoredCase> StatisticCases() {
  return {
      {"StatisticsOneMemberOfTheWrongType", "temp", Row::Text,
       R"({"_wins":7,"_draws":"three","_loses":2,"GameplayTimesString":"01:00:00","Time":4})",
       [](PrefsStore& store, const std::string& original) {
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 7);
         EXPECT_EQ(stats._draws, 0);
         EXPECT_EQ(stats._loses, 2);
         EXPECT_EQ(stats.Time, 4);
         EXPECT_EQ(stats.GamePlayTime(), TimeSpan(1h));
         ExpectStatsBackup(store, original);
         // The next change writes the mended record; the backup stays.
         stats.Update(StatisticMetrics::Draw, TimeSpan::zero(), store);
         StatisticData again = StatisticData::Load(store);
         EXPECT_EQ(again._wins, 7);
         EXPECT_EQ(again._draws, 1);
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsCounterBeyond32Bits", "temp", Row::Text, R"({"_wins":4294967296,"_loses":3})",
       [](PrefsStore& store, const std::string& original) {
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 0);
         EXPECT_EQ(stats._loses, 3);
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsCounterAtItsLargestValueStaysThere", "temp", Row::Text,
       R"({"_wins":2147483647,"_bots":2147483647})",
       [](PrefsStore& store, const std::string&) {
         StatisticData::Load(store).Update(StatisticMetrics::Win, TimeSpan::zero(), store);
         StatisticData::Load(store).Update(StatisticMetrics::BotsPlayed, TimeSpan::zero(), store);
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, std::numeric_limits<std::int32_t>::max());
         EXPECT_EQ(stats._bots, std::numeric_limits<std::int32_t>::max());
         EXPECT_EQ(stats.GamesPlayed(), std::numeric_limits<std::int32_t>::max());
         EXPECT_FALSE(store.HasKey(kStatisticBackupKey));
       }},
      {"StatisticsDurationBeyondTenMillionDays", "temp", Row::Text,
       R"({"_wins":1,"GameplayTimesString":"99999999.00:00:00"})",
       [](PrefsStore& store, const std::string& original) {
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 1);
         EXPECT_EQ(stats.GameplayTimesString, "00:00:00");
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsNegativeDuration", "temp", Row::Text, R"({"GameplayTimesString":"-01:00:00"})",
       [](PrefsStore& store, const std::string&) {
         EXPECT_EQ(StatisticData::Load(store).GamePlayTime(), TimeSpan::zero());
       }},
      {"StatisticsPlayingTimeSaturates", "temp", Row::Text,
       R"({"GameplayTimesString":"9999999.23:59:59"})",
       [](PrefsStore& store, const std::string&) {
         StatisticData::Load(store).Update(StatisticMetrics::GameplayTime, TimeSpan(24h * 3),
                                           store);
         EXPECT_EQ(StatisticData::Load(store).GamePlayTime(), kMaxStoredTimeSpan);
       }},
      {"StatisticsStoredAsANumber", "temp", Row::IntKindWithInteger, "5",
       [](PrefsStore& store, const std::string& original) {
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 0);
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsHugeUnreadableValueIsNotCopiedIntoTheLog", "temp", Row::Text,
       "[" + std::string(1 << 20, 'x'),
       [](PrefsStore& store, const std::string& original) {
         InitLog({});
         ClearConsoleLog();
         EXPECT_EQ(StatisticData::Load(store)._wins, 0);
         ExpectStatsBackup(store, original);
         std::vector<LogLine> lines = ConsoleLogLines();
         ASSERT_FALSE(lines.empty());
         for (const LogLine& line : lines) EXPECT_LT(line.message.size(), 1000u);
         EXPECT_NE(lines.back().message.find("(1048577 characters)"), std::string::npos);
       }},
  };
}
INSTANTIATE_TEST_SUITE_P(Statistics, StoredValuesTest, ::testing::ValuesIn(StatisticCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] Saved games ("Boar 12d")

// A short sound game: 1. e4 e5 2. Nf3, stored as the game writes it.
std::string ShortGame() {
  cgBoard board;
  for (const char* text : {"e2e4", "e7e5", "g1f3"}) {
    auto parsed = cgNotation::ParseCoordinateMove(board, text);
    board.move(*parsed);
  }
  return WriteSavedGame(MakeSaveData(board.moves, 0, board.whiteTurnToMove(), {}, false, 90s));
}

std::string BackupKey() {
  return std::string(SaverBoard::Board) + std::string(SaverBoard::BackupSuffix);
}

std::vector<StoredCase> SavedGameCases() {
  return {
      {"SavedGameRowOfKindIntegerHoldingItsText", std::string(SaverBoard::Board),
       Row::IntKindWithText, ShortGame(),
       [](PrefsStore& store, const std::string& original) {
         SavedGameLoad load = LoadStoredGame(store, SaverBoard::Board);
         EXPECT_FALSE(load.ok());
         EXPECT_EQ(load.replay.size(), 3u);
         EXPECT_EQ(store.GetString(BackupKey()), original);
         EXPECT_TRUE(store.HoldsString(SaverBoard::Board)) << "rewritten as a text";
       }},
      {"SavedGameRowOfKindFloatHoldingText", std::string(SaverBoard::Board), Row::FloatKindWithText,
       "not a game",
       [](PrefsStore& store, const std::string& original) {
         SavedGameLoad load = LoadStoredGame(store, SaverBoard::Board);
         EXPECT_FALSE(load.headerRead);
         EXPECT_EQ(store.GetString(BackupKey()), original);
         EXPECT_FALSE(store.HasKey(SaverBoard::Board));
       }},
      {"SavedGameRowHoldingANumber", std::string(SaverBoard::Board), Row::IntKindWithInteger, "1",
       [](PrefsStore& store, const std::string&) {
         LoadStoredGame(store, SaverBoard::Board);
         EXPECT_EQ(store.GetString(BackupKey()), "1");
       }},
      {"SavedGameWithNoReadableMoveStartsWithWhite", std::string(SaverBoard::Board), Row::Text,
       R"({"Moves":[{},{}],"Mode":0})",
       [](PrefsStore& store, const std::string& original) {
         SavedGameLoad load = LoadStoredGame(store, SaverBoard::Board);
         EXPECT_TRUE(load.headerRead);
         EXPECT_TRUE(load.replay.empty());
         EXPECT_FALSE(load.data.BlackFirstMove);
         EXPECT_TRUE(load.data.MoveWhite);
         EXPECT_EQ(store.GetString(BackupKey()), original);
       }},
      {"SavedGameDurationBeyondTenMillionDays", std::string(SaverBoard::Board), Row::Text,
       R"({"Moves":[],"Mode":0,"BlackFirstMove":false,"_durationGameString":"99999999.00:00:00"})",
       [](PrefsStore& store, const std::string&) {
         SavedGameLoad load = LoadStoredGame(store, SaverBoard::Board);
         EXPECT_TRUE(load.headerRead);
         EXPECT_EQ(load.data.DurationGame(), SaverBoard::TimeSpan::zero());
       }},
  };
}
INSTANTIATE_TEST_SUITE_P(SavedGames, StoredValuesTest, ::testing::ValuesIn(SavedGameCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

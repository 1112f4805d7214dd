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

#include "opponents/opponent_catalogue.h"
#include "opponents/statistic_data.h"
#include "platform/damaged_record.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "presentation/camera_rotate.h"
#include "rules/cg_board.h"
#include "rules/cg_notation.h"
#include "session/saved_game.h"
#include "session/saved_game_store.h"
#include "session/saver_board.h"
#include "tournament/tournament_model.h"

namespace {

using namespace std::chrono_literals;

// How a row is written: its kind column and the storage type of its value.
enum class Row { Text, IntKindWithText, FloatKindWithText, IntKindWithInteger };

// One damaged row and what must come of it. The check gets the store opened on that row and the
// exact text written, to compare with the backup.
struct StoredCase {
  // Serves as the test's name and as part of its folder name, so it must be unique and made of
  // letters and digits.
  const char* name;
  std::string key;
  Row row;
  std::string value;
  std::function<void(PrefsStore&, const std::string& value)> check;
};

// GoogleTest finds this overload by the argument's type. Without it a failure would print the
// struct as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.name;
}

// Gives each case its own folder with one database file, which is filled through plain SQLite
// before a PrefsStore opens it.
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
    // The row goes in through SQLite itself, because the store's own setters would write a
    // matching kind and value.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The value column is declared without a type, so SQLite keeps a text as text and an integer
    // as integer, whatever the kind column says.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                           "kind INTEGER NOT NULL, value)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
    // The length is passed on, so the bytes are stored in full and no terminating zero is looked
    // for.
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // The kind is 2 for text, 1 for float and 0 for integer. Both integer rows get 0 and differ
    // only in how the value is bound below.
    const int kind = row == Row::Text ? 2 : row == Row::FloatKindWithText ? 1 : 0;
    sqlite3_bind_int(insert, 2, kind);
    // Read and bound as 64 bits, so that a case can store a number too large for a 32-bit setting.
    if (row == Row::IntKindWithInteger)
      sqlite3_bind_int64(insert, 3, std::stoll(value));
    else
      sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    // Closed before the store opens the file, so this connection cannot hold a lock on it.
    sqlite3_close(db);
  }

  std::filesystem::path dir;
  std::filesystem::path file;
};

TEST_P(StoredValuesTest, ReadsWhatIsReadableAndKeepsTheOriginal) {
  const StoredCase& c = GetParam();
  WriteRow(c.key, c.row, c.value);
  std::unique_ptr<PrefsStore> store = PrefsStore::Open(file);
  // A store that does not sit on the file would never see the damaged row, and the check would
  // then say nothing about it.
  ASSERT_TRUE(store->IsPersistent());
  c.check(*store, c.value);
}

// [SECTION] Statistics ("temp")

void ExpectStatsBackup(PrefsStore& store, const std::string& original) {
  // The backup has to match byte for byte, not just hold the same data.
  EXPECT_EQ(store.GetString(kStatisticBackupKey), original);
}

// Built when the tests are registered, after static initialisation.
std::vector<StoredCase> StatisticCases() {
  return {
      {"StatisticsOneMemberOfTheWrongType", "temp", Row::Text,
       R"({"_wins":7,"_draws":"three","_loses":2,"GameplayTimesString":"01:00:00","Time":4})",
       [](PrefsStore& store, const std::string& original) {
         // Only the draws, stored as a word, fall back to 0. Their neighbours on both sides keep
         // their values, so one bad member does not end the reading.
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 7);
         EXPECT_EQ(stats._draws, 0);
         EXPECT_EQ(stats._loses, 2);
         EXPECT_EQ(stats.Time, 4);
         EXPECT_EQ(stats.GamePlayTime(), TimeSpan(1h));
         ExpectStatsBackup(store, original);
         // The next change writes the mended record; the backup stays.
         stats.Update(StatisticMetrics::Draw, TimeSpan::zero(), store);
         // The draws went from 0 to 1 and the seven wins were carried over. This load reads a
         // sound record, and it must not put that record in place of the first backup.
         StatisticData again = StatisticData::Load(store);
         EXPECT_EQ(again._wins, 7);
         EXPECT_EQ(again._draws, 1);
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsCounterBeyond32Bits", "temp", Row::Text, R"({"_wins":4294967296,"_loses":3})",
       [](PrefsStore& store, const std::string& original) {
         // 4294967296 is 2 to the power 32. Cutting it to 32 bits would give 0 as well, so it is
         // the backup that shows the number was refused and not cut.
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 0);
         EXPECT_EQ(stats._loses, 3);
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsCounterAtItsLargestValueStaysThere", "temp", Row::Text,
       R"({"_wins":2147483647,"_bots":2147483647})",
       [](PrefsStore& store, const std::string&) {
         // Every step loads afresh from the store, so each update builds on what the one before
         // wrote.
         StatisticData::Load(store).Update(StatisticMetrics::Win, TimeSpan::zero(), store);
         StatisticData::Load(store).Update(StatisticMetrics::BotsPlayed, TimeSpan::zero(), store);
         StatisticData stats = StatisticData::Load(store);
         // One more win on 2147483647 would overflow a signed 32-bit counter, so it stays at the
         // limit. The total of games played is held there too.
         EXPECT_EQ(stats._wins, std::numeric_limits<std::int32_t>::max());
         EXPECT_EQ(stats._bots, std::numeric_limits<std::int32_t>::max());
         EXPECT_EQ(stats.GamesPlayed(), std::numeric_limits<std::int32_t>::max());
         // The largest value is still a valid one, so nothing counts as damaged and no backup is
         // made.
         EXPECT_FALSE(store.HasKey(kStatisticBackupKey));
       }},
      {"StatisticsDurationBeyondTenMillionDays", "temp", Row::Text,
       R"({"_wins":1,"GameplayTimesString":"99999999.00:00:00"})",
       [](PrefsStore& store, const std::string& original) {
         // 99999999 days is past the limit on stored durations. The text is reset to zero time,
         // while the win beside it is kept.
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 1);
         EXPECT_EQ(stats.GameplayTimesString, "00:00:00");
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsNegativeDuration", "temp", Row::Text, R"({"GameplayTimesString":"-01:00:00"})",
       [](PrefsStore& store, const std::string&) {
         // A playing time cannot run backwards, so a negative one reads as zero and not as its
         // absolute value.
         EXPECT_EQ(StatisticData::Load(store).GamePlayTime(), TimeSpan::zero());
       }},
      {"StatisticsPlayingTimeSaturates", "temp", Row::Text,
       R"({"GameplayTimesString":"9999999.23:59:59"})",
       [](PrefsStore& store, const std::string&) {
         // The stored time is one second short of ten million days. Adding three days would pass
         // the limit, so the sum stops at kMaxStoredTimeSpan.
         StatisticData::Load(store).Update(StatisticMetrics::GameplayTime, TimeSpan(24h * 3),
                                           store);
         EXPECT_EQ(StatisticData::Load(store).GamePlayTime(), kMaxStoredTimeSpan);
       }},
      {"StatisticsStoredAsANumber", "temp", Row::IntKindWithInteger, "5",
       [](PrefsStore& store, const std::string& original) {
         // A bare number holds no members at all, so the counters start at zero. The backup keeps
         // the number as the text "5".
         StatisticData stats = StatisticData::Load(store);
         EXPECT_EQ(stats._wins, 0);
         ExpectStatsBackup(store, original);
       }},
      {"StatisticsHugeUnreadableValueIsNotCopiedIntoTheLog", "temp", Row::Text,
       "[" + std::string(1 << 20, 'x'),
       [](PrefsStore& store, const std::string& original) {
         InitLog({});
         // Lines logged earlier would otherwise be measured along with those of this load.
         ClearConsoleLog();
         EXPECT_EQ(StatisticData::Load(store)._wins, 0);
         ExpectStatsBackup(store, original);
         std::vector<LogLine> lines = ConsoleLogLines();
         ASSERT_FALSE(lines.empty());
         // The value is over a million characters long, so a line below 1000 cannot contain it
         // whole.
         for (const LogLine& line : lines) EXPECT_LT(line.message.size(), 1000u);
         // One bracket and 1048576 letters make 1048577: the log gives the size in place of the
         // content.
         EXPECT_NE(lines.back().message.find("(1048577 characters)"), std::string::npos);
       }},
  };
}
// The last argument names each test after its case. Without it GoogleTest would number them, and a
// failure would not tell which record broke.
INSTANTIATE_TEST_SUITE_P(Statistics, StoredValuesTest, ::testing::ValuesIn(StatisticCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] Saved games ("Boar 12d")

// A short sound game: 1. e4 e5 2. Nf3, stored as the game writes it.
std::string ShortGame() {
  cgBoard board;
  for (const char* text : {"e2e4", "e7e5", "g1f3"}) {
    // Each move is read against the board as it stands, so it has to be played before the next one
    // is parsed.
    auto parsed = cgNotation::ParseCoordinateMove(board, text);
    board.move(*parsed);
  }
  // The moves are stored with mode 0, the side now to move and a playing time of 90 seconds.
  return WriteSavedGame(MakeSaveData(board.moves, 0, board.whiteTurnToMove(), {}, false, 90s));
}

// The backup lies under the board's own key with a suffix, built from the same constants that the
// saver exposes.
std::string BackupKey() {
  return std::string(SaverBoard::Board) + std::string(SaverBoard::BackupSuffix);
}

std::vector<StoredCase> SavedGameCases() {
  return {
      {"SavedGameRowOfKindIntegerHoldingItsText", std::string(SaverBoard::Board),
       Row::IntKindWithText, ShortGame(),
       [](PrefsStore& store, const std::string& original) {
         SavedGameLoad load = LoadStoredGame(store, SaverBoard::Board);
         // The text itself is sound and all three moves come back, but the wrong kind alone makes
         // the load not ok, so the original is still backed up.
         EXPECT_FALSE(load.ok());
         EXPECT_EQ(load.replay.size(), 3u);
         EXPECT_EQ(store.GetString(BackupKey()), original);
         EXPECT_TRUE(store.HoldsString(SaverBoard::Board)) << "rewritten as a text";
       }},
      {"SavedGameRowOfKindFloatHoldingText", std::string(SaverBoard::Board), Row::FloatKindWithText,
       "not a game",
       [](PrefsStore& store, const std::string& original) {
         SavedGameLoad load = LoadStoredGame(store, SaverBoard::Board);
         // Nothing can be read from this text, not even the header. The row is removed, so the
         // next start does not meet it again, and the backup is then the only place that holds it.
         EXPECT_FALSE(load.headerRead);
         EXPECT_EQ(store.GetString(BackupKey()), original);
         EXPECT_FALSE(store.HasKey(SaverBoard::Board));
       }},
      {"SavedGameRowHoldingANumber", std::string(SaverBoard::Board), Row::IntKindWithInteger, "1",
       [](PrefsStore& store, const std::string&) {
         // The result is not needed here: what counts is that the integer 1 was copied as the text
         // "1".
         LoadStoredGame(store, SaverBoard::Board);
         EXPECT_EQ(store.GetString(BackupKey()), "1");
       }},
      {"SavedGameWithNoReadableMoveStartsWithWhite", std::string(SaverBoard::Board), Row::Text,
       R"({"Moves":[{},{}],"Mode":0})",
       [](PrefsStore& store, const std::string& original) {
         // Two empty records give no move to tell who began. The header still reads, and the game
         // falls back to White having the first move and being the side to move.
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
         // The list of moves is empty but valid, so the duration is the only bad member. It
         // becomes zero without spoiling the header.
         SavedGameLoad load = LoadStoredGame(store, SaverBoard::Board);
         EXPECT_TRUE(load.headerRead);
         EXPECT_EQ(load.data.DurationGame(), SaverBoard::TimeSpan::zero());
       }},
  };
}
INSTANTIATE_TEST_SUITE_P(SavedGames, StoredValuesTest, ::testing::ValuesIn(SavedGameCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] The other records: the catalogue ("AI"), the career, camera presets, settings

std::string Copy(PrefsStore& store, std::string_view key) {
  // The default text tells a copy that was never made from one that is empty, and it shows up
  // plainly in a failure.
  return store.GetString(DamagedCopyKey(key), "<no copy>");
}

// The error lines of the log, after `run`.
std::vector<std::string> ErrorsWhile(const std::function<void()>& run) {
  // The log is cleared first, so the lines gathered come from the call alone. Only errors are
  // returned, which lets callers demand exactly one line for a damaged record.
  InitLog({});
  ClearConsoleLog();
  run();
  std::vector<std::string> errors;
  for (const LogLine& line : ConsoleLogLines())
    if (line.level == LogLevel::Error) errors.push_back(line.message);
  return errors;
}

// The description and the icon are built from the name, so a check can tell an authored value from
// a stored one. The results are left at their defaults.
OpponentData AuthoredOpponent(const std::string& name, int level, AiBook book) {
  OpponentData d;
  d.Name = name;
  d.Level = level;
  d.Book = book;
  d.Description = "authored " + name;
  d.Icon = "portraits/" + name + ".png";
  return d;
}

// Ben stands at index 1, in the middle, so the damage in his record can be seen not to touch the
// records before and after it.
AiDatas AuthoredCatalogue() {
  AiDatas catalogue;
  catalogue.Opponents = {AuthoredOpponent("Ana", 3, AiBook::Gambit),
                         AuthoredOpponent("Ben", 9, AiBook::Indian),
                         AuthoredOpponent("Cleo", 15, AiBook::Winger)};
  return catalogue;
}

std::vector<StoredCase> OtherRecordCases() {
  const std::string catalogueKey(kOpponentsKey);
  // The career's key, as the tournament screen stores it.
  const std::string careerKey = "TournamentKEY";
  return {
      {"CatalogueOneBadMemberInOneRecord", catalogueKey, Row::Text,
       R"({"Data":[{"Name":"Ana","Win":2,"Played":true},)"
       R"({"Name":"Ben","Level":"nine","Book":3,"Lose":4,"Loosed":true,"Description":"stored"},)"
       R"({"Name":"Cleo","Draw":1,"Level":16}]})",
       [](PrefsStore& store, const std::string& original) {
         AiDatas catalogue = AuthoredCatalogue();
         int restored = 0;
         const auto errors =
             ErrorsWhile([&] { restored = ScriptbleObjectSaver(catalogue, store).Restore(); });
         // The count includes Ben, because a record with one bad member is still restored.
         EXPECT_EQ(restored, 3);
         const OpponentData& ben = catalogue.Opponents[1];
         EXPECT_EQ(ben.Level, 9) << "the bad member keeps the authored value";
         // Ben is authored with the Indian book. The stored 3 is the value of Gambit, so a
         // readable member behind the bad one still replaces the authored value.
         EXPECT_EQ(ben.Book, AiBook::Gambit);
         EXPECT_EQ(ben.Lose, 4);
         EXPECT_TRUE(ben.Loosed);
         EXPECT_EQ(ben.Description, "stored");
         // The stored record has no icon, so the authored one stays. A missing member is not
         // damage and is not named in the error.
         EXPECT_EQ(ben.Icon, "portraits/Ben.png");
         EXPECT_EQ(catalogue.Opponents[0].Win, 2);
         EXPECT_TRUE(catalogue.Opponents[0].Played);
         EXPECT_EQ(catalogue.Opponents[2].Draw, 1);
         EXPECT_EQ(catalogue.Opponents[2].Level, 16);
         EXPECT_EQ(Copy(store, kOpponentsKey), original);
         // The whole record gives one error line, and that line names the bad member by its path.
         // Indices count from 0, so Data[1] is Ben.
         ASSERT_EQ(errors.size(), 1u);
         EXPECT_NE(errors[0].find("Data[1].Level"), std::string::npos) << errors[0];
       }},
      {"CatalogueStoredAsANumber", catalogueKey, Row::IntKindWithInteger, "7",
       [](PrefsStore& store, const std::string&) {
         AiDatas catalogue = AuthoredCatalogue();
         // No record is restored from a number, and the authored catalogue must come through
         // unchanged.
         EXPECT_EQ(ScriptbleObjectSaver(catalogue, store).Restore(), 0);
         EXPECT_EQ(catalogue.Opponents[1].Level, 9);
         EXPECT_EQ(Copy(store, kOpponentsKey), "7");
       }},
      {"CareerOneBadMemberInOnePlayer", careerKey, Row::Text,
       R"({"Location":1,"Skill":2,"Players":[{"Name":"Ana","Level":4,"TournamentPoints":[1,0.5]},)"
       R"({"Name":"Ben","Level":"high","TournamentPoints":[0,1]}],)"
       R"("Point":[1,0],"CurrentRound":"two","Rounds":6,"CurrentPlayer":1})",
       [careerKey](PrefsStore& store, const std::string& original) {
         // Declared outside the lambda, because the result is needed after the log has been read.
         TournamentLoad load;
         const auto errors = ErrorsWhile(
             [&] { load = LoadStoredTournament(store, careerKey, AuthoredCatalogue().Opponents); });
         ASSERT_TRUE(load.tournament) << load.error;
         const BaseTournament& t = *load.tournament;
         // The stored numbers stand for enum values: location 1 is Regional and skill 2 is
         // Intermediate.
         EXPECT_EQ(t.Location, TournamentSize::Regional);
         EXPECT_EQ(t.Skill, TournamentSkill::Intermediate);
         ASSERT_EQ(t.Players.size(), 2u);
         EXPECT_EQ(t.Players[0].Level, 4);
         EXPECT_EQ(t.Players[0].TournamentPoints, (std::vector<float>{1, 0.5f}));
         // The level was stored as "high", so Ben gets the 9 of the authored opponents passed in.
         // His points, which come after it in the record, are still read.
         EXPECT_EQ(t.Players[1].Level, 9) << "the catalogue's value for the bad member";
         EXPECT_EQ(t.Players[1].TournamentPoints, (std::vector<float>{0, 1}));
         EXPECT_EQ(t.Point, (std::vector<float>{1, 0}));
         // The catalogue has nothing to offer for a round, so the unreadable "two" becomes 0.
         EXPECT_EQ(t.CurrentRound, 0);
         EXPECT_EQ(t.CurrentPlayer, 1);
         EXPECT_EQ(Copy(store, careerKey), original);
         // Two members are bad, one inside a player and one at the top level. Both are listed in a
         // single line, in the order in which they stand in the record.
         ASSERT_EQ(errors.size(), 1u);
         EXPECT_NE(errors[0].find("Players[1].Level, CurrentRound"), std::string::npos)
             << errors[0];
         // The stored form written back reads cleanly.
         store.SetString(careerKey, TournamentToText(load.tournament));
         EXPECT_TRUE(TournamentFromText(store.GetString(careerKey)).tournament);
       }},
      {"CareerBadLevelTakesTheRoundsOfAFreshLocalLevel", careerKey, Row::Text,
       R"({"Location":9,"Skill":1,"Players":[]})",
       [careerKey](PrefsStore& store, const std::string& original) {
         // Location 9 names no tournament size, so the smallest, Local, is taken. The record has
         // no Rounds either, and the 3 expected here is the count of a Local level. Skill 1 is
         // valid and stays Easy.
         TournamentLoad load = LoadStoredTournament(store, careerKey, {});
         ASSERT_TRUE(load.tournament);
         EXPECT_EQ(load.tournament->Location, TournamentSize::Local);
         EXPECT_EQ(load.tournament->Rounds, 3);
         EXPECT_EQ(load.tournament->Skill, TournamentSkill::Easy);
         EXPECT_EQ(Copy(store, careerKey), original);
       }},
      {"CareerThatDoesNotReadWithAHugeValue", careerKey, Row::Text,
       "{\"Players\":[" + std::string(1 << 20, '1'),
       [careerKey](PrefsStore& store, const std::string& original) {
         // The array is never closed and holds one number of 1048576 digits, so nothing can be
         // saved from the text.
         TournamentLoad load;
         const auto errors =
             ErrorsWhile([&] { load = LoadStoredTournament(store, careerKey, {}); });
         EXPECT_FALSE(load.tournament);
         // With no tournament to return, the load has to carry a reason.
         EXPECT_FALSE(load.error.empty());
         EXPECT_EQ(Copy(store, careerKey), original);
         ASSERT_EQ(errors.size(), 1u);
         // The error must report the failure without quoting the huge value.
         EXPECT_LT(errors[0].size(), 1000u);
       }},
      {"CameraPresetsOneBadComponent", presentation::kCameraPresetsKey, Row::Text,
       R"({"DataTransforms":[{"position":{"x":1,"y":2,"z":3},"rotation":{"x":0.5,"y":"up","z":0,"w":0.25}},)"
       R"(7,{"position":{"x":1e300,"y":4,"z":5},"localScale":{"x":1,"y":1,"z":1}}]})",
       [](PrefsStore& store, const std::string& original) {
         std::vector<presentation::DataTransform> presets;
         const auto errors = ErrorsWhile([&] { presets = presentation::LoadCameraPresets(store); });
         // Three entries are stored, but the second is a bare 7 and is left out, so the third one
         // becomes presets[1].
         ASSERT_EQ(presets.size(), 2u);
         EXPECT_EQ(presets[0].position, platform::Vec3(1, 2, 3));
         // The constructor takes w first: w is 0.25 and x is 0.5. The y stored as "up" becomes 0,
         // and the rest of the rotation is kept.
         EXPECT_EQ(presets[0].rotation, platform::Quat(0.25f, 0.5f, 0, 0));
         // 1e300 is a valid number in JSON but too large for a float, so x becomes 0 while y and z
         // are kept.
         EXPECT_EQ(presets[1].position, platform::Vec3(0, 4, 5));
         EXPECT_EQ(presets[1].localScale, platform::Vec3(1));
         EXPECT_EQ(Copy(store, presentation::kCameraPresetsKey), original);
         ASSERT_EQ(errors.size(), 1u);
         // The paths use the indices of the stored list. The bad position is therefore reported
         // under DataTransforms[2], although that entry ends up as the second preset.
         EXPECT_NE(errors[0].find("DataTransforms[0].rotation.y, DataTransforms[1], "
                                  "DataTransforms[2].position.x"),
                   std::string::npos)
             << errors[0];
       }},
      {"CameraPresetsStoredAsAFloat", presentation::kCameraPresetsKey, Row::FloatKindWithText,
       presentation::DataTransformListToJson({{presentation::DataTransform(
           platform::Vec3(1, 2, 3), platform::Quat(1, 0, 0, 0), platform::Vec3(1))}}),
       [](PrefsStore& store, const std::string& original) {
         // Only the kind is wrong, so the text is read as usual. A copy is made all the same.
         EXPECT_EQ(presentation::LoadCameraPresets(store).size(), 1u);
         EXPECT_EQ(Copy(store, presentation::kCameraPresetsKey), original);
       }},
      // A setting of one value: the getter gives the default; the next write keeps the original.
      {"SettingToggleHoldingText", "EnableRotation", Row::IntKindWithText, "yes please",
       [](PrefsStore& store, const std::string& original) {
         // The default passed is 1 and the value written next is 0, so the following read can give
         // 0 only if the write took place.
         EXPECT_EQ(store.GetInt("EnableRotation", 1), 1);
         store.SetInt("EnableRotation", 0);
         EXPECT_EQ(store.GetInt("EnableRotation", 1), 0);
         EXPECT_EQ(Copy(store, "EnableRotation"), original);
       }},
      {"SettingBeyond32Bits", "FirstOpen", Row::IntKindWithInteger, "8589934592",
       [](PrefsStore& store, const std::string& original) {
         // 8589934592 is 2 to the power 33. The key exists, but its value does not fit an int, so
         // the default comes back. Cutting the number to 32 bits would give 0, which the default
         // of -1 tells apart.
         EXPECT_TRUE(store.HasKey("FirstOpen"));
         EXPECT_EQ(store.GetInt("FirstOpen", -1), -1);
         // Writing the new value must first put the old number aside, since the write replaces the
         // only row that holds it.
         store.SetInt("FirstOpen", 1);
         EXPECT_EQ(Copy(store, "FirstOpen"), original);
       }},
  };
}
INSTANTIATE_TEST_SUITE_P(OtherRecords, StoredValuesTest, ::testing::ValuesIn(OtherRecordCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

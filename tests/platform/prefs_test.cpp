/*
 * Exercises the preference store against real SQLite files in a temporary folder, and once purely
 * in memory. Most tests follow one path: write through one store, let it go, open the same file
 * again and compare, so that the values have to come from disk. Others damage or replace the file
 * between the two openings and expect the old content to be moved aside and a fresh store to take
 * writes. The fixture supplies the folder and an empty console log, which LoggedError searches for
 * the messages the store leaves there.
 */
#include "platform/prefs.h"

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core_temp_dir.h"
#include "platform/chess_utils_prefs.h"
#include "platform/log.h"
#include "platform/player_notices.h"

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogOptions options;
    options.toStderr = false;
    InitLog(options);
    // Lines logged by an earlier test in the same process would otherwise satisfy LoggedError.
    ClearConsoleLog();
  }
  std::filesystem::path File() const { return _dir / std::string(kPrefsFileName); }

  CoreTempDir _dir;
};

// g++ 12 warns falsely about "literal" + std::to_string(i) (-Wrestrict).
std::string Key(char prefix, int i) {
  // Key('k', 12) gives "k12". The fill constructor makes a one-character string, to which the
  // digits are appended.
  return std::string(1, prefix).append(std::to_string(i));
}

// Matches a part of the message and only at Error level, so the same text logged as a warning does
// not count.
bool LoggedError(std::string_view part) {
  for (const auto& line : ConsoleLogLines()) {
    if (line.level == LogLevel::Error && line.message.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(PrefsTest, ValuesOfEveryTypeSurviveReopening) {
  // Quotes and SQL syntax, used below as both key and value, would break a statement built by
  // pasting text together.
  const std::string awkward = "it's \"quoted\"'); DROP TABLE prefs; --";
  {
    auto store = PrefsStore::Open(File());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->SetInt("SoundVolume", -7));
    EXPECT_TRUE(store->SetInt("big", 2147483647));
    EXPECT_TRUE(store->SetFloat("MusicVolume", 0.1f));
    EXPECT_TRUE(store->SetFloat("tiny", -1.0e-30f));
    EXPECT_TRUE(store->SetString("Name", "Ночь ♞"));
    EXPECT_TRUE(store->SetString("empty", ""));
    EXPECT_TRUE(store->SetString(awkward, awkward));
    EXPECT_TRUE(store->SetInt("overwritten", 1));
    EXPECT_TRUE(store->SetInt("overwritten", 2));
  }
  auto store = PrefsStore::Open(File());
  EXPECT_TRUE(store->MovedAside().empty());
  EXPECT_EQ(store->GetInt("SoundVolume", 0), -7);
  EXPECT_EQ(store->GetInt("big", 0), 2147483647);
  // Exact equality is intended: the float must come back bit for bit, without rounding through a
  // shorter text form.
  EXPECT_EQ(store->GetFloat("MusicVolume", 0), 0.1f);
  EXPECT_EQ(store->GetFloat("tiny", 0), -1.0e-30f);
  EXPECT_EQ(store->GetString("Name", "x"), "Ночь ♞");
  // An empty string is a stored value, distinct from an absent key, so the default "x" must not be
  // returned for it.
  EXPECT_TRUE(store->HasKey("empty"));
  EXPECT_EQ(store->GetString("empty", "x"), "");
  EXPECT_EQ(store->GetString(awkward, ""), awkward);
  EXPECT_EQ(store->GetInt("overwritten", 0), 2);
  EXPECT_FALSE(store->HasKey("absent"));
  EXPECT_EQ(store->GetInt("absent", 42), 42);
  EXPECT_EQ(store->GetFloat("absent", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("absent", "fallback"), "fallback");
}

TEST_F(PrefsTest, ReadingWithAnotherTypeGivesTheDefault) {
  auto store = PrefsStore::Open(File());
  store->SetInt("i", 3);
  store->SetFloat("f", 3.0f);
  store->SetString("s", "3");
  // The types are kept strictly apart: neither the int 3, the float 3.0 nor the text "3" is
  // converted when read as another type.
  EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("i", "d"), "d");
  EXPECT_EQ(store->GetInt("f", -1), -1);
  EXPECT_EQ(store->GetString("f", "d"), "d");
  EXPECT_EQ(store->GetInt("s", -1), -1);
  EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);

  // Storing another type under a key replaces the type too, also on disk.
  store->SetString("i", "now text");
  // The right side runs first, so the new store opens the file while the old one still holds it,
  // and must already see the write above.
  store = PrefsStore::Open(File());
  EXPECT_EQ(store->GetInt("i", -1), -1);
  EXPECT_EQ(store->GetString("i", ""), "now text");
  EXPECT_EQ(store->GetFloat("f", 0.0f), 3.0f);
}

TEST_F(PrefsTest, DeletionsPersist) {
  {
    auto store = PrefsStore::Open(File());
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetString("c", "3");
    EXPECT_TRUE(store->DeleteKey("a"));
    EXPECT_FALSE(store->HasKey("a"));
    // Deleting an absent key counts as success, since the key is gone either way.
    EXPECT_TRUE(store->DeleteKey("never there"));
  }
  {
    auto store = PrefsStore::Open(File());
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b", 0), 2);
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("b"));
    // Written after DeleteAll, this key must survive while b and c stay gone, so the order of the
    // operations has to be kept on disk.
    store->SetInt("after", 5);
    EXPECT_TRUE(store->Save());
  }
  auto store = PrefsStore::Open(File());
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
  EXPECT_EQ(store->GetInt("after", 0), 5);
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndAFreshStoreUsed) {
  const std::string garbage(4096, 'x');
  WriteFileText(File(), "not a database at all " + garbage);

  PlayerNotices told;
  // Taken before opening, so that Since returns just what this opening posts.
  std::uint64_t cursor = told.LastId();
  auto store = PrefsStore::Open(File(), &told);
  ASSERT_TRUE(store->IsPersistent());
  ASSERT_FALSE(store->MovedAside().empty());
  // The player is told where the old file is.
  const std::vector<PlayerNotice> notices = told.Since(cursor);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::StoreMovedAside);
  EXPECT_NE(notices[0].text.find(store->MovedAside().string()), std::string::npos)
      << notices[0].text;
  EXPECT_EQ(store->MovedAside().parent_path(), _dir.path());
  EXPECT_NE(store->MovedAside().filename().string().find("prefs.sqlite3."), std::string::npos);
  // Moving aside must keep the old bytes unchanged, so that they can still be recovered.
  EXPECT_EQ(ReadFileText(store->MovedAside()), "not a database at all " + garbage);
  EXPECT_TRUE(LoggedError(store->MovedAside().string()));

  EXPECT_TRUE(store->SetInt("Tutorial", 1));
  store = PrefsStore::Open(File());
  EXPECT_TRUE(store->MovedAside().empty());
  EXPECT_EQ(store->GetInt("Tutorial", 0), 1);
}

TEST_F(PrefsTest, DamagedPagesOfARealDatabaseAreDetected) {
  {
    auto store = PrefsStore::Open(File());
    // 500 values of 200 characters make about 100,000 bytes, enough to spread over many pages
    // beyond the part kept below.
    for (int i = 0; i < 500; ++i) store->SetString(Key('k', i), std::string(200, 'v'));
    store->Save();
  }
  // Keep the header (so the file still looks like a database) and trash the rest.
  std::string bytes = ReadFileText(File());
  ASSERT_GT(bytes.size(), 8192u);
  // The first 4096 bytes stay as they are. From there each byte depends on its offset: 0 at 4096,
  // then 7, then 14, wrapping around every 256 bytes.
  for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteFileText(File(), bytes);

  auto store = PrefsStore::Open(File());
  EXPECT_FALSE(store->MovedAside().empty());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_FALSE(store->HasKey("k1"));
  EXPECT_TRUE(store->SetInt("fresh", 1));
}

TEST_F(PrefsTest, ADatabaseOfAnotherShapeIsMovedAside) {
  {
    auto store = PrefsStore::Open(File());
    store->SetInt("x", 1);
  }
  sqlite3* db = nullptr;
  // Goes around the store to change the table directly. The file stays a valid database, so only a
  // check of the table's columns can tell that it does not fit.
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE prefs; CREATE TABLE prefs(name TEXT)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto store = PrefsStore::Open(File());
  EXPECT_FALSE(store->MovedAside().empty());
  EXPECT_TRUE(store->SetInt("y", 2));
  EXPECT_EQ(PrefsStore::Open(File())->GetInt("y", 0), 2);
}

TEST_F(PrefsTest, AStoreThatCannotBeCreatedLivesInMemory) {
  WriteFileText(_dir / "plain", "x");
  // The parent of this path is a regular file, so neither the folder nor the database can be
  // created. Nothing there may be moved aside or changed.
  const auto file = _dir / "plain" / "prefs.sqlite3";
  auto store = PrefsStore::Open(file);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(store->MovedAside().empty());
  EXPECT_TRUE(LoggedError("cannot create"));
  EXPECT_EQ(ReadFileText(_dir / "plain"), "x");
  store->SetInt("kept for the run", 3);
  EXPECT_EQ(store->GetInt("kept for the run", 0), 3);
}

TEST_F(PrefsTest, PathThatIsAFolderIsMovedAside) {
  // Creating the inner folder makes the database path itself a folder, whose content must move
  // along with it.
  std::filesystem::create_directories(File() / "inner");
  auto store = PrefsStore::Open(File());
  EXPECT_FALSE(store->MovedAside().empty());
  EXPECT_TRUE(std::filesystem::is_directory(store->MovedAside() / "inner"));
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_TRUE(store->SetInt("x", 1));
}

TEST_F(PrefsTest, NothingIsLostWhenTheProcessIsKilledRightAfterWrites) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child writes without end and reports each write the store has
    // accepted; the parent kills it without warning at some point.
    close(pipeFds[0]);
    auto store = PrefsStore::Open(File());
    // The number is sent only after both writes were accepted, so each number the parent reads
    // stands for a pair that must be on disk. The Save at 100 puts an explicit save among the
    // plain writes.
    for (int i = 0;; ++i) {
      bool ok =
          store->SetInt(Key('n', i), i) && store->SetString(Key('s', i), std::string(i % 50, 'z'));
      if (!ok || write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
      if (i == 100) store->Save();
    }
  }
  // While the parent held its own write end open, read would never report the end of the pipe if
  // the child died early.
  close(pipeFds[1]);
  int last = -1;
  int reported;
  // Stops once 300 has been read. The child may be further ahead by then, so only the pairs up to
  // last are checked.
  while (last < 300 && read(pipeFds[0], &reported, sizeof reported) == sizeof reported) {
    last = reported;
  }
  // SIGKILL cannot be caught, so no destructor or final save runs in the child.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeFds[0]);
  // Tells the kill apart from the child's own _exit(1) after a refused write.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 300);

  auto store = PrefsStore::Open(File());
  EXPECT_TRUE(store->MovedAside().empty());
  for (int i = 0; i <= last; ++i) {
    ASSERT_EQ(store->GetInt(Key('n', i), -1), i) << "write " << i << " lost";
    // The default "lost" separates a missing value from a stored empty one, as for i = 50, where i
    // % 50 is 0.
    ASSERT_EQ(store->GetString(Key('s', i), "lost"), std::string(i % 50, 'z'));
  }
}

TEST_F(PrefsTest, TheBooleanHelpersReadAndWriteTheStore) {
  auto store = PrefsStore::Open(File());
  struct Case {
    const char* what;
    void (*stored)(PrefsStore&);
    bool defaultValue;
    bool expected;
  };
  // A stored int decides regardless of the default, and only 1 reads as true: 2 gives false even
  // with default true. Text counts as another type, so the default applies.
  const Case cases[] = {
      {"missing, default true", [](PrefsStore&) {}, true, true},
      {"missing, default false", [](PrefsStore&) {}, false, false},
      {"stored 1", [](PrefsStore& s) { s.SetInt("flag", 1); }, false, true},
      {"stored 0", [](PrefsStore& s) { s.SetInt("flag", 0); }, true, false},
      {"stored 2 is not true", [](PrefsStore& s) { s.SetInt("flag", 2); }, true, false},
      {"text is another type", [](PrefsStore& s) { s.SetString("flag", "1"); }, false, false},
      {"SetBool true", [](PrefsStore& s) { ChessUtils::SetBool(s, "flag", true); }, false, true},
      {"SetBool false", [](PrefsStore& s) { ChessUtils::SetBool(s, "flag", false); }, true, false},
  };
  for (const auto& c : cases) {
    // Clears the flag left by the case before, which would otherwise show up in a case that stores
    // nothing.
    store->DeleteAll();
    c.stored(*store);
    EXPECT_EQ(ChessUtils::GetBool(*store, "flag", c.defaultValue), c.expected) << c.what;
  }
  ChessUtils::SetBool(*store, "EnableRotation", true);
  EXPECT_EQ(store->GetInt("EnableRotation", -1), 1);
  store.reset();
  EXPECT_EQ(PrefsStore::Open(File())->GetInt("EnableRotation", -1), 1);
}

TEST(PrefsInMemory, WorksWithoutAFile) {
  auto store = PrefsStore::InMemory();
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(store->SetFloat("f", 2.5f));
  EXPECT_EQ(store->GetFloat("f", 0), 2.5f);
  EXPECT_TRUE(store->DeleteAll());
  EXPECT_FALSE(store->HasKey("f"));
  // With no file behind the store, Save still reports success, so callers need no special case for
  // memory.
  EXPECT_TRUE(store->Save());
}

}  // namespace

// The program's context keeps its store in the data folder and tells the player through its own
// notices; a test's context keeps everything in memory and shares nothing with another.
#include "platform/platform_context.h"

#include <gtest/gtest.h>

#include "core_temp_dir.h"

namespace {

TEST(PlatformContext, TheGamesContextKeepsItsStoreInTheDataFolder) {
  CoreTempDir dir;
  Settings settings;
  settings.Set("engine_path", "/bin/true");
  {
    // The block destroys the context before the file is opened again, so the value checked below
    // has to come from disk.
    PlatformContext platform(dir.path(), settings);
    EXPECT_EQ(platform.DataDir(), dir.path());
    EXPECT_EQ(platform.ReleaseSettings().GetOr("engine_path"), "/bin/true");
    EXPECT_TRUE(platform.Console().Has("help"));
    EXPECT_TRUE(platform.Prefs().IsPersistent());
    EXPECT_TRUE(platform.Prefs().SetInt("Tutorial", 1));
  }
  EXPECT_EQ(PrefsStore::Open(dir / std::string(kPrefsFileName))->GetInt("Tutorial"), 1);
}

TEST(PlatformContext, ADamagedStoreIsToldThroughTheContextsNotices) {
  CoreTempDir dir;
  // A SQLite file starts with a fixed header, which this text lacks, so it cannot be read as a
  // database.
  WriteFileText(dir / std::string(kPrefsFileName), "not a database " + std::string(4096, 'x'));
  PlatformContext platform(dir.path(), Settings{});
  // Starting at 0 reads the notices from the beginning. The expected one is posted while the
  // context is constructed, before a cursor could be taken from it.
  std::uint64_t cursor = 0;
  const std::vector<PlayerNotice> notices = platform.Notices().Since(cursor);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::StoreMovedAside);
  EXPECT_TRUE(platform.Prefs().SetInt("Tutorial", 1)) << "a fresh store takes writes";
}

TEST(PlatformContext, TestContextsShareNothing) {
  PlatformContext first;
  PlatformContext second;
  first.Prefs().SetInt("Tutorial", 1);
  first.Console().Register("echo", "repeats", [](const ConsoleArgs&) {});
  first.Notices().Post(NoticeKind::EngineFailed, "no move");
  EXPECT_FALSE(first.Prefs().IsPersistent());
  EXPECT_TRUE(first.DataDir().empty());
  EXPECT_FALSE(second.Prefs().HasKey("Tutorial"));
  EXPECT_FALSE(second.Console().Has("echo"));
  EXPECT_EQ(second.Notices().LastId(), 0u);

  // Only the first context gets the fixed clock. The second must report a later time, which shows
  // that the replacement did not reach it.
  first.UseClock([] { return std::int64_t{1700000000}; });
  EXPECT_EQ(first.Now(), 1700000000);
  EXPECT_GT(second.Now(), 1700000000);
}

}  // namespace

/*
 * Checks how the platform core starts and what it leaves in place. A start with a good folder must
 * set up the data folder, settings, preference store and log together; a start with an unusable
 * folder must report an error and leave the current store alone. Store and settings are
 * process-wide, so the first test resets them when done. A separate test reads the machine's
 * description.
 */
#include "platform/platform_core.h"

#include <string>

#include <gtest/gtest.h>

#include "core_temp_dir.h"
#include "platform/device_info.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "platform/settings.h"

namespace {

TEST(CoreStartup, SetsUpLogSettingsAndStoreInTheDataFolder) {
  CoreTempDir dir;
  const std::string token = "987654321:AAEhBP0av28E2mq_ysamzaZ3WORHyXzcd99";
  WriteFileText(dir / "config.toml",
                "telegram_token = \"" + token + "\"\nengine_path = \"/usr/games/stockfish\"\n");
  CoreOptions options;
  options.dataDir = dir / "data";
  options.configFile = dir / "config.toml";
  options.logToStderr = false;
  // The most verbose level, so a token written by any log call during startup would show up in the
  // checks below.
  options.logLevel = LogLevel::Trace;
  ClearConsoleLog();
  ASSERT_EQ(StartPlatformCore(options), std::nullopt);

  EXPECT_EQ(DataDir(), dir / "data");
  EXPECT_EQ(ReleaseSettings().GetOr("telegram_token"), token);
  EXPECT_EQ(Prefs().File(), dir / "data" / "prefs.sqlite3");
  EXPECT_TRUE(Prefs().SetInt("FirstOpen", 1));
  FlushPlatformCore();
  // Opens the file a second time, after the flush, to show that the value is on disk and not just
  // in the installed store.
  EXPECT_EQ(PrefsStore::Open(dir / "data" / "prefs.sqlite3")->GetInt("FirstOpen", 0), 1);

  // Even at the most verbose level the secret reaches neither the console nor the file.
  const std::string console = ConsoleLogText();
  EXPECT_NE(console.find("telegram_token = <set>"), std::string::npos) << console;
  EXPECT_EQ(console.find(token), std::string::npos);
  EXPECT_EQ(ReadFileText(dir / "data" / "velmora.log").find(token), std::string::npos);

  // Drops the installed store before the temporary folder holding its file is removed, and leaves
  // no settings behind for later tests.
  InstallPrefs(nullptr);
  InstallSettings(Settings{});
}

TEST(CoreStartup, AnUnusableDataFolderIsReportedAndNothingChanges) {
  CoreTempDir dir;
  WriteFileText(dir / "file", "x");
  auto before = &Prefs();
  CoreOptions options;
  // A plain file where a folder is needed, so startup cannot use it.
  options.dataDir = dir / "file";
  options.logToStderr = false;
  auto error = StartPlatformCore(options);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("is not a folder"), std::string::npos);
  // The same address means that the failed start did not install another store.
  EXPECT_EQ(&Prefs(), before);
}

// The values depend on the machine, so most checks ask only that they are present.
TEST(DeviceInfo, DescribesTheMachine) {
  DeviceInfo info = ReadDeviceInfo();
  EXPECT_FALSE(info.model.empty());
  EXPECT_NE(info.operatingSystem.find("Linux"), std::string::npos);
  EXPECT_GT(info.processorCount, 0u);
  EXPECT_GT(info.memoryMegabytes, 0u);
  auto lines = DeviceInfoLines(info);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Device model: " + info.model);
}

}  // namespace

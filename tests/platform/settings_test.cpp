/*
 * Checks how settings are merged from a file and environment variables, written back, and printed
 * without their secrets. Tests that load settings pass Load a lookup built by FakeEnv, so the real
 * environment of the process has no influence, and files live in a temporary directory. The
 * override rule runs through the tests: a value from the environment wins on reading but is kept
 * out of the saved file. One token constant is searched for in saved files, error messages and
 * descriptions, where it must not turn up.
 */
#include "platform/settings.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core_temp_dir.h"

namespace {

Settings::EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  // The lambda owns the map, so the lookup stays valid after this function returns. An unset name
  // gives nullopt, which differs from a variable set to an empty text.
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

unsigned ModeOf(const std::filesystem::path& path) {
  // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
  struct stat info {};
  stat(path.c_str(), &info);
  // The mask drops the file type bits: 0100600 for a regular file becomes 0600.
  return info.st_mode & 0777;
}

const char* kToken = "123456789:AAEhBP0av28E2mq_ysamzaZ3WORHyXzcd12";

TEST(Settings, FileValuesAreOverriddenByTheEnvironment) {
  CoreTempDir dir;
  // The number and the boolean stand without quotes and must come back as the texts "3" and
  // "true". The table at the end and the key under it must not become settings.
  WriteFileText(dir / "config.toml",
                "# release settings\n"
                "engine_path = \"/usr/games/stockfish\"\n"
                "telegram_chat_id = \"-1001234567890\"\n"
                "analytics_url = \"http://127.0.0.1:9/batch\"\n"
                "retries = 3\n"
                "enabled = true\n"
                "[section]\nignored = 1\n");
  std::string error;
  auto settings = Settings::Load(dir / "config.toml", &error,
                                 FakeEnv({{"VELMORA_ENGINE_PATH", "/opt/engine"},
                                          {"VELMORA_TELEGRAM_TOKEN", kToken},
                                          {"VELMORA_ANALYTICS_URL", "http://127.0.0.1:10/x"},
                                          {"VELMORA_UNRELATED", "no"}}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(settings.GetOr("engine_path"), "/opt/engine");
  EXPECT_EQ(settings.GetOr("telegram_chat_id"), "-1001234567890");
  EXPECT_EQ(settings.GetOr("telegram_token"), kToken);
  EXPECT_EQ(settings.GetOr("analytics_url"), "http://127.0.0.1:10/x");
  EXPECT_EQ(settings.GetOr("retries"), "3");
  EXPECT_EQ(settings.GetOr("enabled"), "true");
  EXPECT_FALSE(settings.Has("section"));
  // The second argument is returned because neither the file nor the environment has the key.
  EXPECT_EQ(settings.GetOr("analytics_key", "none"), "none");
  // Any key can be overridden, also one the file lacks; only known keys are listed.
  EXPECT_EQ(settings.GetOr("unrelated"), "no");
  // The lookup can only answer for a name it is given and cannot list its variables, so
  // "unrelated" is readable but absent here. telegram_token is listed although only the
  // environment holds it. The keys come in alphabetical order.
  EXPECT_EQ(settings.Keys(),
            (std::vector<std::string>{"analytics_url", "enabled", "engine_path", "retries",
                                      "telegram_chat_id", "telegram_token"}));

  // Set changes the file's value, but the environment still wins, and Save
  // writes no override into the file.
  settings.Set("engine_path", "/from/set");
  EXPECT_EQ(settings.GetOr("engine_path"), "/opt/engine");
  // Save returns nullopt on success and an error otherwise.
  ASSERT_EQ(settings.Save(dir / "saved.toml"), std::nullopt);
  const std::string saved = ReadFileText(dir / "saved.toml");
  EXPECT_NE(saved.find("/from/set"), std::string::npos);
  EXPECT_EQ(saved.find(kToken), std::string::npos);
  EXPECT_EQ(saved.find("/opt/engine"), std::string::npos);
}

TEST(Settings, MissingOrMalformedFilesLeaveTheEnvironment) {
  CoreTempDir dir;
  std::string error;
  // A file that does not exist is no error, so a program can run on the environment alone.
  auto missing =
      Settings::Load(dir / "absent.toml", &error, FakeEnv({{"VELMORA_ANALYTICS_KEY", "k"}}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(missing.GetOr("analytics_key"), "k");

  // The second line lacks its closing quote, while the first is well formed.
  WriteFileText(dir / "bad.toml",
                "engine_path = \"/x\"\ntelegram_token = \"" + std::string(kToken) + "\n");
  auto bad = Settings::Load(dir / "bad.toml", &error, FakeEnv({{"VELMORA_PACKAGE_ID", "p"}}));
  // The message gives the file, the line number and the key, but not the line's content, which may
  // hold a secret.
  EXPECT_NE(error.find("bad.toml:2:"), std::string::npos) << error;
  EXPECT_NE(error.find("not read: line 2 (telegram_token)"), std::string::npos) << error;
  EXPECT_EQ(error.find(kToken), std::string::npos) << "the error text shows the secret";
  // One bad line costs that setting only.
  EXPECT_EQ(bad.GetOr("engine_path"), "/x");
  EXPECT_FALSE(bad.Has("telegram_token"));
  EXPECT_EQ(bad.GetOr("package_id"), "p");
}

TEST(Settings, SavedFileIsPrivateAndReadsBack) {
  CoreTempDir dir;
  // Neither of the two directories exists yet, so Save has to create them.
  const auto file = dir / "config" / "velmora" / "config.toml";
  Settings settings;
  settings.Set("telegram_token", kToken);
  settings.Set("telegram_chat_id", "-1001234567890");
  // Quotes and a backslash would end or change the quoted value unless Save escapes them and Load
  // undoes it.
  settings.Set("engine_path", "/path with \"quotes\"\\and backslash");
  ASSERT_EQ(settings.Save(file), std::nullopt);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(file.parent_path()), 0700u);

  // The error pointer may be null when the caller does not want the message.
  auto back = Settings::Load(file, nullptr, FakeEnv({}));
  EXPECT_EQ(back.Keys(), settings.Keys());
  EXPECT_EQ(back.GetOr("engine_path"), "/path with \"quotes\"\\and backslash");
  EXPECT_EQ(back.GetOr("telegram_token"), kToken);

  // A file someone left readable is replaced by a private one.
  chmod(file.c_str(), 0644);
  settings.Set("package_id", "velmora");
  // Writing into an existing file would leave its mode at 0644, so the second Save must bring it
  // back to 0600.
  ASSERT_EQ(settings.Save(file), std::nullopt);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(Settings::Load(file, nullptr, FakeEnv({})).GetOr("package_id"), "velmora");
  // Counts the directory's entries: only config.toml may remain after two saves.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary left behind
}

TEST(Settings, SecretsAreRedactedForPrinting) {
  Settings settings;
  settings.Set("telegram_token", kToken);
  settings.Set("telegram_chat_id", "-1001234567890");
  settings.Set("analytics_key", "abcdef");
  settings.Set("engine_path", "/usr/games/stockfish");
  // A secret is replaced by a fixed marker, which tells that it is set but reveals neither its
  // text nor its length.
  EXPECT_EQ(settings.Redacted("telegram_token"), "<set>");
  EXPECT_EQ(settings.Redacted("analytics_key"), "<set>");
  // A secret without a value has a marker of its own, so a missing setting can be told from a
  // hidden one.
  EXPECT_EQ(settings.Redacted("upload_password"), "<unset>");
  EXPECT_EQ(settings.Redacted("engine_path"), "/usr/games/stockfish");
  const std::string described = settings.Describe();
  EXPECT_EQ(described.find(kToken), std::string::npos);
  EXPECT_EQ(described.find("-1001234567890"), std::string::npos);
  EXPECT_EQ(described.find("abcdef"), std::string::npos);
  EXPECT_NE(described.find("engine_path = /usr/games/stockfish"), std::string::npos);

  // Secrecy is decided from the name alone, also for keys that have no value, and upper case
  // counts too.
  for (const char* secret : {"telegram_token", "analytics_key", "telegram_chat_id", "API_SECRET",
                             "db_password", "crash_key"}) {
    EXPECT_TRUE(Settings::IsSecret(secret)) << secret;
  }
  // keyboard_layout contains the letters "key" and still is plain, so a simple substring search
  // for them would not do.
  for (const char* plain : {"engine_path", "package_id", "analytics_url", "keyboard_layout"}) {
    EXPECT_FALSE(Settings::IsSecret(plain)) << plain;
  }
  EXPECT_EQ(Settings::EnvName("telegram_chat_id"), "VELMORA_TELEGRAM_CHAT_ID");
}

}  // namespace

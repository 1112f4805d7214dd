/*
 * Checks where the game puts its data, config, state and pictures folders, driven by tables of
 * cases. Each case runs in a fixture that clears the relevant environment variables and points
 * HOME into a temporary folder. The test body then sets the case's variables, creates what should
 * already exist, asks the platform code for the folder and compares paths. The environment belongs
 * to the whole process, so the fixture must save it before a case changes it and restore it
 * afterwards.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/core_temp_dir.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

enum class Folder { Data, Config, State, Pictures };

// One player's situation: the environment (values may start with "~" for the test's home and
// "@" for a spare folder beside it), the folders and files that already exist (relative to the
// home), and the folder the game must use.
struct FolderCase {
  // Becomes the last part of the test's name, so it must be unique within its suite and hold only
  // characters that GoogleTest accepts there.
  const char* name;
  Folder folder;
  RunFrom from;
  std::vector<std::pair<const char*, const char*>> env;
  std::vector<const char*> existing;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of a dump of the struct.
void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class UserFolders : public ::testing::TestWithParam<FolderCase> {
 protected:
  // Clearing all five variables keeps the developer's own desktop settings from deciding a result.
  // HOME is set last because the loop has just removed it.
  void SetUp() override {
    for (const char* name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_PICTURES_DIR"}) {
      // The value is copied into a string before unsetenv, since the pointer from getenv may not
      // stay valid. An unset variable is kept as nullopt, distinct from one that is set but empty.
      if (const char* old = std::getenv(name))
        _saved.emplace_back(name, old);
      else
        _saved.emplace_back(name, std::nullopt);
      unsetenv(name);
    }
    setenv("HOME", Home().c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : _saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  fs::path Home() const { return _dir / "home"; }
  // Drops the marker together with its slash: "~/cfg" becomes Home() / "cfg". Joining with "/cfg"
  // would discard the left side, as that is an absolute path. A marker alone has no second
  // character to drop, and substr(2) on it would throw.
  fs::path Expand(const std::string& text) const {
    if (text.starts_with("~")) return Home() / text.substr(text.size() > 1 ? 2 : 1);
    if (text.starts_with("@")) return _dir / "spare" / text.substr(text.size() > 1 ? 2 : 1);
    return text;
  }

  CoreTempDir _dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

TEST_P(UserFolders, AreWhereThePlayerExpectsThem) {
  const FolderCase& c = GetParam();
  // Only variables that SetUp saves may be named in a case, or the value would leak into later
  // tests.
  for (const auto& [name, value] : c.env) {
    std::string text = value;
    // Nothing in the environment expands "~" by itself, so it is done here. A value such as
    // "relative/data" passes through as written, which the case for relative paths depends on.
    if (text.starts_with("~") || text.starts_with("@")) text = Expand(text).string();
    setenv(name, text.c_str(), 1);
  }
  for (const char* existing : c.existing) {
    const fs::path path = Expand(existing);
    // The file name alone decides whether an entry is made as a file or as a folder; a new kind of
    // file must be added here, or a directory of that name appears instead.
    if (path.filename() == "config.toml" || path.filename() == "user-dirs.dirs") {
      fs::create_directories(path.parent_path());
      // The text keeps $HOME unexpanded, so the reader of user-dirs.dirs has to resolve it: with
      // HOME at the test's home the expected result is "~/Bilder". For config.toml an empty file
      // is enough, since the cases depend only on its presence.
      WriteFileText(path,
                    path.filename() == "user-dirs.dirs"
                        ? "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                        : "");
    } else {
      fs::create_directories(path);
    }
  }
  fs::path got;
  switch (c.folder) {
    case Folder::Data:
      got = DefaultDataDir(c.from);
      break;
    case Folder::Config:
      got = DefaultConfigDir(c.from);
      break;
    case Folder::State:
      got = DefaultStateDir(c.from);
      break;
    case Folder::Pictures:
      // PicturesDir takes no RunFrom, so the case's from value has no effect here.
      got = PicturesDir();
      break;
  }
  EXPECT_EQ(got, Expand(c.expected));
}

constexpr RunFrom kInstalled = RunFrom::Installed;
constexpr RunFrom kBuildTree = RunFrom::BuildTree;

// An earlier data folder is expected to be used as soon as it exists, but an earlier config folder
// only when it holds config.toml. The first pictures case also creates user-dirs.dirs, to show
// that the environment variable wins over it.
INSTANTIATE_TEST_SUITE_P(
    Installed, UserFolders,
    ::testing::Values(
        FolderCase{"DataDefault", Folder::Data, kInstalled, {}, {}, "~/.local/share/velmora-chess"},
        FolderCase{"DataXdg",
                   Folder::Data,
                   kInstalled,
                   {{"XDG_DATA_HOME", "@/data"}},
                   {},
                   "@/data/velmora-chess"},
        FolderCase{"DataRelativeXdgIgnored",
                   Folder::Data,
                   kInstalled,
                   {{"XDG_DATA_HOME", "relative/data"}},
                   {},
                   "~/.local/share/velmora-chess"},
        FolderCase{"DataOfAnEarlierVersionUsedAsItIs",
                   Folder::Data,
                   kInstalled,
                   {},
                   {"~/.local/share/velmora"},
                   "~/.local/share/velmora"},
        FolderCase{"DataOwnFolderBeforeTheEarlierOne",
                   Folder::Data,
                   kInstalled,
                   {},
                   {"~/.local/share/velmora", "~/.local/share/velmora-chess"},
                   "~/.local/share/velmora-chess"},
        FolderCase{"ConfigDefault", Folder::Config, kInstalled, {}, {}, "~/.config/velmora-chess"},
        FolderCase{"ConfigXdg",
                   Folder::Config,
                   kInstalled,
                   {{"XDG_CONFIG_HOME", "@/conf"}},
                   {},
                   "@/conf/velmora-chess"},
        FolderCase{"ConfigOfAnEarlierVersion",
                   Folder::Config,
                   kInstalled,
                   {},
                   {"~/.config/velmora/config.toml"},
                   "~/.config/velmora"},
        FolderCase{"ConfigEarlierFolderWithoutAFileIsNotTaken",
                   Folder::Config,
                   kInstalled,
                   {},
                   {"~/.config/velmora"},
                   "~/.config/velmora-chess"},
        FolderCase{
            "StateDefault", Folder::State, kInstalled, {}, {}, "~/.local/state/velmora-chess"},
        FolderCase{"StateXdg",
                   Folder::State,
                   kInstalled,
                   {{"XDG_STATE_HOME", "@/state"}},
                   {},
                   "@/state/velmora-chess"},
        FolderCase{"PicturesFromTheEnvironment",
                   Folder::Pictures,
                   kInstalled,
                   {{"XDG_PICTURES_DIR", "@/shots"}},
                   {"~/.config/user-dirs.dirs"},
                   "@/shots"},
        FolderCase{"PicturesFromUserDirsUnderXdgConfig",
                   Folder::Pictures,
                   kInstalled,
                   {{"XDG_CONFIG_HOME", "~/cfg"}},
                   {"~/cfg/user-dirs.dirs"},
                   "~/Bilder"},
        FolderCase{"PicturesDefault", Folder::Pictures, kInstalled, {}, {}, "~/Pictures"}),
    [](const auto& info) { return std::string(info.param.name); });

// A developer's runs from the build tree keep the folder they always had.
INSTANTIATE_TEST_SUITE_P(
    BuildTree, UserFolders,
    ::testing::Values(FolderCase{"Data",
                                 Folder::Data,
                                 kBuildTree,
                                 {},
                                 {"~/.local/share/velmora-chess"},
                                 "~/.local/share/velmora"},
                      FolderCase{"Config", Folder::Config, kBuildTree, {}, {}, "~/.config/velmora"},
                      FolderCase{"StateIsTheDataFolder",
                                 Folder::State,
                                 kBuildTree,
                                 {{"XDG_STATE_HOME", "@/state"}},
                                 {},
                                 "~/.local/share/velmora"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserFoldersRun, TheTestProgramRunsFromItsBuildTree) {
  EXPECT_EQ(CurrentRun(), RunFrom::BuildTree);
  // weakly_canonical resolves links in the part of the path that exists and accepts a missing
  // remainder, so the comparison doesn't fail just because the build directory is reached through
  // a link.
  EXPECT_EQ(ProgramLibraryDir(), fs::weakly_canonical(fs::path(VELMORA_BINARY_DIR) / "lib"));
}

}  // namespace

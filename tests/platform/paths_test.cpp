/*
 * Checks where the player's data folder is placed and where assets are found, using real
 * environment variables and temporary folders. ScopedEnv changes a variable for one block and its
 * destructor restores it, so a test leaves the environment as it found it. The folder tests look
 * at the returned error text, while the asset tests compare the search order and try paths that
 * lead out of the override folder.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core_temp_dir.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    // The pointer from getenv may go stale once setenv runs, so the text is copied before the
    // change.
    if (const char* old = std::getenv(name)) _old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (_old) {
      setenv(_name.c_str(), _old->c_str(), 1);
    } else {
      unsetenv(_name.c_str());
    }
  }

 private:
  std::string _name;
  // Empty when the variable was not set at all, which the destructor answers with unsetenv.
  std::optional<std::string> _old;
};

TEST(Paths, DataFolderFollowsXdgDataHomeElseHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(DefaultDataDir(), "/data/xdg/velmora");
  }
  // The cast gives the list one element type, const char*, which a bare nullptr would break. The
  // null entry unsets the variable.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(DefaultDataDir(), "/home/player/.local/share/velmora");
  }
}

TEST(Paths, CheckDataDirCreatesAPrivateWritableFolder) {
  CoreTempDir dir;
  const auto nested = dir / "a" / "b" / "velmora";
  EXPECT_EQ(CheckDataDir(nested), std::nullopt);
  ASSERT_TRUE(std::filesystem::is_directory(nested));
  struct stat info {};
  ASSERT_EQ(stat(nested.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::is_empty(nested));  // the probe file is gone
  EXPECT_EQ(CheckDataDir(nested), std::nullopt);   // an existing folder is fine too
}

TEST(Paths, CheckDataDirExplainsWhatIsWrong) {
  CoreTempDir dir;
  WriteFileText(dir / "plain", "x");
  struct Case {
    std::filesystem::path path;
    const char* expected;
  };
  // The second path goes below a regular file, so no folder can be made there.
  const Case cases[] = {
      {dir / "plain", "is not a folder"},
      {dir / "plain" / "below", "cannot be created"},
      {"", "not set"},
  };
  for (const auto& c : cases) {
    auto error = CheckDataDir(c.path);
    ASSERT_TRUE(error.has_value()) << c.path;
    EXPECT_NE(error->find(c.expected), std::string::npos) << *error;
    EXPECT_NE(error->find(c.path.string()), std::string::npos) << *error;
  }
}

TEST(Paths, AssetsAreFoundInTheOverrideFirstAndNeverOutsideTheFolders) {
  CoreTempDir dir;
  std::filesystem::create_directories(dir / "override" / "books");
  WriteFileText(dir / "override" / "books" / "main.bin", "book");
  WriteFileText(dir / "secret.txt", "no");
  ScopedEnv assets("VELMORA_ASSETS", (dir / "override").c_str());

  ASSERT_FALSE(AssetDirs().empty());
  EXPECT_EQ(AssetDirs().front(), std::filesystem::weakly_canonical(dir / "override"));
  EXPECT_EQ(AssetsDir(), AssetDirs().front());
  auto found = FindAsset("books/main.bin");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(ReadFileText(*found), "book");

  EXPECT_EQ(FindAsset("books/missing.bin"), std::nullopt);
  // The file exists one level above the override folder, so an empty result means the path was
  // refused, not that the file is missing. The next path climbs from books to the same file.
  EXPECT_EQ(FindAsset("../secret.txt"), std::nullopt);
  EXPECT_EQ(FindAsset("books/../../secret.txt"), std::nullopt);
  EXPECT_EQ(FindAsset((dir / "secret.txt").string()), std::nullopt);
  EXPECT_EQ(FindAsset(""), std::nullopt);
}

TEST(Paths, SourceAndBuildAssetFoldersAreSearched) {
  // With the override unset, the build folder can come first in the list.
  ScopedEnv assets("VELMORA_ASSETS", nullptr);
  const auto dirs = AssetDirs();
  const auto source =
      std::filesystem::weakly_canonical(std::filesystem::path(VELMORA_SOURCE_DIR) / "assets");
  const auto build =
      std::filesystem::weakly_canonical(std::filesystem::path(VELMORA_BINARY_DIR) / "assets");
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), source), dirs.end());
  ASSERT_NE(std::find(dirs.begin(), dirs.end(), build), dirs.end());
  EXPECT_EQ(dirs.front(), build);  // generated assets come before authored ones
}

}  // namespace

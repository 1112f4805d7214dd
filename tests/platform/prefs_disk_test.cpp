// The preference store on a disk that refuses writes: a full disk or an I/O error is no damage.
// The store is read, nothing is moved aside, writes fail visibly and resume once the disk
// takes them again.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core_temp_dir.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"

namespace {

// The system's own file layer with one fault: files whose name ends with `suffix` cannot be
// opened for writing (the main file: "prefs.sqlite3") or at all (its "-wal" log), with `code`.
struct FaultyDisk {
  static inline sqlite3_vfs vfs{};
  static inline sqlite3_vfs* real = nullptr;
  static inline int code = SQLITE_OK;
  static inline std::string suffix;

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
    const std::string_view n = name ? name : "";
    const bool target = code != SQLITE_OK && n.ends_with(suffix);
    const bool refused =
        target && (suffix != std::string(kPrefsFileName) || (flags & SQLITE_OPEN_READWRITE) != 0);
    if (refused) {
      file->pMethods = nullptr;
      return code;
    }
    return real->xOpen(real, name, file, flags, out);
  }

  // Installs the layer as the default one (once) and sets the fault.
  static void Fail(int withCode, std::string onSuffix) {
    if (!real) {
      real = sqlite3_vfs_find(nullptr);
      vfs = *real;
      vfs.zName = "velmora-faulty-disk";
      vfs.xOpen = Open;
      sqlite3_vfs_register(&vfs, 1);
    }
    code = withCode;
    suffix = std::move(onSuffix);
  }
  static void Heal() { code = SQLITE_OK; }
};

struct DiskCase {
  const char* name;
  int code;
  const char* failing;  // the file that cannot be written
};

void PrintTo(const DiskCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefsDiskTest : public ::testing::TestWithParam<DiskCase> {
 protected:
  void SetUp() override {
    LogOptions options;
    options.toStderr = false;
    InitLog(options);
  }
  void TearDown() override { FaultyDisk::Heal(); }
  std::filesystem::path File() const { return _dir / std::string(kPrefsFileName); }

  CoreTempDir _dir;
  PlayerNotices _notices;
};

TEST_P(PrefsDiskTest, TheStoreIsReadKeptAndWrittenAgainWhenTheDiskTakesWrites) {
  const DiskCase& c = GetParam();
  {
    auto store = PrefsStore::Open(File(), &_notices);
    ASSERT_TRUE(store->SetString("Boar 12d", "{\"moves\":[1,2,3]}"));
    ASSERT_TRUE(store->SetString("Name", "Nina"));
    ASSERT_TRUE(store->SetInt("gone later", 1));
  }
  const std::string original = ReadFileText(File());

  FaultyDisk::Fail(c.code, c.failing);
  const std::uint64_t cursor = _notices.LastId();
  auto store = PrefsStore::Open(File(), &_notices);

  // Nothing is moved aside and what was saved is there to play on with.
  EXPECT_TRUE(store->MovedAside().empty());
  EXPECT_TRUE(std::filesystem::exists(File()));
  for (const auto& entry : std::filesystem::directory_iterator(_dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".broken"), std::string::npos) << entry.path();
  EXPECT_EQ(store->GetString("Boar 12d"), "{\"moves\":[1,2,3]}");
  EXPECT_EQ(store->GetString("Name"), "Nina");

  // A write is refused, not reported as saved; the value holds for this run.
  EXPECT_FALSE(store->SetString("Boar 12d", "{\"moves\":[1,2,3,4]}"));
  EXPECT_FALSE(store->DeleteKey("gone later"));
  EXPECT_NE(store->LastWriteError().find("until there is space"), std::string::npos)
      << store->LastWriteError();
  EXPECT_EQ(store->GetString("Boar 12d"), "{\"moves\":[1,2,3,4]}");
  EXPECT_FALSE(store->Save());
  EXPECT_EQ(ReadFileText(File()), original);
  // The player is told, once.
  std::uint64_t seen = cursor;
  const std::vector<PlayerNotice> notices = _notices.Since(seen);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::SavingFailed);
  EXPECT_NE(notices[0].text.find("nothing is saved until there is space"), std::string::npos)
      << notices[0].text;

  // Space again: the writes of the meantime reach the file.
  FaultyDisk::Heal();
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->WritesRefused());
  EXPECT_TRUE(store->SetInt("after", 2));
  store.reset();
  auto reopened = PrefsStore::Open(File(), &_notices);
  EXPECT_EQ(reopened->GetString("Boar 12d"), "{\"moves\":[1,2,3,4]}");
  EXPECT_EQ(reopened->GetString("Name"), "Nina");
  EXPECT_FALSE(reopened->HasKey("gone later"));
  EXPECT_EQ(reopened->GetInt("after"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrefsDiskTest,
    ::testing::Values(DiskCase{"IoErrorOnTheFile", SQLITE_IOERR, "prefs.sqlite3"},
                      DiskCase{"FullOnTheFile", SQLITE_FULL, "prefs.sqlite3"},
                      DiskCase{"CannotOpenTheFile", SQLITE_CANTOPEN, "prefs.sqlite3"},
                      DiskCase{"IoErrorOnTheLog", SQLITE_IOERR, "prefs.sqlite3-wal"},
                      DiskCase{"FullOnTheLog", SQLITE_FULL, "prefs.sqlite3-wal"},
                      DiskCase{"CannotCreateTheLog", SQLITE_CANTOPEN, "prefs.sqlite3-wal"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the disk of `dir` up to the last `leave` bytes; returns the filler's name.
std::filesystem::path FillDisk(const std::filesystem::path& dir, std::size_t leave) {
  const std::filesystem::path filler = dir / "filler";
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string chunk(4096, 'f');
  while (::write(fd, chunk.data(), chunk.size()) > 0) {
  }
  ::close(fd);
  const auto size = std::filesystem::file_size(filler);
  std::filesystem::resize_file(filler, size > leave ? size - leave : 0);
  return filler;
}

// What went wrong in the child, or empty.
std::string FullTmpfsRun(const std::filesystem::path& mount) {
  const std::filesystem::path file = mount / std::string(kPrefsFileName);
  {
    auto store = PrefsStore::Open(file);
    if (!store->SetString("Boar 12d", "{\"moves\":[7]}") || !store->SetString("Name", "Nina"))
      return "the store could not be made on the empty disk";
  }
  const std::filesystem::path filler = FillDisk(mount, 8 * 1024);
  auto store = PrefsStore::Open(file);
  if (!store->MovedAside().empty()) return "moved aside to " + store->MovedAside().string();
  if (store->GetString("Boar 12d") != "{\"moves\":[7]}" || store->GetString("Name") != "Nina")
    return "the saved values were not read";
  const bool refusedAtOpen = store->WritesRefused();
  if (store->SetString("Boar 12d", "{\"moves\":[7,8]}") && refusedAtOpen)
    return "a write was reported as saved by a store that refuses writes";
  if (refusedAtOpen && store->LastWriteError().find("until there is space") == std::string::npos)
    return "the player is not told why: " + store->LastWriteError();
  std::filesystem::remove(filler);
  if (!store->Save() || !store->SetString("Boar 12d", "{\"moves\":[7,8,9]}"))
    return "writes did not resume once there was space: " + store->LastWriteError();
  store.reset();
  if (PrefsStore::Open(file)->GetString("Boar 12d") != "{\"moves\":[7,8,9]}")
    return "the write after the space came back was lost";
  // Not a byte free: the game still starts, to read what was saved.
  FillDisk(mount, 0);
  if (auto problem = CheckDataDir(mount))
    return "a full disk keeps the game from starting: " + *problem;
  return "";
}

// The real thing: a tmpfs of 256 KB filled to its last 8 KB, in a mount namespace of a child
// process so that nothing outlives the test.
TEST(PrefsFullDisk, ANearlyFullTmpfsLeavesTheStoreWhereItIs) {
  CoreTempDir dir;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    std::string result;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
      result = "skip: no tmpfs can be mounted here (" + std::string(std::strerror(errno)) + ")";
    } else {
      result = FullTmpfsRun(dir.path());
      umount(dir.path().c_str());
    }
    if (write(report[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  close(report[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (result.starts_with("skip:")) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

}  // namespace

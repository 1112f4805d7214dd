/*
 * Decides where the program reads its assets and keeps the player's files. The executable's own
 * location tells a build tree from an installed copy, and that answer picks the folder names and
 * the asset search order. Per-user folders come from absolute environment values, else from the
 * home folder. No result is cached: each call reads the environment and the file system again, so
 * an answer can change once a folder appears.
 */
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// Tries HOME, then the user database entry for the real user id, then the working directory, so
// callers get some base to append to even in a bare environment.
fs::path HomeDir() {
  if (auto home = AbsoluteEnv("HOME")) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

// $NAME when absolute, else ~/FALLBACK.
fs::path XdgHome(const char* name, const char* fallback) {
  if (auto xdg = AbsoluteEnv(name)) return *xdg;
  return HomeDir() / fallback;
}

// The folder name of this program's per-user folders, and the one earlier versions used.
constexpr const char* kUserFolder = "velmora-chess";
constexpr const char* kEarlierUserFolder = "velmora";

// The error_code overload does not throw, so a folder that cannot be examined counts as absent.
bool IsDir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec);
}

// The installed assets folder as the build placed it relative to the program.
fs::path InstalledAssetsDir(const fs::path& exeDir) {
  // Normalising works on the text alone and follows no links: /usr/games/../share/x becomes
  // /usr/share/x.
  return (exeDir / VELMORA_INSTALLED_ASSETS).lexically_normal();
}

// XDG_PICTURES_DIR in user-dirs.dirs: "$HOME/Pictures" or an absolute path.
std::optional<fs::path> PicturesFromUserDirs() {
  std::ifstream in(XdgHome("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(key)) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // For "$HOME/Pictures" the five characters of $HOME are dropped, leaving "/Pictures";
    // relative_path() strips the slash, since appending an absolute path would replace the home
    // folder instead of extending it.
    if (value.starts_with("$HOME")) return HomeDir() / fs::path(value.substr(5)).relative_path();
    if (fs::path(value).is_absolute()) return fs::path(value);
  }
  return std::nullopt;
}

void AddIfDir(std::vector<fs::path>& dirs, const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return;
  // Links are resolved so that a folder reached by two routes is listed once, at its earlier and
  // so higher-priority place.
  fs::path canonical = fs::weakly_canonical(dir, ec);
  if (ec) canonical = dir;
  for (const auto& known : dirs) {
    if (known == canonical) return;
  }
  dirs.push_back(std::move(canonical));
}

}  // namespace

RunFrom CurrentRun() {
  const fs::path exeDir = ExecutableDir();
  // An assets folder beside the program's folder wins over an installed one, and an unknown
  // program location also counts as a build tree.
  if (exeDir.empty() || IsDir(exeDir.parent_path() / "assets")) return RunFrom::BuildTree;
  return IsDir(InstalledAssetsDir(exeDir)) ? RunFrom::Installed : RunFrom::BuildTree;
}

fs::path DefaultDataDir(RunFrom from) {
  const fs::path base = XdgHome("XDG_DATA_HOME", ".local/share");
  if (from == RunFrom::BuildTree) return base / kEarlierUserFolder;
  // The earlier folder is used only while the new one does not exist; once both are there, the new
  // one wins.
  if (!IsDir(base / kUserFolder) && IsDir(base / kEarlierUserFolder))
    return base / kEarlierUserFolder;
  return base / kUserFolder;
}

fs::path DefaultConfigDir(RunFrom from) {
  const fs::path base = XdgHome("XDG_CONFIG_HOME", ".config");
  if (from == RunFrom::BuildTree) return base / kEarlierUserFolder;
  std::error_code ec;
  // Here the file decides, not the folder: an existing but empty new folder does not hide the
  // earlier config.toml.
  if (!fs::exists(base / kUserFolder / "config.toml", ec) &&
      fs::exists(base / kEarlierUserFolder / "config.toml", ec))
    return base / kEarlierUserFolder;
  return base / kUserFolder;
}

fs::path DefaultStateDir(RunFrom from) {
  if (from == RunFrom::BuildTree) return DefaultDataDir(from);
  return XdgHome("XDG_STATE_HOME", ".local/state") / kUserFolder;
}

fs::path PicturesDir() {
  if (auto env = AbsoluteEnv("XDG_PICTURES_DIR")) return *env;
  if (auto dir = PicturesFromUserDirs()) return *dir;
  return HomeDir() / "Pictures";
}

std::optional<std::string> CheckDataDir(const fs::path& dir) {
  if (dir.empty()) return "The data folder is not set.";
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return "The data folder " + dir.string() + " cannot be created: " + ec.message() + ".";
    // Saved games and the profile are the player's own business.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  if (!fs::is_directory(dir, ec)) {
    return "The data folder " + dir.string() + " is not a folder.";
  }
  // The process id keeps two programs that start together from sharing a probe file.
  fs::path probe = dir / (".write-test-" + std::to_string(getpid()));
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return "The data folder " + dir.string() + " is not writable: " + std::strerror(errno) + ".";
  }
  bool written = ::write(fd, "ok", 2) == 2;
  // Saved at once, because close and remove can overwrite errno.
  int writeErrno = errno;
  ::close(fd);
  fs::remove(probe, ec);
  // A full disk is no reason not to start: what is saved can be read, and the store says that
  // nothing can be saved until there is space.
  if (!written && writeErrno != ENOSPC && writeErrno != EDQUOT) {
    return "The data folder " + dir.string() + " is not writable: " + std::strerror(writeErrno) +
           ".";
  }
  return std::nullopt;
}

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An empty path means the location is unknown; callers test for it before deriving other
  // folders.
  if (ec) return {};
  return exe.parent_path();
}

fs::path ProgramLibraryDir() {
  const fs::path exeDir = ExecutableDir();
  if (exeDir.empty()) return {};
  if (CurrentRun() == RunFrom::Installed)
    return (exeDir / VELMORA_INSTALLED_LIBS).lexically_normal();
  return exeDir.parent_path() / "lib";
}

std::vector<fs::path> AssetDirs() {
  std::vector<fs::path> dirs;
  if (const char* env = std::getenv("VELMORA_ASSETS"); env && *env) AddIfDir(dirs, env);
  fs::path exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    AddIfDir(dirs, exeDir.parent_path() / "assets");
    AddIfDir(dirs, InstalledAssetsDir(exeDir));
  }
  // The source tree this library was built from (given by the build, since a compiler cache
  // may make __FILE__ relative); an installed program does not look into it.
  if (CurrentRun() == RunFrom::BuildTree)
    AddIfDir(dirs, fs::path(VELMORA_PLATFORM_SOURCE_DIR) / "assets");
  return dirs;
}

std::optional<fs::path> AssetsDir() {
  auto dirs = AssetDirs();
  if (dirs.empty()) return std::nullopt;
  return dirs.front();
}

std::optional<fs::path> FindAsset(std::string_view relative) {
  fs::path rel(relative);
  if (rel.empty() || rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  // Whole components are compared, so "a/../b" is refused although it stays inside, while "a..b"
  // passes.
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  std::error_code ec;
  for (const auto& dir : AssetDirs()) {
    fs::path candidate = dir / rel;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

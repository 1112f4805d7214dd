#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

fs::path HomeDir() {
  if (auto home = AbsoluteEnv("HOME")) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

fs::path& CurrentDataDir() {
  static fs::path dir = DefaultDataDir();
  return dir;
}

void AddIfDir(std::vector<fs::path>& dirs, const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return;
  fs::path canonical = fs::weakly_canonical(dir, ec);
  if (ec) canonical = dir;
  for (const auto& known : dirs) {
    if (known == canonical) return;
  }
  dirs.push_back(std::move(canonical));
}

}  // namespace

fs::path DefaultDataDir() {
  if (auto xdg = AbsoluteEnv("XDG_DATA_HOME")) return *xdg / "velmora";
  return HomeDir() / ".local" / "share" / "velmora";
}

const fs::path& DataDir() {
  return CurrentDataDir();
}

void SetDataDir(fs::path dir) {
  CurrentDataDir() = std::move(dir);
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
  fs::path probe = dir / (".write-test-" + std::to_string(getpid()));
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return "The data folder " + dir.string() + " is not writable: " + std::strerror(errno) + ".";
  }
  bool written = ::write(fd, "ok", 2) == 2;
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
  if (ec) return {};
  return exe.parent_path();
}

std::vector<fs::path> AssetDirs() {
  std::vector<fs::path> dirs;
  if (const char* env = std::getenv("VELMORA_ASSETS"); env && *env) AddIfDir(dirs, env);
  fs::path exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    // Build tree: <build>/bin/velmora beside <build>/assets; installed:
    // <prefix>/bin beside <prefix>/share/velmora/assets.
    AddIfDir(dirs, exeDir.parent_path() / "assets");
    AddIfDir(dirs, exeDir.parent_path() / "share" / "velmora" / "assets");
  }
  // The source tree this library was built from (given by the build, since a compiler cache
  // may make __FILE__ relative).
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

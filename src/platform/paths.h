#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the running program comes from: its build tree (<build>/bin beside <build>/assets), or
// an installed copy, whose assets folder lies beside the program at the place the build put it
// (/usr/games/velmora and /usr/share/velmora-chess, or the same under any install prefix).
enum class RunFrom { BuildTree, Installed };
RunFrom CurrentRun();

// The per-user folders. Environment values that are unset, empty or not absolute are ignored.
// Installed: $XDG_DATA_HOME/velmora-chess (~/.local/share/velmora-chess); when only the folder
// of an earlier version ($XDG_DATA_HOME/velmora) exists, that one is used as it is.
// Build tree: $XDG_DATA_HOME/velmora, as a developer's runs always had it.
std::filesystem::path DefaultDataDir(RunFrom from = CurrentRun());
// The folder of config.toml: $XDG_CONFIG_HOME/velmora-chess (~/.config/velmora-chess), or the
// earlier velmora folder when only it holds a config.toml; build tree: $XDG_CONFIG_HOME/velmora.
std::filesystem::path DefaultConfigDir(RunFrom from = CurrentRun());
// Logs and crash reports: $XDG_STATE_HOME/velmora-chess (~/.local/state/velmora-chess) when
// installed; the data folder in a build tree.
std::filesystem::path DefaultStateDir(RunFrom from = CurrentRun());
// The user's pictures folder, which sharing writes to and the file chooser opens first:
// $XDG_PICTURES_DIR, else its entry in $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures.
std::filesystem::path PicturesDir();

// Makes sure `dir` exists (creating it with its parents, mode 0700) and that a
// file can be written in it. Returns a text saying what is wrong, or nullopt
// when the folder is usable.
std::optional<std::string> CheckDataDir(const std::filesystem::path& dir);

// The read-only asset folders, searched in order: $VELMORA_ASSETS when set, then the build
// tree's assets (<build>/assets beside <build>/bin) or the installed assets folder, then (from
// a build tree only) the source tree's assets/. Only folders that exist are listed.
std::vector<std::filesystem::path> AssetDirs();
// The first asset folder, or nullopt when there is none.
std::optional<std::filesystem::path> AssetsDir();
// The first existing `relative` under the asset folders. A path that is absolute
// or climbs out with ".." is refused.
std::optional<std::filesystem::path> FindAsset(std::string_view relative);

// Folder of the running executable (empty if it cannot be told).
std::filesystem::path ExecutableDir();
// Folder of the program's own shared libraries: <build>/lib beside <build>/bin, or the private
// library folder of an installed copy (/usr/lib/<architecture>/velmora-chess). Empty if it
// cannot be told.
std::filesystem::path ProgramLibraryDir();

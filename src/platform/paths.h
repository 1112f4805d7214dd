#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The persistent data folder: $XDG_DATA_HOME/velmora, or ~/.local/share/velmora
// when XDG_DATA_HOME is unset, empty or not absolute.
std::filesystem::path DefaultDataDir();

// The data folder in use: DefaultDataDir() until SetDataDir (--data-dir).
const std::filesystem::path& DataDir();
void SetDataDir(std::filesystem::path dir);

// Makes sure `dir` exists (creating it with its parents, mode 0700) and that a
// file can be written in it. Returns a text saying what is wrong, or nullopt
// when the folder is usable.
std::optional<std::string> CheckDataDir(const std::filesystem::path& dir);

// The read-only asset folders, searched in order: $VELMORA_ASSETS when set,
// then the build tree's assets (<build>/assets beside <build>/bin), then the
// source tree's assets/. Only folders that exist are listed.
std::vector<std::filesystem::path> AssetDirs();
// The first asset folder, or nullopt when there is none.
std::optional<std::filesystem::path> AssetsDir();
// The first existing `relative` under the asset folders. A path that is absolute
// or climbs out with ".." is refused.
std::optional<std::filesystem::path> FindAsset(std::string_view relative);

// Folder of the running executable (empty if it cannot be told).
std::filesystem::path ExecutableDir();

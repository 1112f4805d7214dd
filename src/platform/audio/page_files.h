// The browser build leaves the rooms' music out of the files the page loads before the game
// starts: each clip comes from beside the page the first time it is played.
#pragma once

#include <filesystem>

namespace platform {

// True while `file` is on its way from the page's server; the first ask for a missing file
// starts its download. False once it is in the file system, or when it cannot be had.
bool PageFileArriving(const std::filesystem::path& file);

}  // namespace platform

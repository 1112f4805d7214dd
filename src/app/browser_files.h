// Files in the browser build: the page's file input brings a file in, a download takes one
// out. The in-game file chooser stands aside for them there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class FrameLoop;
}

// Opens the browser's file picker for files ending in `extension`; the chosen file is copied
// into the game's file system and `done` gets its path on the frame loop (nullopt when the
// player cancels).
void PickBrowserFile(const std::string& extension, platform::FrameLoop& loop,
                     std::function<void(std::optional<std::filesystem::path>)> done);

// A folder to write files into for the player: each file written there is then offered as a
// download by OfferDownloads.
std::filesystem::path DownloadsFolder();
// Hands every file of DownloadsFolder to the browser as a download, then removes it.
void OfferDownloads();

// The portrait on disk: "playerPhoto" in the data folder, a 256 x 256 PNG. A new portrait is
// written beside it and renamed over it, so a crash mid-write leaves the old or the new one.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "profile/picture_loader.h"
#include "profile/rgba_image.h"

inline constexpr std::string_view kProfilePhotoPath = "playerPhoto";

// The portrait file inside `dataDir`.
std::filesystem::path PortraitFile(const std::filesystem::path& dataDir);

// Writes `bytes` to `file` through a temporary file in the same folder, flushed to disk, then
// renamed over `file`. On failure the temporary file is removed and `file` is untouched.
Result<Done> WriteFileAtomically(const std::filesystem::path& file,
                                 std::span<const std::uint8_t> bytes);

// Encodes the image as PNG and writes it atomically.
Result<Done> WritePortrait(const std::filesystem::path& file, const RgbaImage& image);

// Removes temporary files a killed write may have left beside `file`.
void RemoveStaleTemporaries(const std::filesystem::path& file);

// The built-in portrait shown until the player provides one: a gold bust on the deep navy of
// the game's panels, 256 x 256.
RgbaImage DefaultPortrait();

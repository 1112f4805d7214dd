// Stored records that do not read cleanly. A reader takes what is readable (each member on its
// own), then hands what was wrong to KeepDamagedRecord before anything writes the key again:
// the original bytes stay under "<key>.bad" and one log line names what did not read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json_helpers.h"

class PrefsStore;

// "temp" -> "temp.bad".
inline constexpr std::string_view kDamagedCopySuffix = ".bad";
std::string DamagedCopyKey(std::string_view key);

// For the record under `key` of `store`, read from `original` (its RawBytes) with `error` (the
// whole text unreadable) and `badMembers`: when either is set, or the row holds a value of
// another type than text, copies `original` to "<key>.bad" and logs one error line naming the
// record (`what`), the damage and `outcome` (what the game does instead), every quoted text cut.
// Returns true when the record was damaged.
bool KeepDamagedRecord(PrefsStore& store, std::string_view key, std::string_view what,
                       std::string_view original, const std::string& error,
                       const std::vector<std::string>& badMembers, std::string_view outcome);

template <class T>
bool KeepDamagedRecord(PrefsStore& store, std::string_view key, std::string_view what,
                       std::string_view original, const LenientRead<T>& read,
                       std::string_view outcome) {
  return KeepDamagedRecord(store, key, what, original, read.error, read.badMembers, outcome);
}

#pragma once

#include <string_view>

class PrefsStore;

// Booleans kept in the preference store as the integers 1 and 0.
namespace ChessUtils {

// True when the integer under `key` is 1; a missing key (or one holding another
// type) reads as `defaultValue`.
bool GetBool(const PrefsStore& store, std::string_view key, bool defaultValue);
void SetBool(PrefsStore& store, std::string_view key, bool value);

}  // namespace ChessUtils

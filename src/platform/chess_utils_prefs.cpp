/*
 * Keeps booleans as integer preferences; only 1 reads as true, so a stored 2 gives false whatever
 * the default.
 */
#include "platform/chess_utils_prefs.h"

#include "platform/prefs.h"

namespace ChessUtils {

bool GetBool(const PrefsStore& store, std::string_view key, bool defaultValue) {
  return store.GetInt(key, defaultValue ? 1 : 0) == 1;
}

void SetBool(PrefsStore& store, std::string_view key, bool value) {
  store.SetInt(key, value ? 1 : 0);
}

}  // namespace ChessUtils

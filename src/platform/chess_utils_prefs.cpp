/*
 * Maps booleans to integers in the preference store and back.
 */
#include "platform/chess_utils_prefs.h"

#include "platform/prefs.h"

namespace ChessUtils {

bool GetBool(std::string_view key, bool defaultValue) {
  // A stored 2 reads as false, even when the default is true.
  return Prefs().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void SetBool(std::string_view key, bool value) {
  Prefs().SetInt(key, value ? 1 : 0);
}

}  // namespace ChessUtils

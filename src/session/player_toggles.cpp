/*
 * Keeps each toggle as a string in Prefs; a stored value other than exactly "True" reads as off,
 * whatever the default.
 */
#include "session/player_toggles.h"

#include <string>

#include "platform/prefs.h"

namespace toggles {

bool IsOn(std::string_view id, bool defaultState) {
  const std::string key = std::string(id) + "Toggle";
  if (!Prefs().HasKey(key)) return defaultState;
  return Prefs().GetString(key, defaultState ? "True" : "False") == "True";
}

void Set(std::string_view id, bool on) {
  Prefs().SetString(std::string(id) + "Toggle", on ? "True" : "False");
}

}  // namespace toggles

#include "session/player_toggles.h"

#include <string>

#include "platform/prefs.h"

namespace toggles {

bool IsOn(std::string_view id, bool defaultState) {
  const std::string key = std::string(id) + "Toggle";
  if (!Prefs().HasKey(key)) return defaultState;
  return Prefs().GetString(key, defaultState ? "True" : "False") == "True";
}

bool IsSet(std::string_view id) {
  return Prefs().HasKey(std::string(id) + "Chosen");
}

void Set(std::string_view id, bool on) {
  Prefs().SetString(std::string(id) + "Toggle", on ? "True" : "False");
  Prefs().SetInt(std::string(id) + "Chosen", 1);
}

}  // namespace toggles

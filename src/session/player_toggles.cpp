/*
 * Keeps a player's on/off choice in the preference store as two entries per id: the state string
 * that IsOn reads, and a separate mark, written with it by Set, that IsSet looks for.
 */
#include "session/player_toggles.h"

#include <string>

#include "platform/prefs.h"

namespace toggles {

bool IsOn(const PrefsStore& store, std::string_view id, bool defaultState) {
  const std::string key = std::string(id) + "Toggle";
  if (!store.HasKey(key)) return defaultState;
  return store.GetString(key, defaultState ? "True" : "False") == "True";
}

bool IsSet(const PrefsStore& store, std::string_view id) {
  return store.HasKey(std::string(id) + "Chosen");
}

void Set(PrefsStore& store, std::string_view id, bool on) {
  store.SetString(std::string(id) + "Toggle", on ? "True" : "False");
  store.SetInt(std::string(id) + "Chosen", 1);
}

}  // namespace toggles

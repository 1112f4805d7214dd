/*
 * Stores one game as text under each key and reads it back, leaving the format to WriteSavedGame
 * and ReadSavedGame. Loading can also write: a damaged entry is first copied to a backup key, then
 * replaced or deleted. A missing key returns an error too, but changes nothing.
 */
#include "session/saved_game_store.h"

#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

bool StoreSavedGame(PrefsStore& prefs, std::string_view key, const SaverBoard::SaveData& data) {
  return prefs.SetString(key, WriteSavedGame(data));
}

SavedGameLoad LoadStoredGame(PrefsStore& prefs, std::string_view key) {
  if (!prefs.HasKey(key)) {
    SavedGameLoad none;
    none.error = "no saved game is stored";
    spdlog::error("Saved game \"{}\": {}", key, none.error);
    return none;
  }
  // A row of the wrong type is read for what its bytes say, and counts as damaged.
  const bool asText = prefs.HoldsString(key);
  std::string text = prefs.RawBytes(key).value_or("");
  SavedGameLoad load = ReadSavedGame(text);
  if (!asText && load.ok()) load.error = "the game is not stored as a text";
  if (load.ok()) return load;

  std::string backupKey = std::string(key) + std::string(SaverBoard::BackupSuffix);
  // The copy must come first, because the next step overwrites or deletes the original.
  prefs.SetString(backupKey, text);
  if (load.headerRead) {
    StoreSavedGame(prefs, key, load.data);
  } else {
    prefs.DeleteKey(key);
  }
  spdlog::error("Saved game \"{}\" is damaged: {}. The original text is kept under \"{}\".", key,
                CutForLog(load.error), backupKey);
  return load;
}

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
  std::string text = prefs.GetString(key);
  SavedGameLoad load = ReadSavedGame(text);
  if (load.ok()) return load;

  std::string backupKey = std::string(key) + std::string(SaverBoard::BackupSuffix);
  prefs.SetString(backupKey, text);
  if (load.headerRead) {
    StoreSavedGame(prefs, key, load.data);
  } else {
    prefs.DeleteKey(key);
  }
  spdlog::error("Saved game \"{}\" is damaged: {}. The original text is kept under \"{}\".", key,
                load.error, backupKey);
  return load;
}

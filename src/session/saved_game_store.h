#pragma once

#include <string_view>

#include "session/saved_game.h"
#include "session/saver_board.h"

class PrefsStore;

// Saved games in the preference store, one JSON text per key.

// Writes the game under `key` in one committed write; false when the store could not keep it
// on disk (the failure is logged by the store).
bool StoreSavedGame(PrefsStore& prefs, std::string_view key, const SaverBoard::SaveData& data);

// Reads and checks the game under `key`. When it cannot be read in full (or is stored as another
// type than text), an error line says what was wrong and at which move, the original bytes are
// kept under `key` + ".bad", and `key` is rewritten with what could be restored (deleted when
// nothing could), so the fault is met once.
SavedGameLoad LoadStoredGame(PrefsStore& prefs, std::string_view key);

// Keeps every finished game in the game library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "opponents/opponent_data.h"
#include "session/game_session.h"
#include "session/game_library.h"

class PlayerProgress;
class PrefsStore;

// The player's name as the profile keeps it ("Player" until one is set).
std::string LibraryPlayerName(const PrefsStore& store);

// Stores the session's game, which has just ended, against `opponent`, with the player's new
// rating in the same write when the game is rated (`progress` given; `assisted`: take-backs or
// hints were used). The stored game's id; nothing (and a log line) when it could not be stored.
std::optional<std::int64_t> RecordFinishedGame(GameLibrary& library, const GameSession& session,
                                               const OpponentData& opponent,
                                               const std::string& playerName, bool tournament,
                                               PlayerProgress* progress = nullptr,
                                               bool assisted = false);

// Keeps every finished game in the game library.
#pragma once

#include <cstdint>
#include <optional>

#include "opponents/opponent_data.h"
#include "session/cg_chess_board_script.h"
#include "session/game_library.h"

class PlayerProgress;

// The player's name as the profile keeps it ("Player" until one is set).
std::string LibraryPlayerName(const PrefsStore& store);

// Stores the game on `board`, which has just ended, against `opponent`, with the player's new
// rating in the same write when the game is rated (`progress` given; `assisted`: take-backs or
// hints were used). The stored game's id; nothing (and a log line) when it could not be stored.
std::optional<std::int64_t> RecordFinishedGame(GameLibrary& library, cgChessBoardScript& board,
                        const OpponentData& opponent, bool tournament,
                        PlayerProgress* progress = nullptr, bool assisted = false);

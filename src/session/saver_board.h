#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>
#include <string_view>
#include <vector>

#include "rules/cg_simple_move.h"

class cgChessBoardScript;
class PrefsStore;

// The game in progress, kept in the preference store as one JSON text: the moves are the game,
// nothing of the position itself is stored. Restoring replays the moves on a fresh board.
class SaverBoard {
 public:
  // Time spans in the store's unit: 100 ns ticks.
  using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

  // Keys as the store has always used them (the spelling is part of the key).
  static constexpr std::string_view Board = "Boar 12d";
  static constexpr std::string_view TournamentBoard = "Tourn1212ament Board";
  // Where a stored game that could not be read in full is kept for inspection.
  static constexpr std::string_view BackupSuffix = ".bad";

  // The stored record; members are written in this order.
  struct SaveData {
    // The abstract board's move list, each as a plain record.
    std::vector<cgSimpleMove> Moves;
    // BoardMode of the game (PlayerVsEngine by default).
    int32_t Mode = 2;
    // Side to move when saved; informative only.
    bool MoveWhite = true;
    // Codes of the captured pieces in the order they were captured; informative only.
    std::vector<int32_t> TypesDeadFigures;
    // Both true when black moved first; only BlackFirstMove is read back.
    bool FirstBoardMove = false;
    bool BlackFirstMove = false;
    // Playing time as "[d.]hh:mm:ss[.fffffff]".
    std::string _durationGameString = "00:00:00";
    // The abstract board's start position (six-field FEN) of a game that did not begin from the
    // standard position; empty, and not written, for every other game.
    std::string StartFen;

    // _durationGameString as a span; zero when the text is not a time span.
    TimeSpan DurationGame() const;
  };

  // The key of a regular or a tournament game.
  static std::string_view KeyFor(bool isTournament) {
    return isTournament ? TournamentBoard : Board;
  }

  // Stores the controller's game under its key, or deletes the key when the game is over.
  // Writes nothing while the menu (not paused), customisation or the Swiss table is open.
  static void SaveBoard(cgChessBoardScript& board, bool isTournament);
  // Replays the stored game on the controller, which must hold a freshly reset board. A stored
  // game that cannot be read in full restores its longest sound beginning; see LoadStoredGame.
  static void LoadBoard(cgChessBoardScript& board, bool isTournament);
};

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/cg_board.h"
#include "rules/cg_simple_move.h"
#include "session/saver_board.h"

// The stored form of a saved game, without a scene or a store: the text of a SaveData, the
// time-span text, and the reader that checks every stored move against the rules.

// "[-][d.]hh:mm:ss[.fffffff]": the day count only from one day on, the fraction only when there
// is one.
std::string FormatSavedTimeSpan(SaverBoard::TimeSpan span);
// Reads the text FormatSavedTimeSpan writes (one or two digits per unit, one to seven fraction
// digits); nothing for any other text, for a negative span, or for one longer than ten million
// days.
std::optional<SaverBoard::TimeSpan> ParseSavedTimeSpan(std::string_view text);

// The JSON text of a saved game: SaveData's members in order, each move with every public field
// of its plain record.
std::string WriteSavedGame(const SaverBoard::SaveData& data);

// A SaveData for a board's move list. A promotion still waiting for its piece at the end of the
// list is left out, so a stored game never waits for a promotion choice.
SaverBoard::SaveData MakeSaveData(const std::vector<cgMovePtr>& moves, int mode,
                                  bool whiteTurnToMove, const std::vector<int>& deadFigures,
                                  bool blackFirstMove, SaverBoard::TimeSpan duration);

// The start position of `board` as a six-field FEN when it is not the standard one with the side
// `blackFirstMove` gives to move first; empty otherwise (what SaveData.StartFen holds).
std::string NonStandardStartFen(const cgBoard& board, bool blackFirstMove);

// What ReadSavedGame could make of a stored text.
struct SavedGameLoad {
  // The stored header and the longest sound beginning of the moves, as stored.
  SaverBoard::SaveData data;
  // The same moves as records ready to replay in order: en-passant and castling records are
  // rebuilt from their plain fields, promotions carry their piece.
  std::vector<cgMovePtr> replay;
  // False when not even the header could be read; then nothing is to be restored.
  bool headerRead = false;
  // Move entries the text held (complete ones), sound or not.
  std::size_t storedMoves = 0;
  // Empty for a sound saved game; otherwise what was wrong and at which move.
  std::string error;

  bool ok() const { return error.empty(); }
};

// Reads a stored game and replays its moves on a fresh board (standard, or its StartFen), checking
// each against the legal moves of its position. Malformed or cut text keeps the moves that were
// complete before the fault; the first move that is not legal (or not readable) ends the game
// there. Never throws.
SavedGameLoad ReadSavedGame(std::string_view text);

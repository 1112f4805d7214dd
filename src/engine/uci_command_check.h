#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/chess_position.h"

namespace kt {

// A "position" line that passed every check: the start FEN, the moves, and
// the position they lead to.
struct CheckedPosition {
  std::string startFen;  // empty for "startpos"
  std::vector<std::string> moves;
  ChessPosition position;
};

struct PositionCheck {
  std::optional<CheckedPosition> position;
  std::string error;
  std::string warning;  // what was read differently from the line (stale castling rights)
};

// Reads "position startpos|fen <FEN> [moves m1 m2 ...]". Text after the six
// FEN fields that is not a move list (a game record in another notation) is
// ignored; missing clock fields default to "0 1".
PositionCheck CheckPositionLine(const std::string& line);

// Reads "go ..." and returns the error text, empty when every argument is
// known and every number is a whole number.
std::string CheckGoLine(const std::string& line, const ChessPosition& position);

// The line to send the engine for `position`.
std::string PositionCommand(const CheckedPosition& position);

}  // namespace kt

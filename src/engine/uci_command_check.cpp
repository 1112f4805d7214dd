/*
 * Checks "position" and "go" lines before they are passed on, and rebuilds a position line from
 * its checked form. CheckPositionLine splits the text, reads the start position and replays the
 * moves on it, so its result carries both the move list and the board after the last move.
 * CheckGoLine judges search moves against a board the caller supplies and returns an empty string
 * when it accepts the line. Problems come back as text, not as exceptions.
 */
#include "engine/uci_command_check.h"

#include <set>

#include "engine/uci_option_table.h"

namespace kt {

namespace {

const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

PositionCheck Refused(std::string error) {
  PositionCheck check;
  check.error = std::move(error);
  return check;
}

}  // namespace

PositionCheck CheckPositionLine(const std::string& line) {
  std::vector<std::string> t = SplitTokens(line);
  if (t.size() < 2 || t[0] != "position") return Refused("position needs startpos or fen");
  size_t at = 2;
  std::string fen;
  if (t[1] == "startpos") {
    fen = kStartFen;
  } else if (t[1] == "fen") {
    std::vector<std::string> fields;
    while (at < t.size() && t[at] != "moves" && fields.size() < 6) fields.push_back(t[at++]);
    if (fields.empty()) return Refused("position fen has no FEN");
    // Placements written with a closing "/" are read as if it were not there.
    if (fields[0].size() > 1 && fields[0].back() == '/') fields[0].pop_back();
    // A FEN without its clocks is common in the wild; the clocks only affect draw claims.
    if (fields.size() == 4) {
      fields.push_back("0");
      fields.push_back("1");
    }
    // Rejoined with single spaces, whatever spacing the line had. Tokens after the sixth field are
    // then skipped up to "moves".
    for (size_t i = 0; i < fields.size(); ++i) fen += (i ? " " : "") + fields[i];
    while (at < t.size() && t[at] != "moves") ++at;
  } else {
    return Refused("position needs startpos or fen, not '" + t[1] + "'");
  }
  std::string error;
  std::string warning;
  std::optional<ChessPosition> start = ChessPosition::FromFen(fen, error, &warning);
  if (!start) return Refused(error);
  // The engine behind is given the position as it was read.
  if (!warning.empty()) fen = start->Fen();
  // An empty start FEN marks the standard start position, and PositionCommand turns it back into
  // "startpos".
  CheckedPosition checked{t[1] == "fen" ? fen : std::string{}, {}, *start};
  if (at < t.size() && t[at] == "moves") {
    for (++at; at < t.size(); ++at) {
      const std::string& move = t[at];
      // Legality is tested on the board as the earlier moves left it, so the order of test and
      // Play matters. "startpos moves e2e4 e2e4" is refused with "illegal move 'e2e4' after 1
      // moves".
      if (!checked.position.IsLegal(move)) {
        return Refused("illegal move '" + move + "' after " + std::to_string(checked.moves.size()) +
                       " moves");
      }
      checked.position.Play(move);
      checked.moves.push_back(move);
    }
  }
  return {std::move(checked), "", warning};
}

// The first token is skipped unchecked, so the caller must already know that this is a "go" line.
std::string CheckGoLine(const std::string& line, const ChessPosition& position) {
  static const std::set<std::string> kNumbers = {"wtime", "btime", "winc", "binc",    "movestogo",
                                                 "depth", "nodes", "mate", "movetime"};
  static const std::set<std::string> kFlags = {"ponder", "infinite"};
  std::vector<std::string> t = SplitTokens(line);
  for (size_t i = 1; i < t.size(); ++i) {
    const std::string& key = t[i];
    if (kFlags.count(key)) continue;
    if (kNumbers.count(key)) {
      if (i + 1 >= t.size()) return "go " + key + " needs a number";
      // Advancing here consumes the value, which would otherwise be judged as a keyword on the
      // next round.
      const std::string& value = t[++i];
      std::optional<long long> n = ParseInteger(value);
      if (!n) return "go " + key + " needs a number, not '" + value + "'";
      // The two clocks may be below zero; "depth -1" is refused.
      if (key != "wtime" && key != "btime" && *n < 0) return "go " + key + " must not be negative";
      continue;
    }
    if (key == "searchmoves") {
      size_t before = i;
      // The list has no end marker, so it runs up to the next known keyword: in "searchmoves e2e4
      // depth 8" it stops before "depth" and the outer loop reads the rest. An unknown word in the
      // list is therefore reported as an illegal move.
      while (i + 1 < t.size() && !kNumbers.count(t[i + 1]) && !kFlags.count(t[i + 1])) {
        if (!position.IsLegal(t[i + 1])) return "go searchmoves: illegal move '" + t[i + 1] + "'";
        ++i;
      }
      if (i == before) return "go searchmoves needs moves";
      continue;
    }
    return "go does not know '" + key + "'";
  }
  return "";
}

// Uses the stored start and moves, not the original text, so skipped tokens do not reappear.
std::string PositionCommand(const CheckedPosition& position) {
  std::string line =
      position.startFen.empty() ? "position startpos" : "position fen " + position.startFen;
  if (!position.moves.empty()) {
    line += " moves";
    for (const std::string& m : position.moves) line += " " + m;
  }
  return line;
}

}  // namespace kt

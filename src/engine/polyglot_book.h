#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/result.h"
#include "engine/chess_position.h"

namespace kt {

extern const std::array<uint64_t, 781> kPolyglotRandom;

// How often a player leaves its book where the book knows one move only, from its second book
// move on: a line played to its end every time would make every game against the same replies
// alike.
constexpr double kLeaveSingleBookMoveChance = 0.35;
constexpr int kLeaveBookFromPly = 2;

// The Polyglot key of a position. The en-passant file counts only when a pawn
// of the side to move stands beside the pawn that has just advanced two squares.
uint64_t PolyglotKey(const BoardState& state);

// One 16-byte record of a Polyglot book (stored big-endian, sorted by key).
struct BookEntry {
  uint64_t key = 0;
  uint16_t move = 0;
  uint16_t weight = 0;
  uint32_t learn = 0;
};

// A book move as a coordinate move: castling is stored as the king taking its
// own rook and comes back as the king's two-square move.
std::string DecodeBookMove(uint16_t move, const BoardState& state);
// The inverse, for writing books.
uint16_t EncodeBookMove(const std::string& move, const BoardState& state);

// A Polyglot book held in memory.
class PolyglotBook {
 public:
  // An error naming the file when it cannot be read or is not a book.
  Result<Done> Load(const std::string& path);
  bool Empty() const { return _entries.empty(); }
  size_t Size() const { return _entries.size(); }
  std::vector<BookEntry> Find(uint64_t key) const;
  const std::vector<BookEntry>& Entries() const { return _entries; }

  // The legal book moves of `position` with their weights.
  std::vector<std::pair<std::string, int>> Moves(const ChessPosition& position) const;
  // A book move drawn by weight every time; nullopt when the position is not in the book, or,
  // with `leaveChance`, that often when the book knows one move only (the player leaves the
  // book early).
  std::optional<std::string> Pick(const ChessPosition& position, std::mt19937& random,
                                  double leaveChance = 0.0) const;

  // Sorts `entries` by key and writes them as a book file.
  static Result<Done> Write(const std::string& path, std::vector<BookEntry> entries);

 private:
  std::vector<BookEntry> _entries;
};

}  // namespace kt

// Names of chess openings ("C50 Italian Game: Giuoco Piano"), found by position so that a game
// reaching a named position by another move order is named too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/cg_board.h"

struct OpeningName {
  std::string eco;   // "C50"
  std::string name;  // "Italian Game: Giuoco Piano"

  // "C50 Italian Game: Giuoco Piano".
  std::string Label() const { return eco + " " + name; }
};

// The table of named positions, read from tab-separated lines `eco<TAB>name<TAB>moves` (the
// moves in SAN with move numbers, from the standard start; a first line "eco<TAB>..." is a
// header). Where several lines reach one position, the first line keeps it.
class OpeningNames {
 public:
  OpeningNames() = default;

  // Adds the lines of one table text; lines that do not read are skipped, each with a message
  // "LABEL line N: reason" in `problems`.
  void AddTable(std::string_view text, std::string_view label,
                std::vector<std::string>* problems = nullptr);
  // Reads every *.tsv file of a folder, in name order; the number of names read.
  std::size_t LoadFolder(const std::filesystem::path& folder,
                         std::vector<std::string>* problems = nullptr);

  // The name of the latest position of the game that the table names, looking at its moves
  // from its start; null when none is named. The board is not changed.
  const OpeningName* Classify(const cgBoard& game) const;
  // The name of one position, or null.
  const OpeningName* Find(const cgBoard& position) const;
  // The same as Classify for a game read as generated moves from a start FEN (the PGN reader's
  // record), without building a board: fast enough for a bulk import.
  const OpeningName* ClassifyLine(const std::string& startFen,
                                  const std::vector<std::uint16_t>& moves) const;

  std::size_t Size() const { return _names.size(); }
  bool Empty() const { return _names.empty(); }

 private:
  // What makes two positions the same for naming: placement, side to move, castling rights and
  // a capturable en-passant square (not the clocks); the board's and the bit board's key agree.
  static std::uint64_t PositionKey(const cgBoard& board);

  std::vector<OpeningName> _names;
  // Positions by the hash of their key (3,807 positions: a collision is not to be expected).
  std::unordered_map<std::uint64_t, std::uint32_t> _byPosition;
  // The most half-moves any named line has: a game is looked at no further than this.
  int _longestLine = 0;
};

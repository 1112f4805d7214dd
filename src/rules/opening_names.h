// Names of chess openings ("C50 Italian Game: Giuoco Piano"), found by position so that a game
// reaching a named position by another move order is named too.
#pragma once

#include <cstddef>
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

  std::size_t Size() const { return _names.size(); }
  bool Empty() const { return _names.empty(); }

 private:
  // What makes two positions the same for naming: placement, side to move, castling rights and
  // a capturable en-passant square (not the clocks).
  static std::string PositionKey(const cgBoard& board);

  std::vector<OpeningName> _names;
  std::unordered_map<std::string, std::size_t> _byPosition;
  // The most half-moves any named line has: a game is looked at no further than this.
  int _longestLine = 0;
};

/*
 * Counts legal-move trees by converting the board to a BitPosition once and searching from that.
 */
#include "rules/perft.h"

#include "rules/board_internals.h"

using namespace rules_internal;

uint64_t PerftCount(const cgBoard& board, int depth) {
  return Perft(cgBoardInternals::ToBits(board, board.whiteTurnToMove()), depth);
}

std::vector<std::pair<std::string, uint64_t>> PerftDivide(const cgBoard& board, int depth) {
  std::vector<std::pair<std::string, uint64_t>> out;
  const BitPosition pos = cgBoardInternals::ToBits(board, board.whiteTurnToMove());
  MoveList list;
  GenerateLegal(pos, list);
  for (int i = 0; i < list.size; ++i) {
    BitPosition next = pos;
    next.Make(list.moves[i]);
    // At depth 1 a root move is itself a leaf and counts 1; at depth 3 it gets Perft at depth 2.
    out.emplace_back(cgBoardInternals::Coordinate(list.moves[i]),
                     depth <= 1 ? 1 : Perft(next, depth - 1));
  }
  return out;
}

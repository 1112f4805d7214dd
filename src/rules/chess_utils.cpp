/*
 * Maps piece codes to FEN letters and writes a board as a FEN placement string, counting runs of
 * empty squares.
 */
#include "rules/chess_utils.h"

namespace ChessUtils {

const std::array<char, 13> BoardAssociationByte = {'k', 'q', 'b', 'n', 'r', 'p', '0',
                                                   'P', 'R', 'N', 'B', 'Q', 'K'};

char LetterOf(int code) {
  if (code < -6 || code > 6) return '0';
  return BoardAssociationByte[static_cast<size_t>(code + 6)];
}

std::string BoardToFen(const std::vector<int8_t>& squares) {
  std::string fen;
  fen.reserve(72);
  int run = 0;
  int column = 0;
  for (int8_t code : squares) {
    if (code == 0) {
      ++run;
    } else {
      if (run != 0) fen += static_cast<char>('0' + run);
      run = 0;
      fen += LetterOf(code);
    }
    if (++column == 8) {
      // Flushing here keeps a run from crossing into the next rank: -2 0 0 0 -6 0 0 -2 gives
      // "r3k2r/".
      if (run != 0) fen += static_cast<char>('0' + run);
      run = 0;
      fen += '/';
      column = 0;
    }
  }
  return fen;
}

}  // namespace ChessUtils

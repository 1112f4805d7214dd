/*
 * Turns a move, a result or one kind of piece into an English phrase. SpokenMove draws on two
 * sources: the SAN text for castling, captures, promotion and check, and the board for the piece
 * and for en passant. It must see the position before the move, while the piece still stands on
 * its start square. None of the functions keeps state between calls.
 */
#include "session/move_speech.h"

#include <cstdlib>

#include "rules/cg_notation.h"

namespace {

// Both tables are indexed by piece kind, 1 for a pawn to 6 for a king; 0 is an empty square.
const char* kPieceNames[] = {"", "Pawn", "Rook", "Knight", "Bishop", "Queen", "King"};
const char* kPluralNames[] = {"", "pawns", "rooks", "knights", "bishops", "queens", "king"};

}  // namespace

std::string SpokenMove(cgBoard& board, const cgSimpleMove& move) {
  const std::string san = cgNotation::ToSan(board, move);
  if (san.empty() || move.from >= 64 || move.to >= 64) return "";
  std::string text;
  // The longer form is tested first, since "O-O-O" also begins with "O-O".
  if (san.rfind("O-O-O", 0) == 0) {
    text = "Castles queenside";
  } else if (san.rfind("O-O", 0) == 0) {
    text = "Castles kingside";
  } else {
    const int kind = std::abs(board.At(move.from));
    text = kPieceNames[kind];
    // The SAN shows when two pieces could go there; then the start square is said too.
    const size_t x = san.find('x');
    const std::string core = san.substr(0, san.find_first_of("x=+#"));
    // "Nbd2", "R1a3", "Qa1c3"; with a capture "Nbxd2".
    const bool disambiguated = kind != kPawn && core.size() > 3;
    // In "Nxd2" the x is at 1 and no start square is said; in "Nbxd2" it is at 2, so "from b1" is
    // added.
    if (disambiguated || (kind != kPawn && x != std::string::npos && x > 1))
      text += " from " + board.SquareNames[move.from];
    // A pawn that captures onto an empty square can only be taking en passant.
    const bool enPassant = kind == kPawn && x != std::string::npos && board.At(move.to) == 0;
    text += x != std::string::npos ? " takes " : " ";
    text += board.SquareNames[move.to];
    if (enPassant) text += " en passant";
    const size_t eq = san.find('=');
    // "e8=Q+" becomes "Pawn e8, promotes to queen, check".
    if (eq != std::string::npos && eq + 1 < san.size()) {
      const char* promoted = "queen";
      switch (san[eq + 1]) {
        case 'R':
          promoted = "rook";
          break;
        case 'B':
          promoted = "bishop";
          break;
        case 'N':
          promoted = "knight";
          break;
        default:
          break;
      }
      text += std::string(", promotes to ") + promoted;
    }
  }
  if (san.back() == '#') {
    text += ", checkmate";
  } else if (san.back() == '+') {
    text += ", check";
  }
  return text;
}

std::string SpokenResult(const std::string& result, const std::string& reason) {
  std::string how = reason;
  for (char& c : how)
    if (c == '-') c = ' ';
  // "fifty-move" is spoken as " by fifty move"; an empty reason adds nothing.
  const std::string by = how.empty() ? "" : " by " + how;
  if (result == "1-0") return "White wins" + by;
  if (result == "0-1") return "Black wins" + by;
  if (result == "1/2-1/2") return "Draw" + by;
  return "Game over";
}

std::string SpokenPieces(const cgBoard& board, PieceType pieces) {
  const int kind = KindOf(pieces);
  const bool white = IsWhite(pieces);
  if (kind < 1 || kind > 6) return "";
  std::string squares;
  for (int i = 0; i < 64; ++i) {
    const int code = board.At(i);
    // The sign gives the colour and the absolute value the kind; both must match.
    if (std::abs(code) != kind || (code > 0) != white) continue;
    squares += (squares.empty() ? "" : ", ") + board.SquareNames[static_cast<size_t>(i)];
  }
  return std::string(white ? "White " : "Black ") + kPluralNames[kind] + ": " +
         (squares.empty() ? "none" : squares);
}

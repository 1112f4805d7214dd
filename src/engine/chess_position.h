#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kt {

// The plain facts of a position that books and move choice read.
// Squares run a8 = 0 to h1 = 63; codes are the rules core's piece codes.
struct BoardState {
  std::array<int8_t, 64> squares{};
  bool whiteToMove = true;
  bool whiteShort = false, whiteLong = false, blackShort = false, blackLong = false;
  int enPassantSquare = -1;  // the square a pawn passed over, or -1
  int halfmoveClock = 0;
  int fullmove = 1;
};

// A chess position as the engine layer needs it, over the rules core: read
// from FEN, checked for what a UCI engine cannot take, and played forward
// with coordinate moves.
class ChessPosition {
 public:
  ChessPosition();
  ChessPosition(const ChessPosition& other);
  ChessPosition& operator=(const ChessPosition& other);
  ~ChessPosition();

  static ChessPosition Start();
  // Reads a six-field FEN; on failure `error` says what is wrong. Castling rights the placement
  // cannot have are dropped, and `warning` (when given) says which.
  static std::optional<ChessPosition> FromFen(const std::string& fen, std::string& error,
                                              std::string* warning = nullptr);

  // Plays a coordinate move (e2e4, e7e8q); false, and no change, when it is not legal.
  bool Play(const std::string& move);
  bool IsLegal(const std::string& move) const;
  // The legal moves in coordinate notation; castling as the king's two-square move.
  std::vector<std::string> LegalMoves() const;
  bool InCheck() const;
  BoardState State() const;
  std::string Fen() const;
  // Half-moves played since the start of the game.
  int Ply() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

constexpr int SquareFile(int square) {
  return square % 8;
}
// Rank 0 is the first rank (white's back rank).
constexpr int SquareRank(int square) {
  return 7 - square / 8;
}
std::string SquareName(int square);
// -1 when `text` is no square name.
int ParseSquare(const std::string& text);

}  // namespace kt

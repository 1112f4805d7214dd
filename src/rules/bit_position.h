#pragma once

// The generator behind the legality queries and perft: bitboards over the board's own square
// indices (bit 0 = a8 .. bit 63 = h1), with legal moves generated directly from pins and checks.
// Everything the public API reports is computed here and turned into move records.

#include <cstdint>

namespace rules_internal {

using Bitboard = uint64_t;

constexpr int kWhite = 0;
constexpr int kBlack = 1;
constexpr uint8_t kNoSquare = 64;

// Castling right bits.
constexpr uint8_t kWhiteShort = 1, kWhiteLong = 2, kBlackShort = 4, kBlackLong = 8;

// A move in 16 bits: from (0-5), to (6-11), promotion kind (12-13: knight, bishop, rook, queen)
// and its type (14-15). Castling is stored as the king's step.
using Move16 = uint16_t;
constexpr uint16_t kNormal = 0, kPromotion = 1u << 14, kEnPassant = 2u << 14, kCastling = 3u << 14;

inline int MoveFrom(Move16 m) {
  return m & 63;
}
inline int MoveTo(Move16 m) {
  return (m >> 6) & 63;
}
inline uint16_t MoveType(Move16 m) {
  return m & (3u << 14);
}
// The kind code (2-5) a promotion creates.
inline int PromotionKind(Move16 m) {
  static constexpr int kKinds[4] = {3, 4, 2, 5};
  return kKinds[(m >> 12) & 3];
}
inline Move16 MakeMove16(int from, int to, uint16_t type = kNormal, int promoIndex = 0) {
  return static_cast<Move16>(from | (to << 6) | (promoIndex << 12) | type);
}

struct MoveList {
  Move16 moves[256];
  int size = 0;
  void Add(Move16 m) { moves[size++] = m; }
};

struct BitPosition {
  Bitboard byColor[2] = {0, 0};
  // Indexed by kind 1..6; [0] unused.
  Bitboard byKind[7] = {0, 0, 0, 0, 0, 0, 0};
  int8_t board[64] = {};
  uint8_t side = kWhite;
  uint8_t castling = 0;
  // Square an en-passant capture lands on, or kNoSquare.
  uint8_t ep = kNoSquare;

  // Codes outside -6..6 are left off the board.
  void SetFromCodes(const int8_t* codes);
  Bitboard Occupied() const { return byColor[0] | byColor[1]; }
  Bitboard Pieces(int color, int kind) const { return byColor[color] & byKind[kind]; }
  // The square is attacked by `by` with the given occupancy.
  bool Attacked(int sq, int by, Bitboard occ) const;
  // Pieces of `by` that attack the square.
  Bitboard AttackersOf(int sq, int by, Bitboard occ) const;
  // Some king of `color` is attacked.
  bool KingAttacked(int color) const;
  // Applies a move produced by GenerateLegal for this position.
  void Make(Move16 m);

  void Put(int sq, int8_t code);
  void Remove(int sq);
};

// The legal moves of the side to move.
void GenerateLegal(const BitPosition& pos, MoveList& list);
// Leaf count below the position (bulk-counted at the last ply).
uint64_t Perft(const BitPosition& pos, int depth);

Bitboard RookAttacks(int sq, Bitboard occ);
Bitboard BishopAttacks(int sq, Bitboard occ);
Bitboard KnightAttacks(int sq);
Bitboard KingAttacks(int sq);
Bitboard PawnAttacks(int color, int sq);

}  // namespace rules_internal

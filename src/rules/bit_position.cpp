/*
 * Looks up piece attacks in precomputed tables and uses them to generate legal chess moves, apply
 * them and count move trees. The tables are built once on first use, sliders through
 * magic-multiplier hashing and the rest by plain index. A position keeps a code per square and
 * bitboards by colour and by kind, which Put and Remove change together. GenerateLegal works out
 * checks and pins around a single king and emits moves directly; with no king or several it plays
 * each move and tests it. Make has no undo, so callers here copy the position first.
 */
#include "rules/bit_position.h"

#include <bit>
#include <cstddef>
#include <vector>

namespace rules_internal {

// [SECTION] Attack tables

namespace {

inline int Lsb(Bitboard b) {
  return std::countr_zero(b);
}
// Walks a set one square at a time: b & (b - 1) clears the lowest set bit, so 0b1100 returns 2 and
// leaves 0b1000. The set must not be empty.
inline int PopLsb(Bitboard& b) {
  const int s = std::countr_zero(b);
  b &= b - 1;
  return s;
}
inline Bitboard Bit(int sq) {
  return Bitboard{1} << sq;
}
inline int FileOf(int sq) {
  return sq & 7;
}
// Row 0 is rank 8, so e1 is square 60: row 7, file 4.
inline int RowOf(int sq) {
  return sq >> 3;
}

constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kFileH = kFileA << 7;
constexpr Bitboard kRow0 = 0xFFULL;      // rank 8
constexpr Bitboard kRow7 = kRow0 << 56;  // rank 1
constexpr Bitboard kRow2 = kRow0 << 16;  // rank 6: black pawns after a double step pass it
constexpr Bitboard kRow5 = kRow0 << 40;  // rank 3: white pawns after one step from rank 2

// A slider's attacks walked square by square; used to build the magic tables.
Bitboard SlowRay(int sq, Bitboard occ, const int (*dirs)[2]) {
  Bitboard out = 0;
  for (int d = 0; d < 4; ++d) {
    int r = RowOf(sq) + dirs[d][0], f = FileOf(sq) + dirs[d][1];
    while (r >= 0 && r < 8 && f >= 0 && f < 8) {
      const int s = r * 8 + f;
      out |= Bit(s);
      // The blocking square is added before the walk stops, whatever its colour, so captures are
      // part of the set and callers mask out their own pieces.
      if (occ & Bit(s)) break;
      r += dirs[d][0];
      f += dirs[d][1];
    }
  }
  return out;
}

constexpr int kRookDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kBishopDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// Multipliers found once by the search below; checked at start-up, searched again if one
// ever fails, so they only save start-up time.
constexpr uint64_t kRookMagics[64] = {
    0x1080004008801020ULL, 0x0840092002C03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000A001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021D00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000A0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000A00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040A00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xC100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000A0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040A00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04C1002414824001ULL, 0x020020000B001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084C0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};
constexpr uint64_t kBishopMagics[64] = {
    0x2048017020910100ULL, 0x0044410424008008ULL, 0x040828A400900000ULL, 0x8002209200022000ULL,
    0x0002021000540002ULL, 0x0021018840000000ULL, 0x00009E8420204002ULL, 0x00A0920110084480ULL,
    0x4003062018010110ULL, 0x0221046812004E09ULL, 0x01E11002958912A0ULL, 0x0000044410804000ULL,
    0x0000821210000080ULL, 0x080201102210A800ULL, 0x0080040411045004ULL, 0x00704A1842021000ULL,
    0x1005061070322800ULL, 0x0018001010410444ULL, 0x0010000800401420ULL, 0x2204002844000800ULL,
    0x2052020412022280ULL, 0x000A020101008208ULL, 0x0040400201042000ULL, 0x03E1082040480410ULL,
    0x1004200004208414ULL, 0x08700400984808C8ULL, 0x0088080004004410ULL, 0x008C0240140100A2ULL,
    0x0008840001822000ULL, 0x0050088001080100ULL, 0x98140840040A2200ULL, 0x3002020900210110ULL,
    0x1004040640206000ULL, 0x1090909000840400ULL, 0x9002444810100020ULL, 0x4000020080080080ULL,
    0x0028020400011010ULL, 0x0290808300020100ULL, 0x8010020882004410ULL, 0x0604010040082C20ULL,
    0x20040104C0801008ULL, 0x6004208424001050ULL, 0x1002840041000800ULL, 0x0200042018000102ULL,
    0xA8002000A0821C00ULL, 0x0040080802201910ULL, 0x0222620444000100ULL, 0x0002080041020088ULL,
    0x1500820110401050ULL, 0x0000492090100080ULL, 0x0900410041100000ULL, 0x0302000420880000ULL,
    0x0010501202020020ULL, 0x0008200490049040ULL, 0x0462080214A40120ULL, 0x2421310102008100ULL,
    0x2400420080884060ULL, 0x0800804406184208ULL, 0x0B0080124A084400ULL, 0x082E082300840412ULL,
    0x6051049040082200ULL, 0xC610211002102101ULL, 0x0000048808010433ULL, 0x0010200804405440ULL,
};

struct Magic {
  Bitboard mask;
  Bitboard magic;
  Bitboard* attacks;
  unsigned shift;
  // The product wraps modulo 2^64 and its top bits are the index. A rook on a8 has 12 mask bits,
  // so shift is 52 and the index runs from 0 to 4095.
  Bitboard Index(Bitboard occ) const { return ((occ & mask) * magic) >> shift; }
};

// Holds the precomputed data, complete once the constructor returns. The Magic records point into
// rookTable and bishopTable, so those vectors must not be resized afterwards, and a copied Tables
// would still point into the original's storage.
struct Tables {
  Magic rook[64];
  Magic bishop[64];
  std::vector<Bitboard> rookTable;
  std::vector<Bitboard> bishopTable;
  Bitboard knight[64];
  Bitboard king[64];
  Bitboard pawn[2][64];
  Bitboard between[64][64];
  Bitboard line[64][64];
  uint8_t castleMask[64];

  Tables() {
    BuildSteps();
    BuildMagics(rook, rookTable, kRookDirs, kRookMagics, 0x9E3779B97F4A7C15ULL);
    BuildMagics(bishop, bishopTable, kBishopDirs, kBishopMagics, 0xD1B54A32D192ED03ULL);
    BuildLines();
    for (auto& m : castleMask) m = 0xF;
    // Make ANDs the rights with these masks. Square 60 is e1: ~(1 | 2) & 0xF is 12, which drops
    // both white rights and keeps the black ones. A corner square drops just the right of its own
    // rook.
    castleMask[60] = static_cast<uint8_t>(~(kWhiteShort | kWhiteLong) & 0xF);
    castleMask[63] = static_cast<uint8_t>(~kWhiteShort & 0xF);
    castleMask[56] = static_cast<uint8_t>(~kWhiteLong & 0xF);
    castleMask[4] = static_cast<uint8_t>(~(kBlackShort | kBlackLong) & 0xF);
    castleMask[7] = static_cast<uint8_t>(~kBlackShort & 0xF);
    castleMask[0] = static_cast<uint8_t>(~kBlackLong & 0xF);
  }

  void BuildSteps() {
    static constexpr int kKnight[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                          {1, -2},  {1, 2},  {2, -1},  {2, 1}};
    static constexpr int kKing[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                        {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    for (int sq = 0; sq < 64; ++sq) {
      const int r = RowOf(sq), f = FileOf(sq);
      // Row and file are checked separately because index arithmetic alone would wrap: one step
      // right from h4 (39) would land on a3 (40).
      auto add = [&](Bitboard& b, int dr, int df) {
        const int rr = r + dr, ff = f + df;
        if (rr >= 0 && rr < 8 && ff >= 0 && ff < 8) b |= Bit(rr * 8 + ff);
      };
      knight[sq] = king[sq] = pawn[0][sq] = pawn[1][sq] = 0;
      for (const auto& k : kKnight) add(knight[sq], k[0], k[1]);
      for (const auto& k : kKing) add(king[sq], k[0], k[1]);
      // White pawns move toward row 0, black toward row 7.
      add(pawn[kWhite][sq], -1, -1);
      add(pawn[kWhite][sq], -1, 1);
      add(pawn[kBlack][sq], 1, -1);
      add(pawn[kBlack][sq], 1, 1);
    }
  }

  static void BuildMagics(Magic* magics, std::vector<Bitboard>& table, const int (*dirs)[2],
                          const uint64_t* known, uint64_t seed) {
    // Offsets first, so the table never reallocates under the pointers.
    size_t total = 0;
    Bitboard masks[64];
    for (int sq = 0; sq < 64; ++sq) {
      // A blocker on the edge cannot shorten a ray that ends there anyway, so edge squares leave
      // the mask, except along an edge the slider itself stands on. A rook on a8 keeps a7 to a2
      // and b8 to g8, 12 bits; one on d4 keeps 10.
      const Bitboard edges = ((kRow0 | kRow7) & ~(kRow0 << (8 * RowOf(sq)))) |
                             ((kFileA | kFileH) & ~(kFileA << FileOf(sq)));
      masks[sq] = SlowRay(sq, 0, dirs) & ~edges;
      total += size_t{1} << std::popcount(masks[sq]);
    }
    table.assign(total, 0);
    uint64_t state = seed;
    // An xorshift generator: the state must start nonzero, since zero would stay zero. The fixed
    // seed makes a search repeat the same candidates on each run.
    auto next = [&state]() {
      state ^= state >> 12;
      state ^= state << 25;
      state ^= state >> 27;
      return state * 2685821657736338717ULL;
    };
    std::vector<Bitboard> occ, ref;
    std::vector<int> epoch;
    size_t offset = 0;
    for (int sq = 0; sq < 64; ++sq) {
      Magic& m = magics[sq];
      m.mask = masks[sq];
      const int bits = std::popcount(m.mask);
      m.shift = static_cast<unsigned>(64 - bits);
      m.attacks = table.data() + offset;
      const size_t size = size_t{1} << bits;
      offset += size;
      occ.clear();
      ref.clear();
      // Steps through the subsets of the mask, the empty one first. For mask 0b101 the values are
      // 0, 1, 4, 5 and then 0 again, which ends the loop.
      Bitboard b = 0;
      do {
        occ.push_back(b);
        ref.push_back(SlowRay(sq, b, dirs));
        b = (b - m.mask) & m.mask;
      } while (b);
      // Records which attempt last wrote a slot, so leftovers of a failed multiplier count as
      // empty without clearing the table. Attempts start at 1 because 0 means not yet written.
      epoch.assign(size, 0);
      for (int attempt = 1;; ++attempt) {
        if (attempt == 1) {
          m.magic = known[sq];
        } else {
          do {
            m.magic = next() & next() & next();
          } while (std::popcount((m.mask * m.magic) >> 56) < 6);
        }
        bool ok = true;
        for (size_t i = 0; i < occ.size() && ok; ++i) {
          const size_t idx = m.Index(occ[i]);
          // Two occupancies may share a slot if their attack sets are equal; a differing set
          // written during this attempt rejects the multiplier.
          if (epoch[idx] < attempt) {
            epoch[idx] = attempt;
            m.attacks[idx] = ref[i];
          } else if (m.attacks[idx] != ref[i]) {
            ok = false;
          }
        }
        if (ok) break;
      }
    }
  }

  void BuildLines() {
    for (int a = 0; a < 64; ++a) {
      for (int b = 0; b < 64; ++b) {
        between[a][b] = line[a][b] = 0;
        if (a == b) continue;
        const int dr = RowOf(b) - RowOf(a), df = FileOf(b) - FileOf(a);
        const bool straight = dr == 0 || df == 0;
        const bool diagonal = dr == df || dr == -df;
        if (!straight && !diagonal) continue;
        const auto& dirs = straight ? kRookDirs : kBishopDirs;
        // Each walk stops at the other square, so the common part lies strictly between them; the
        // sideways rays run parallel and never meet. For a1 and a8 that is a2 to a7, and for
        // neighbours it is empty.
        between[a][b] = SlowRay(a, Bit(b), dirs) & SlowRay(b, Bit(a), dirs);
        // The full line through both squares, edge to edge.
        const int sr = (dr > 0) - (dr < 0), sf = (df > 0) - (df < 0);
        Bitboard full = Bit(a);
        // Seven steps both ways are enough to reach the edges. For a1 and b2 the result is the
        // whole diagonal a1 to h8.
        for (int k = 1; k < 8; ++k) {
          const int r1 = RowOf(a) + k * sr, f1 = FileOf(a) + k * sf;
          if (r1 >= 0 && r1 < 8 && f1 >= 0 && f1 < 8) full |= Bit(r1 * 8 + f1);
          const int r2 = RowOf(a) - k * sr, f2 = FileOf(a) - k * sf;
          if (r2 >= 0 && r2 < 8 && f2 >= 0 && f2 < 8) full |= Bit(r2 * 8 + f2);
        }
        line[a][b] = full;
      }
    }
  }
};

// The local static is built on the first call, and the language guards that against concurrent
// callers.
const Tables& T() {
  static const Tables tables;
  return tables;
}

}  // namespace

Bitboard RookAttacks(int sq, Bitboard occ) {
  const Magic& m = T().rook[sq];
  return m.attacks[m.Index(occ)];
}
Bitboard BishopAttacks(int sq, Bitboard occ) {
  const Magic& m = T().bishop[sq];
  return m.attacks[m.Index(occ)];
}
Bitboard KnightAttacks(int sq) {
  return T().knight[sq];
}
Bitboard KingAttacks(int sq) {
  return T().king[sq];
}
Bitboard PawnAttacks(int color, int sq) {
  return T().pawn[color][sq];
}

// [SECTION] Position

void BitPosition::Put(int sq, int8_t code) {
  // The sign gives the colour and the magnitude the kind. The square must be empty and the code
  // nonzero: Put only sets bits, so an earlier piece would keep its own, and 0 would count as
  // black.
  const int color = code > 0 ? kWhite : kBlack;
  const int kind = code > 0 ? code : -code;
  board[sq] = code;
  byColor[color] |= Bit(sq);
  byKind[kind] |= Bit(sq);
}

void BitPosition::Remove(int sq) {
  const int8_t code = board[sq];
  if (code == 0) return;
  const int color = code > 0 ? kWhite : kBlack;
  const int kind = code > 0 ? code : -code;
  board[sq] = 0;
  byColor[color] &= ~Bit(sq);
  byKind[kind] &= ~Bit(sq);
}

void BitPosition::SetFromCodes(const int8_t* codes) {
  // The sets are emptied first because Put only adds bits. Side, castling rights and en-passant
  // square are left as they are, and codes must hold 64 entries.
  byColor[0] = byColor[1] = 0;
  for (auto& b : byKind) b = 0;
  for (int sq = 0; sq < 64; ++sq) {
    board[sq] = 0;
    const int8_t c = codes[sq];
    if (c != 0 && c >= -6 && c <= 6) Put(sq, c);
  }
}

// Looks outward from the square with each kind's own attack set. Pawns are not symmetric, so the
// other colour's table is used: a white pawn on e4 (36) attacks d5 (27), and the black pawn set of
// 27 is 34 and 36.
Bitboard BitPosition::AttackersOf(int sq, int by, Bitboard occ) const {
  const Tables& t = T();
  const Bitboard them = byColor[by];
  const Bitboard diag = (byKind[4] | byKind[5]) & them;
  const Bitboard straight = (byKind[2] | byKind[5]) & them;
  return (t.pawn[by ^ 1][sq] & byKind[1] & them) | (t.knight[sq] & byKind[3] & them) |
         (t.king[sq] & byKind[6] & them) | (BishopAttacks(sq, occ) & diag) |
         (RookAttacks(sq, occ) & straight);
}

// Agrees with AttackersOf but stops at the first hit, plain lookups before sliders. Only the rays
// use occ; attackers come from the stored sets, so a piece missing from occ still attacks.
bool BitPosition::Attacked(int sq, int by, Bitboard occ) const {
  const Tables& t = T();
  const Bitboard them = byColor[by];
  if ((t.pawn[by ^ 1][sq] & byKind[1] & them) || (t.knight[sq] & byKind[3] & them) ||
      (t.king[sq] & byKind[6] & them))
    return true;
  const Bitboard diag = (byKind[4] | byKind[5]) & them;
  if (diag && (BishopAttacks(sq, occ) & diag)) return true;
  const Bitboard straight = (byKind[2] | byKind[5]) & them;
  return straight && (RookAttacks(sq, occ) & straight);
}

bool BitPosition::KingAttacked(int color) const {
  Bitboard kings = Pieces(color, 6);
  const Bitboard occ = Occupied();
  while (kings) {
    if (Attacked(PopLsb(kings), color ^ 1, occ)) return true;
  }
  return false;
}

void BitPosition::Make(Move16 m) {
  const int from = MoveFrom(m), to = MoveTo(m);
  const uint16_t type = MoveType(m);
  const Tables& t = T();
  // Both ends matter: from covers a king or rook leaving home, to covers a rook captured on its
  // corner.
  castling &= t.castleMask[from] & t.castleMask[to];
  ep = kNoSquare;
  const int8_t code = board[from];
  if (type == kCastling) {
    // The rook's squares follow from the king's step: 60 to 62 moves the rook from 63 to 61, and
    // 60 to 58 moves it from 56 to 59.
    int rookFrom, rookTo;
    if (to > from) {
      rookFrom = from + 3;
      rookTo = from + 1;
    } else {
      rookFrom = from - 4;
      rookTo = from - 1;
    }
    const int8_t rook = board[rookFrom];
    Remove(from);
    Remove(rookFrom);
    Put(to, code);
    Put(rookTo, rook);
  } else {
    // The captured piece has to go before Put, which would otherwise leave its bits in the enemy
    // sets.
    if (board[to] != 0) Remove(to);
    // The taken pawn stands one row behind the target: a white capture onto d6 (19) removes the
    // pawn on d5 (27).
    if (type == kEnPassant) Remove(side == kWhite ? to + 8 : to - 8);
    Remove(from);
    if (type == kPromotion) {
      const int kind = PromotionKind(m);
      Put(to, static_cast<int8_t>(code > 0 ? kind : -kind));
    } else {
      Put(to, code);
      if ((code == 1 || code == -1) && (to - from == 16 || from - to == 16)) {
        // For e2 (52) to e4 (36) this is e3 (44). The pawn test ignores pins, so a recorded square
        // does not promise a legal capture; GenerateLegal checks that.
        const int passed = (from + to) / 2;
        // Only worth recording when an enemy pawn could take.
        if (PawnAttacks(side, passed) & Pieces(side ^ 1, 1)) ep = static_cast<uint8_t>(passed);
      }
    }
  }
  side ^= 1;
}

// [SECTION] Generation

namespace {

inline void AddPawnMoves(MoveList& list, int from, int to, bool promotes) {
  if (promotes) {
    for (int p = 3; p >= 0; --p) list.Add(MakeMove16(from, to, kPromotion, p));
  } else {
    list.Add(MakeMove16(from, to));
  }
}

// Moves of a side without exactly one king: pseudo-legal moves kept when no own king is left
// attacked. Positions built by hand may look like this; games never do.
void GenerateByTesting(const BitPosition& pos, MoveList& list) {
  const int us = pos.side, them = us ^ 1;
  const Bitboard own = pos.byColor[us], enemy = pos.byColor[them], occ = own | enemy;
  MoveList pseudo;
  Bitboard pieces = own;
  const Bitboard promoRow = us == kWhite ? kRow0 : kRow7;
  while (pieces) {
    const int from = PopLsb(pieces);
    const int kind = pos.board[from] > 0 ? pos.board[from] : -pos.board[from];
    Bitboard targets = 0;
    switch (kind) {
      case 1: {
        const int step = us == kWhite ? -8 : 8;
        const int one = from + step;
        if (one >= 0 && one < 64 && !(occ & Bit(one))) {
          AddPawnMoves(pseudo, from, one, Bit(one) & promoRow);
          const bool startRow = us == kWhite ? RowOf(from) == 6 : RowOf(from) == 1;
          // Nested in the single step, because a double step needs both squares empty.
          if (startRow && !(occ & Bit(one + step))) pseudo.Add(MakeMove16(from, one + step));
        }
        Bitboard caps = PawnAttacks(us, from) & enemy;
        while (caps) {
          const int to = PopLsb(caps);
          AddPawnMoves(pseudo, from, to, Bit(to) & promoRow);
        }
        if (pos.ep != kNoSquare && (PawnAttacks(us, from) & Bit(pos.ep)))
          pseudo.Add(MakeMove16(from, pos.ep, kEnPassant));
        continue;
      }
      case 2:
        targets = RookAttacks(from, occ);
        break;
      case 3:
        targets = KnightAttacks(from);
        break;
      case 4:
        targets = BishopAttacks(from, occ);
        break;
      case 5:
        targets = RookAttacks(from, occ) | BishopAttacks(from, occ);
        break;
      case 6:
        targets = KingAttacks(from);
        break;
      default:
        break;
    }
    targets &= ~own;
    while (targets) pseudo.Add(MakeMove16(from, PopLsb(targets)));
  }
  for (int i = 0; i < pseudo.size; ++i) {
    BitPosition next = pos;
    next.Make(pseudo.moves[i]);
    // Make has already flipped the side in the copy, so the mover is named through us. Without an
    // own king KingAttacked is false and the move is kept.
    if (!next.KingAttacked(us)) list.Add(pseudo.moves[i]);
  }
}

}  // namespace

void GenerateLegal(const BitPosition& pos, MoveList& list) {
  const int us = pos.side, them = us ^ 1;
  const Bitboard kings = pos.Pieces(us, 6);
  // kings & (kings - 1) is nonzero when there is a second king. Checks, pins and filters below all
  // relate to one king square.
  if (kings == 0 || (kings & (kings - 1)) != 0) {
    GenerateByTesting(pos, list);
    return;
  }
  const Tables& t = T();
  const Bitboard own = pos.byColor[us], enemy = pos.byColor[them];
  const Bitboard occ = own | enemy;
  const int ksq = Lsb(kings);
  const Bitboard enemyDiag = (pos.byKind[4] | pos.byKind[5]) & enemy;
  const Bitboard enemyStraight = (pos.byKind[2] | pos.byKind[5]) & enemy;

  const Bitboard checkers = pos.AttackersOf(ksq, them, occ);

  // Pinned pieces: own pieces alone between the king and an enemy slider.
  Bitboard pinned = 0;
  // Enemy sliders that would reach the king on an empty board. Exactly one piece in between, and
  // an own one, makes a pin; none in between means the slider already gives check.
  Bitboard snipers = (RookAttacks(ksq, 0) & enemyStraight) | (BishopAttacks(ksq, 0) & enemyDiag);
  while (snipers) {
    const int s = PopLsb(snipers);
    const Bitboard b = t.between[ksq][s] & occ;
    if (b && !(b & (b - 1)) && (b & own)) pinned |= b;
  }

  // King steps, tested with the king lifted so that it cannot hide behind itself.
  {
    Bitboard targets = t.king[ksq] & ~own;
    const Bitboard occNoKing = occ ^ Bit(ksq);
    while (targets) {
      const int to = PopLsb(targets);
      // An enemy piece on the target does not attack its own square, so capturing it is refused
      // only when another piece defends it.
      if (!pos.Attacked(to, them, occNoKing)) list.Add(MakeMove16(ksq, to));
    }
  }
  // One move by another piece cannot answer two checkers, so only king steps remain. With no
  // checker the expression is 0 and generation goes on.
  if (checkers & (checkers - 1)) return;

  // Squares other pieces may land on. In single check they must capture the checker or step
  // between: with the king on e1 and a rook on e8, that is e2 to e8.
  Bitboard target = ~own;
  if (checkers) target = t.between[ksq][Lsb(checkers)] | checkers;

  // Knights (a pinned knight never moves).
  {
    // A knight's jump shares no row, file or diagonal with its start, so it would always leave the
    // pin line.
    Bitboard knights = pos.Pieces(us, 3) & ~pinned;
    while (knights) {
      const int from = PopLsb(knights);
      Bitboard b = t.knight[from] & target;
      while (b) list.Add(MakeMove16(from, PopLsb(b)));
    }
  }
  // Sliders.
  {
    Bitboard diag = (pos.byKind[4] | pos.byKind[5]) & own;
    while (diag) {
      const int from = PopLsb(diag);
      Bitboard b = BishopAttacks(from, occ) & target;
      // A pinned slider may still move along the line through the king, up to capturing the
      // pinning piece.
      if (pinned & Bit(from)) b &= t.line[ksq][from];
      while (b) list.Add(MakeMove16(from, PopLsb(b)));
    }
    // Queens pass through both loops; diagonal and straight sets never overlap, so no move appears
    // twice.
    Bitboard straight = (pos.byKind[2] | pos.byKind[5]) & own;
    while (straight) {
      const int from = PopLsb(straight);
      Bitboard b = RookAttacks(from, occ) & target;
      if (pinned & Bit(from)) b &= t.line[ksq][from];
      while (b) list.Add(MakeMove16(from, PopLsb(b)));
    }
  }
  // Pawns.
  {
    const Bitboard pawns = pos.Pieces(us, 1);
    const Bitboard empty = ~occ;
    const Bitboard promoRow = us == kWhite ? kRow0 : kRow7;
    const int up = us == kWhite ? -8 : 8;
    Bitboard single, dbl, capLeft, capRight;
    int leftStep, rightStep;
    if (us == kWhite) {
      single = (pawns >> 8) & empty;
      // A single step that ends on row 5 began on the start row 6, and taking it from single shows
      // that the first square was empty.
      dbl = ((single & kRow5) >> 8) & empty;
      // The file is masked before the shift, or a pawn on a5 (24) shifted by 9 would seem to
      // capture on h7 (15).
      capLeft = ((pawns & ~kFileA) >> 9) & enemy;
      capRight = ((pawns & ~kFileH) >> 7) & enemy;
      leftStep = -9;
      rightStep = -7;
    } else {
      single = (pawns << 8) & empty;
      dbl = ((single & kRow2) << 8) & empty;
      capLeft = ((pawns & ~kFileA) << 7) & enemy;
      capRight = ((pawns & ~kFileH) << 9) & enemy;
      leftStep = 7;
      rightStep = 9;
    }
    // Turns target squares back into moves: a white step to 44 with step -8 came from 52. The
    // target filter comes after dbl was derived from single, so a double step can block a check
    // that the single step does not.
    auto emit = [&](Bitboard b, int step) {
      b &= target;
      while (b) {
        const int to = PopLsb(b);
        const int from = to - step;
        if ((pinned & Bit(from)) && !(t.line[ksq][from] & Bit(to))) continue;
        AddPawnMoves(list, from, to, Bit(to) & promoRow);
      }
    };
    emit(single, up);
    emit(dbl, 2 * up);
    emit(capLeft, leftStep);
    emit(capRight, rightStep);

    if (pos.ep != kNoSquare) {
      const int epSq = pos.ep;
      const int capSq = epSq - up;
      if ((pos.board[capSq] == (us == kWhite ? -1 : 1)) && !(occ & Bit(epSq))) {
        Bitboard capturers = t.pawn[them][epSq] & pawns;
        while (capturers) {
          const int from = PopLsb(capturers);
          // Play it out on the occupancy: this covers checks by the taken pawn, blocks, pins
          // and two pawns leaving one rank between king and rook at once.
          const Bitboard occ2 = (occ ^ Bit(from) ^ Bit(capSq)) | Bit(epSq);
          // The taken pawn is not on the landing square, so the target filter does not fit here.
          // Dropping it from the attackers lets the capture answer a check given by that very
          // pawn.
          const Bitboard rest = enemy & ~Bit(capSq);
          const bool exposed = (BishopAttacks(ksq, occ2) & enemyDiag & rest) ||
                               (RookAttacks(ksq, occ2) & enemyStraight & rest) ||
                               (t.knight[ksq] & pos.byKind[3] & rest) ||
                               (t.pawn[us][ksq] & pos.byKind[1] & rest);
          if (!exposed) list.Add(MakeMove16(from, epSq, kEnPassant));
        }
      }
    }
  }
  // Castling: standard squares only, never out of, through or into check.
  if (!checkers && pos.castling) {
    if (us == kWhite) {
      // The king's own square needs no test, since there are no checkers. The king can stay in
      // occ: a slider hidden behind it on the row would already give check.
      if ((pos.castling & kWhiteShort) && ksq == 60 && pos.board[63] == 2 &&
          !(occ & (Bit(61) | Bit(62))) && !pos.Attacked(61, them, occ) &&
          !pos.Attacked(62, them, occ))
        list.Add(MakeMove16(60, 62, kCastling));
      // Square 57 (b1) has to be empty for the rook but may be attacked, since the king does not
      // cross it.
      if ((pos.castling & kWhiteLong) && ksq == 60 && pos.board[56] == 2 &&
          !(occ & (Bit(57) | Bit(58) | Bit(59))) && !pos.Attacked(59, them, occ) &&
          !pos.Attacked(58, them, occ))
        list.Add(MakeMove16(60, 58, kCastling));
    } else {
      if ((pos.castling & kBlackShort) && ksq == 4 && pos.board[7] == -2 &&
          !(occ & (Bit(5) | Bit(6))) && !pos.Attacked(5, them, occ) && !pos.Attacked(6, them, occ))
        list.Add(MakeMove16(4, 6, kCastling));
      if ((pos.castling & kBlackLong) && ksq == 4 && pos.board[0] == -2 &&
          !(occ & (Bit(1) | Bit(2) | Bit(3))) && !pos.Attacked(3, them, occ) &&
          !pos.Attacked(2, them, occ))
        list.Add(MakeMove16(4, 2, kCastling));
    }
  }
}

uint64_t Perft(const BitPosition& pos, int depth) {
  if (depth <= 0) return 1;
  MoveList list;
  GenerateLegal(pos, list);
  // The list holds legal moves, so its size is the leaf count and the last ply needs no Make. The
  // usual start position gives 20 at depth 1 and 400 at depth 2.
  if (depth == 1) return static_cast<uint64_t>(list.size);
  uint64_t nodes = 0;
  for (int i = 0; i < list.size; ++i) {
    BitPosition next = pos;
    next.Make(list.moves[i]);
    nodes += Perft(next, depth - 1);
  }
  return nodes;
}

}  // namespace rules_internal

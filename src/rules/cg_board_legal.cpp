/*
 * Answers rule questions about a cgBoard by copying it into a BitPosition, running GenerateLegal
 * on that and turning the resulting Move16 values back into the records the rest of the board
 * works with. The same bridge serves move text, lookup of a record among the legal moves, and the
 * check, mate and stalemate answers. Legality tests take another path: they play the move on the
 * real board, look for check and revert, so move() and revert() must stay paired there. The
 * pattern walkers at the end skip the generator and read the precomputed move sets against the
 * current squares.
 */
#include <algorithm>
#include <cstdlib>

#include "rules/board_internals.h"
#include "rules/cg_board.h"

using namespace rules_internal;

// [SECTION] Bridges to the generator

std::string StandardSquareName(int index) {
  // Row 0 is rank 8, so the rank digit counts down: index 52 has column 4 and row 6, which gives
  // "e2".
  if (index < 0 || index >= 64) return "-";
  std::string s;
  s += static_cast<char>('a' + (index & 7));
  s += static_cast<char>('8' - (index >> 3));
  return s;
}

// Inverse of StandardSquareName; "e4" gives (8 - 4) * 8 + 4 = 36. Anything but a lower-case file
// and a rank digit from 1 to 8 gives -1, so test the result before indexing with it.
int StandardSquareIndex(std::string_view name) {
  if (name.size() != 2) return -1;
  const char f = name[0], r = name[1];
  if (f < 'a' || f > 'h' || r < '1' || r > '8') return -1;
  return ('8' - r) * 8 + (f - 'a');
}

// Derives the pair from the last record alone, so the squares must already show that move as
// played. After 52 to 36 the distance is 16 and 52 lies in the lower half, so the landing square
// is 44 and the captured pawn stands on 36; for 12 to 28 the pair is 20 and 28.
void cgBoardInternals::EnPassantPair(const cgBoard& b, uint8_t& square, uint8_t& capturesOn) {
  square = capturesOn = b.illegalCellIndex;
  if (b.moves.empty()) {
    square = b._initialEnPassantSquare;
    capturesOn = b._initialEnPassantCapturesOn;
    return;
  }
  const cgSimpleMove& last = *b.moves.back();
  const auto& sq = *b.squares;
  // A placeholder record can be the last one in the history; its target must not be used as an
  // index.
  if (last.to == b.illegalCellIndex || last.to >= sq.size()) return;
  if (std::abs(sq[last.to]) != 1) return;
  if (std::abs(static_cast<int>(last.from) - static_cast<int>(last.to)) !=
      b._pawnDoubleMoveDistance)
    return;
  square = static_cast<uint8_t>(last.from >= b._halfwaySquare ? last.from - b.boardWidth
                                                              : last.from + b.boardWidth);
  capturesOn = last.to;
}

// A right is passed on only if king, rook and both destinations match the standard layout, because
// a single bit carries no squares of its own. In the start lists entry 0 is the left rook and
// entry 1 the right one, hence the size checks before each access.
uint8_t cgBoardInternals::CastlingBits(const cgBoard& b) {
  if (!b.castlingAllowed || b.squares->size() != 64) return 0;
  uint8_t bits = 0;
  const auto& wr = *b._whiteRooksStart;
  const auto& br = *b._blackRooksStart;
  if (b._whiteKingStart == kE1 && b.At(kE1) == 6) {
    if (wr.size() >= 2 && wr[1] == kH1 && b.shortCastlingRights(true, false) &&
        b._whiteKingRightCastleTo == kG1 && b._whiteRookRightCastleTo == kF1)
      bits |= kWhiteShort;
    if (!wr.empty() && wr[0] == kA1 && b.longCastlingRights(true, false) &&
        b._whiteKingLeftCastleTo == kC1 && b._whiteRookLeftCastleTo == kD1)
      bits |= kWhiteLong;
  }
  if (b._blackKingStart == kE8 && b.At(kE8) == -6) {
    if (br.size() >= 2 && br[1] == kH8 && b.shortCastlingRights(false, false) &&
        b._blackKingRightCastleTo == kG8 && b._blackRookRightCastleTo == kF8)
      bits |= kBlackShort;
    if (!br.empty() && br[0] == kA8 && b.longCastlingRights(false, false) &&
        b._blackKingLeftCastleTo == kC8 && b._blackRookLeftCastleTo == kD8)
      bits |= kBlackLong;
  }
  return bits;
}

// The side comes from the argument, not from the board's turn flag, so moves can be generated for
// either colour at any time.
BitPosition cgBoardInternals::ToBits(const cgBoard& b, bool asWhite) {
  BitPosition pos;
  int8_t codes[64] = {};
  const auto& sq = *b.squares;
  // Boards with fewer than 64 squares leave the remaining codes at 0, which means empty.
  for (size_t i = 0; i < 64 && i < sq.size(); ++i) codes[i] = sq[i];
  pos.SetFromCodes(codes);
  pos.side = asWhite ? kWhite : kBlack;
  pos.castling = CastlingBits(b);
  uint8_t epSquare, capturesOn;
  EnPassantPair(b, epSquare, capturesOn);
  const int enemyPawn = asWhite ? -1 : 1;
  // The pair outlives the question of who is asking, so it is checked against the requested side.
  // With the pair 44 and 36 after a white double step, Black passes (a white pawn on 36, and 44 -
  // 8 = 36), while White fails because no enemy pawn stands on 36.
  if (epSquare < 64 && capturesOn < 64 && codes[capturesOn] == enemyPawn && codes[epSquare] == 0 &&
      capturesOn == (asWhite ? epSquare + 8 : epSquare - 8))
    pos.ep = epSquare;
  return pos;
}

// Needs the position as it was before the move, since mover and target are read from it. The
// ordering values are 30 for castling, 127 for a capture, 50 when the target is a king, and the
// positional value for a quiet move.
cgMovePtr cgBoardInternals::Record(const cgBoard& b, const BitPosition& pos, Move16 m,
                                   int promotedType) {
  const int from = MoveFrom(m), to = MoveTo(m);
  const uint16_t type = MoveType(m);
  cgMovePtr record;
  if (type == kCastling) {
    const bool white = pos.side == kWhite;
    const bool right = to > from;
    const auto& rooks = white ? *b._whiteRooksStart : *b._blackRooksStart;
    const uint8_t rookFrom = right ? rooks[1] : rooks[0];
    const uint8_t rookTo = white ? (right ? b._whiteRookRightCastleTo : b._whiteRookLeftCastleTo)
                                 : (right ? b._blackRookRightCastleTo : b._blackRookLeftCastleTo);
    record = std::make_shared<cgCastlingMove>(static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                              30, rookFrom, rookTo);
  } else if (type == kEnPassant) {
    const int captured = pos.side == kWhite ? to + 8 : to - 8;
    record = std::make_shared<cgEnPassantMove>(static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                               127, static_cast<uint8_t>(captured));
  } else {
    const int target = pos.board[to];
    int value;
    if (target != 0) {
      value = std::abs(target) == 6 ? 50 : 127;
    } else {
      const int code = pos.board[from];
      // Only pawns keep their sign here; other kinds are looked up by absolute code, the same for
      // both colours.
      value = cgMoveSet::PositionalValue(std::abs(code) == 1 ? code : std::abs(code), from, to);
    }
    record =
        std::make_shared<cgSimpleMove>(static_cast<uint8_t>(from), static_cast<uint8_t>(to), value);
    if (type == kPromotion) record->PromotedType = promotedType;
  }
  return record;
}

// Matches on squares and promotion kind only, ignoring the record's class and value. When nothing
// matches, out is left untouched, so it may be read only after a true result.
bool cgBoardInternals::Find(const BitPosition& pos, const cgSimpleMove& record, Move16& out) {
  if (record.from >= 64 || record.to >= 64) return false;
  MoveList list;
  GenerateLegal(pos, list);
  // A record without a chosen piece counts as a queen promotion, and the sign of a chosen one is
  // dropped.
  const int wantKind = record.PromotedType == 0 ? 5 : std::abs(record.PromotedType);
  for (int i = 0; i < list.size; ++i) {
    const Move16 m = list.moves[i];
    if (MoveFrom(m) != record.from || MoveTo(m) != record.to) continue;
    if (MoveType(m) == kPromotion && PromotionKind(m) != wantKind) continue;
    out = m;
    return true;
  }
  return false;
}

std::string cgBoardInternals::Coordinate(Move16 m) {
  std::string s = StandardSquareName(MoveFrom(m)) + StandardSquareName(MoveTo(m));
  // The two leading blanks pad the string so that kinds 2 to 5 index their own letter, as in
  // "e7e8q" for kind 5.
  if (MoveType(m) == kPromotion) s += "  rnbq"[PromotionKind(m)];
  return s;
}

// pos must be the position before m, because the moving piece, the capture and the rival pieces
// are all read from it.
std::string cgBoardInternals::San(const BitPosition& pos, Move16 m, bool withCheck) {
  const int from = MoveFrom(m), to = MoveTo(m);
  const uint16_t type = MoveType(m);
  std::string san;
  if (type == kCastling) {
    san = to < from ? "O-O-O" : "O-O";
  } else {
    const int kind = std::abs(pos.board[from]);
    const bool capture = pos.board[to] != 0 || type == kEnPassant;
    if (kind == 1) {
      if (capture) san += static_cast<char>('a' + (from & 7));
    } else {
      san += " PRNBQK"[kind];
      MoveList list;
      GenerateLegal(pos, list);
      bool ambiguous = false, sameFile = false, sameRank = false;
      for (int i = 0; i < list.size; ++i) {
        const Move16 o = list.moves[i];
        const int of = MoveFrom(o);
        // Rivals come from the legal list, so a pinned piece of the same kind does not force a
        // longer name.
        if (MoveTo(o) != to || of == from || std::abs(pos.board[of]) != kind) continue;
        ambiguous = true;
        if ((of & 7) == (from & 7)) sameFile = true;
        if ((of >> 3) == (from >> 3)) sameRank = true;
      }
      if (ambiguous) {
        // The file is preferred, then the rank, then the full square. Rooks on a1 and a5 that can
        // both reach a3 share a file but not a rank, so the move from a1 (index 56, row 7) becomes
        // "R1a3".
        if (!sameFile) {
          san += static_cast<char>('a' + (from & 7));
        } else if (!sameRank) {
          san += static_cast<char>('8' - (from >> 3));
        } else {
          san += StandardSquareName(from);
        }
      }
    }
    if (capture) san += 'x';
    san += StandardSquareName(to);
    if (type == kPromotion) {
      san += '=';
      san += " PRNBQK"[PromotionKind(m)];
    }
  }
  if (withCheck) {
    // Played on a copy, after which next.side is the opponent; check with no legal reply is mate.
    BitPosition next = pos;
    next.Make(m);
    if (next.KingAttacked(next.side)) {
      MoveList replies;
      GenerateLegal(next, replies);
      san += replies.size == 0 ? '#' : '+';
    }
  }
  return san;
}

// [SECTION] Legal moves and check

void cgBoard::_updateEnPassant() {
  cgBoardInternals::EnPassantPair(*this, _enPassantSquare, _enPassantCapturesOn);
}

void cgBoard::_legalRecords(bool asWhite, std::vector<cgMovePtr>& out) const {
  const BitPosition pos = cgBoardInternals::ToBits(*this, asWhite);
  MoveList list;
  GenerateLegal(pos, list);
  // The extra slot leaves room for the placeholder findLegalMoves adds to an empty list.
  out.reserve(static_cast<size_t>(list.size) + 1);
  for (int i = 0; i < list.size; ++i) {
    const Move16 m = list.moves[i];
    // One record per promotion: the piece is chosen when the move is played.
    if (MoveType(m) == kPromotion && PromotionKind(m) != 5) continue;
    out.push_back(cgBoardInternals::Record(*this, pos, m, 0));
  }
  // Highest ordering value first; insertion sort keeps equal values in generation order.
  for (size_t i = 1; i < out.size(); ++i) {
    cgMovePtr item = std::move(out[i]);
    size_t j = i;
    // The comparison must stay strict: with <= equal values would swap places and lose their
    // generation order.
    while (j > 0 && out[j - 1]->positionalVal < item->positionalVal) {
      out[j] = std::move(out[j - 1]);
      --j;
    }
    out[j] = std::move(item);
  }
}

std::vector<cgMovePtr> cgBoard::findLegalMoves(bool asWhite) {
  // ToBits works out its own en-passant pair; this refresh is for the stored fields, which
  // _removeIllegalMoves reads.
  _updateEnPassant();
  std::vector<cgMovePtr> list;
  _legalRecords(asWhite, list);
  if (list.empty())
    list.push_back(std::make_shared<cgSimpleMove>(illegalCellIndex, illegalCellIndex, 0));
  return list;
}

std::vector<cgMovePtr> cgBoard::findStrictLegalMoves(bool asWhite) {
  _updateEnPassant();
  std::vector<cgMovePtr> list;
  _legalRecords(asWhite, list);
  return list;
}

bool cgBoard::_isSquareAttacked(uint8_t square, bool byWhite) const {
  const BitPosition pos = cgBoardInternals::ToBits(*this, !byWhite);
  return square < 64 && pos.Attacked(square, byWhite ? kWhite : kBlack, pos.Occupied());
}

bool cgBoard::isChecked(bool asWhite) const {
  // A board of another size has no check at all, so IsCheckmate cannot be true on it.
  if (squares->size() != 64) return false;
  const BitPosition pos = cgBoardInternals::ToBits(*this, asWhite);
  return pos.KingAttacked(asWhite ? kWhite : kBlack);
}

// Tests king safety only; it does not ask whether the piece can move that way. The mover's colour
// is read first because its square changes once the move is played.
bool cgBoard::verifyLegality(const cgMovePtr& testMove) {
  if (!testMove || testMove->to == illegalCellIndex) return false;
  if (testMove->from >= squares->size() || testMove->to >= squares->size()) return false;
  const int8_t mover = At(testMove->from);
  if (mover == 0) return false;
  const bool white = mover > 0;
  if (const cgCastlingMove* castle = testMove->AsCastling()) {
    // No castling out of check, nor across a square the enemy attacks.
    if (isChecked(white)) return false;
    // _range leaves out both ends: the start was covered by the check test above, and the landing
    // square is covered by isChecked after the move. For e1 to c1 only d1 is tested here, so an
    // attacked b1 does not matter.
    for (uint8_t s : _range(castle->from, castle->to)) {
      if (_isSquareAttacked(s, !white)) return false;
    }
  }
  bool promotion = false;
  move(testMove, promotion, true, false, false);
  // Cleared after move() so that the trace holds this test alone: the king's square if it is
  // exposed, otherwise the targets of the opponent's replies.
  _logs.clear();
  const bool exposed = isChecked(white);
  if (exposed) {
    for (size_t i = 0; i < squares->size(); ++i) {
      if (At(static_cast<int>(i)) == (white ? 6 : -6))
        _logs.push_back("\n " + std::to_string(squares->size()) + " and " + std::to_string(i));
    }
  } else {
    std::vector<cgMovePtr> replies;
    _legalRecords(!white, replies);
    for (const auto& r : replies)
      _logs.push_back("\n " + std::to_string(squares->size()) + " and " + std::to_string(r->to));
  }
  // Has to come after the trace is built, since the replies are generated with the test move still
  // on the board, and must run on both branches.
  revert();
  return !exposed;
}

bool cgBoard::VerifyIsChecked(const cgMovePtr& testMove, bool isWhite) {
  // Null answers true without playing anything, so only a non-null move needs a later revert().
  if (!testMove) return true;
  bool promotion = false;
  move(testMove, promotion, true, false, false);
  return isChecked(isWhite);
}

bool cgBoard::IsCheckmate() {
  return findStrictLegalMoves(_whiteTurnToMove).empty() && isChecked(_whiteTurnToMove);
}

bool cgBoard::IsStalemate() {
  return findStrictLegalMoves(_whiteTurnToMove).empty() && !isChecked(_whiteTurnToMove);
}

// [SECTION] Candidate moves of one pattern

std::vector<cgMovePtr> cgBoard::_removeIllegalMoves(const cgMoveSet& set) const {
  std::vector<cgMovePtr> out;
  const auto& sq = *squares;
  const int p = sq[set.from];
  const bool pawn = set.type == 1 || set.type == -1;
  // The pattern is a flat list walked with three flags. -1 starts a new ray, and -2 switches from
  // quiet squares to capture-only squares. Pawns may not capture until that switch; other kinds
  // may from the start.
  bool rayOpen = true, quietPhase = true, capturesAllowed = !pawn;
  for (size_t i = 0; i < set.moves.size(); ++i) {
    const int m = set.moves[i];
    const int v = set.positionalValues[i];
    // Kinds 3 and 6 reach each square independently, so a blocked one must not close the next.
    if (set.type == 6 || set.type == 3) rayOpen = true;
    if (m == -1) {
      rayOpen = true;
      continue;
    }
    if (m == -2) {
      quietPhase = false;
      capturesAllowed = true;
      continue;
    }
    // A closed ray matters only in the quiet part; a pawn blocked in front can still capture on
    // its capture squares.
    if (!rayOpen && quietPhase) continue;
    if (m < 0 || static_cast<size_t>(m) >= sq.size()) continue;
    const int c = sq[static_cast<size_t>(m)];
    const bool enemy = c != 0 && ((c > 0) != (p > 0));
    if (c == 0 && quietPhase) {
      out.push_back(std::make_shared<cgSimpleMove>(set.from, static_cast<uint8_t>(m), v));
      continue;
    }
    if (enemy) {
      // An enemy straight ahead blocks a pawn: with one on 44, a pawn on 52 gets neither 44 nor
      // 36.
      if (!capturesAllowed) {
        rayOpen = false;
        continue;
      }
      out.push_back(std::make_shared<cgSimpleMove>(set.from, static_cast<uint8_t>(m),
                                                   std::abs(c) == 6 ? 50 : 127));
      rayOpen = false;
      continue;
    }
    if (c == 0 && !quietPhase && capturesAllowed) {
      // Uses the stored pair without refreshing it, so _updateEnPassant must have run since the
      // last change to the history.
      if (m == _enPassantSquare)
        out.push_back(std::make_shared<cgEnPassantMove>(set.from, static_cast<uint8_t>(m), 127,
                                                        _enPassantCapturesOn));
      continue;
    }
    // Only a piece of the mover's own colour gets this far; it blocks the ray and yields no move.
    rayOpen = false;
  }
  return out;
}

std::optional<std::vector<uint8_t>> cgBoard::_getFullRayFor(const cgMoveSet& set,
                                                            uint8_t includesIndex) const {
  if (set.type != 2 && set.type != 4 && set.type != 5) return std::nullopt;
  std::vector<uint8_t> run;
  bool found = false;
  for (int8_t m : set.moves) {
    if (m < 0) {
      // The ray is returned at its closing separator rather than at the match, so squares beyond
      // includesIndex are included. The check after the loop covers a last ray with no separator
      // behind it.
      if (found) return run;
      run.clear();
      continue;
    }
    run.push_back(static_cast<uint8_t>(m));
    if (m == includesIndex) found = true;
  }
  if (found) return run;
  return std::nullopt;
}

// Walks the pattern without looking at occupancy. On a ray 8, 16, 24 a target of 24 gives 8 and
// 16. An empty result means either that the target is the first square of its ray or that it is
// not in the pattern.
std::vector<uint8_t> cgBoard::_getRayIn(const cgMoveSet& mset, uint8_t to) const {
  std::vector<uint8_t> run;
  for (int8_t m : mset.moves) {
    if (m < 0) {
      run.clear();
      continue;
    }
    if (m == to) return run;
    run.push_back(static_cast<uint8_t>(m));
  }
  return {};
}

std::vector<uint8_t> cgBoard::_getBlockAttackSquares(const cgSimpleMove& forMove) const {
  // The attacker's own square comes first, since capturing it also answers the check. Only kinds
  // 2, 4 and 5 add squares to block on; the kind test also keeps an empty square (code 0) away
  // from _findMoveSetFor, which throws for it.
  std::vector<uint8_t> out{forMove.from};
  if (forMove.from >= squares->size()) return out;
  const int code = At(forMove.from);
  const int kind = std::abs(code);
  if (kind == 2 || kind == 4 || kind == 5) {
    const auto ray = _getRayIn(_findMoveSetFor(code, forMove.from), forMove.to);
    out.insert(out.end(), ray.begin(), ray.end());
  }
  return out;
}

/*
 * Plays and takes back moves on a board of signed piece codes, positive for white and negative for
 * black, and answers whether a side may still castle. move() stores in each record what it
 * captured or promoted while it updates squares, clocks, castling flags, counters and turn, and
 * revert() reads that record to undo them. The two have to change together, and records come off
 * in the reverse of the order they were played. The castling checks rest on the counters and flags
 * this pair keeps.
 */
#include <cstdlib>

#include "rules/cg_board.h"
#include "rules/rules_log.h"

// [SECTION] Castling rights

bool cgBoard::longCastlingRights(bool white, bool debug) const {
  if (debug) {
    RulesLog(RulesLogLevel::Info, RulesLogColor::Red,
             "long white " + std::to_string(_whiteKingMoves) + " " +
                 std::to_string(_whiteLeftRookMoves) + " " + (whiteHasCastled ? "True" : "False"));
    RulesLog(RulesLogLevel::Info, RulesLogColor::Red,
             "long black " + std::to_string(_blackKingMoves) + " " +
                 std::to_string(_blackLeftRookMoves) + " " + (blackHasCastled ? "True" : "False"));
  }
  // Unmoved counters are not enough: the rook may be gone, so the corner must still hold a rook of
  // the right colour. The king's square is not compared here, unlike in LongCastlingRights.
  if (white)
    return _whiteKingMoves == 0 && _whiteLeftRookMoves == 0 && !whiteHasCastled && At(kA1) == 2;
  return _blackKingMoves == 0 && _blackLeftRookMoves == 0 && !blackHasCastled && At(kA8) == -2;
}

bool cgBoard::shortCastlingRights(bool white, bool debug) const {
  if (debug) {
    RulesLog(RulesLogLevel::Info, RulesLogColor::Red,
             "short white " + std::to_string(_whiteKingMoves) + " " +
                 std::to_string(_whiteRightRookMoves) + " " + (whiteHasCastled ? "True" : "False"));
    RulesLog(RulesLogLevel::Info, RulesLogColor::Red,
             "short black " + std::to_string(_blackKingMoves) + " " +
                 std::to_string(_blackRightRookMoves) + " " + (blackHasCastled ? "True" : "False"));
  }
  if (white)
    return _whiteKingMoves == 0 && _whiteRightRookMoves == 0 && !whiteHasCastled && At(kH1) == 2;
  return _blackKingMoves == 0 && _blackRightRookMoves == 0 && !blackHasCastled && At(kH8) == -2;
}

bool cgBoard::LongCastlingRights(bool white) const {
  if (!CheckCastlingPositions(white, true)) return false;
  if (white) return _whiteKingMoves == 0 && _whiteLeftRookMoves == 0 && !whiteHasCastled;
  return _blackKingMoves == 0 && _blackLeftRookMoves == 0 && !blackHasCastled;
}

bool cgBoard::ShortCastlingRights(bool white) const {
  if (!CheckCastlingPositions(white, false)) return false;
  if (white) return _whiteKingMoves == 0 && _whiteRightRookMoves == 0 && !whiteHasCastled;
  return _blackKingMoves == 0 && _blackRightRookMoves == 0 && !blackHasCastled;
}

// Reads the king and rook squares from the castling record instead of fixed corners, so it follows
// whatever start squares the records hold. Callers add the counter and flag tests.
bool cgBoard::CheckCastlingPositions(bool white, bool longCastling) const {
  const cgCastlingMove& record =
      white ? (longCastling ? longWhite : shortWhite) : (longCastling ? longBlack : shortBlack);
  const int king = white ? 6 : -6;
  const int rook = white ? 2 : -2;
  return At(record.from) == king && At(record.secondFrom) == rook;
}

std::shared_ptr<cgCastlingMove> cgBoard::GetCastling(bool asWhite, bool longCastling) const {
  const cgCastlingMove& record =
      asWhite ? (longCastling ? longWhite : shortWhite) : (longCastling ? longBlack : shortBlack);
  // Hands out a duplicate because move() keeps and may write to the record it is given. Rights are
  // not checked here.
  return std::static_pointer_cast<cgCastlingMove>(record.duplicate());
}

// [SECTION] Making and reverting moves

namespace {

// Which rook counter a rook leaving (or taken on) `square` belongs to, or null.
uint8_t* RookCounterFor(int code, uint8_t square, const std::vector<uint8_t>& blackStarts,
                        const std::vector<uint8_t>& whiteStarts, uint8_t& blackLeft,
                        uint8_t& blackRight, uint8_t& whiteLeft, uint8_t& whiteRight) {
  // Entry 0 of a start list is the left rook, entry 1 the right; the size checks allow a side with
  // fewer than two. If blackStarts[0] is a8, a black rook (-2) taken there matches, while a white
  // rook (2) on a8 does not.
  if (code == -2 && !blackStarts.empty() && square == blackStarts[0]) return &blackLeft;
  if (code == -2 && blackStarts.size() >= 2 && square == blackStarts[1]) return &blackRight;
  if (code == 2 && !whiteStarts.empty() && square == whiteStarts[0]) return &whiteLeft;
  if (code == 2 && whiteStarts.size() >= 2 && square == whiteStarts[1]) return &whiteRight;
  return nullptr;
}

}  // namespace

// Keeps the pointer in the history, so whatever is written into the record here is what revert()
// later reads. `isPromotion` comes back true only when a white promotion is passed to the hooks
// for a choice; `isCheckingBoard` keeps trial moves away from the promotion hooks.
void cgBoard::move(const cgMovePtr& m, bool& isPromotion, bool isCheckingBoard,
                   bool /*isMovePlayer*/, bool review) {
  moves.push_back(m);
  isPromotion = false;
  auto& sq = *squares;
  const size_t count = sq.size();
  // One clock value is stacked per record, so revert() only has to pop. From a start clock of 12,
  // a quiet move pushes 13 and a capture pushes 0.
  const uint16_t clock = _halfMoveClocks.empty() ? static_cast<uint16_t>(_initialHalfMoveClock)
                                                 : _halfMoveClocks.back();
  // A record with an off-board square still enters the history and repeats the clock, keeping both
  // stacks the same length. The turn does not flip, and revert() has the matching early exit.
  if (m->to == illegalCellIndex || m->to >= count || m->from >= count) {
    _halfMoveClocks.push_back(clock);
    return;
  }
  // Must be worked out before the squares change. Castling is excluded because the king's target
  // may hold its own rook, which is no capture.
  const bool resetsClock =
      (std::abs(sq[m->from]) == 1 || sq[m->to] != 0) && m->AsCastling() == nullptr;
  _halfMoveClocks.push_back(resetsClock ? 0 : static_cast<uint16_t>(clock + 1));

  if (const cgCastlingMove* castle = m->AsCastling()) {
    const int8_t rook = castle->secondFrom < count ? sq[castle->secondFrom] : 0;
    sq[m->to] = sq[m->from];
    sq[m->from] = 0;
    if (castle->secondTo < count) sq[castle->secondTo] = rook;
    // A king that lands on the rook's start square must not be erased.
    if (castle->secondFrom < count && std::abs(sq[castle->secondFrom]) == 2)
      sq[castle->secondFrom] = 0;
    if (_whiteTurnToMove) {
      whiteHasCastled = true;
    } else {
      blackHasCastled = true;
    }
  } else {
    m->capturedType = sq[m->to];
    sq[m->to] = sq[m->from];
    sq[m->from] = 0;
    // A rook taken on its start square takes its side's castling right with it, for good.
    if (uint8_t* counter = RookCounterFor(
            m->capturedType, m->to, *_blackRooksStart, *_whiteRooksStart, _blackLeftRookMoves,
            _blackRightRookMoves, _whiteLeftRookMoves, _whiteRightRookMoves))
      ++*counter;
  }

  if (const cgEnPassantMove* ep = m->AsEnPassant()) {
    if (ep->attackingSquare < count) {
      // The pawn taken en passant is not on the target square, so the empty code stored above is
      // replaced by the pawn's, which revert() puts back on `attackingSquare`.
      m->capturedType = sq[ep->attackingSquare];
      m->enPassant = true;
      m->attackingSquare = ep->attackingSquare;
      sq[ep->attackingSquare] = 0;
    }
  }

  const bool pawnOnTarget = sq[m->to] == 1 || sq[m->to] == -1;
  IBoardSceneHooks* hooks = _sceneHooks;
  if (m->to < _whitePromotionBelow && pawnOnTarget) {
    // Without a chosen piece, a live game asks through the hooks. A trial move leaves the pawn
    // standing, unless the record is already marked queened or this is a review; then a queen (5)
    // is the default.
    if (m->PromotedType == 0 && !isCheckingBoard && !review && hooks != nullptr) {
      const PieceColor first = hooks->FirstMoveInCurrentGame();
      RulesLog(RulesLogLevel::Info, RulesLogColor::None,
               std::string("PROMOTE WHITE\nBlackFirstMove: ") +
                   (first == PieceColor::Black ? "True" : "False"));
      isPromotion = true;
      hooks->PromotionInvoke(m, first == PieceColor::White);
    } else if (m->PromotedType != 0 || review || m->queened) {
      m->queened = true;
      sq[m->to] = static_cast<int8_t>(m->PromotedType != 0 ? m->PromotedType : 5);
    }
  } else if (m->to >= _blackPromotionAbove && pawnOnTarget) {
    if (m->PromotedType == 0 && !isCheckingBoard && hooks != nullptr) {
      RulesLog(RulesLogLevel::Info, RulesLogColor::Yellow, "PROMOTE BLACK");
      // Black's piece is placed at once, with no question asked. Storing it in the record as well
      // makes a later replay take the branch below with the same piece.
      sq[m->to] = static_cast<int8_t>(-_promotionTypeEnemy);
      IScenePiece* piece = hooks->GetPieceOn(SquareNames[m->from]);
      m->PromotedType = -_promotionTypeEnemy;
      const PieceColor first = hooks->FirstMoveInCurrentGame();
      if (piece != nullptr) {
        hooks->SetPieceType(piece, MakePiece(_promotionTypeEnemy, first == PieceColor::Black),
                            first == PieceColor::Black, first == PieceColor::White);
      }
      m->queened = true;
      hooks->PlayPromotionSound();
    } else if (m->PromotedType != 0 || review || m->queened) {
      RulesLog(RulesLogLevel::Info, RulesLogColor::Yellow, "iN");
      m->queened = true;
      sq[m->to] =
          static_cast<int8_t>(m->PromotedType != 0 ? m->PromotedType : -_promotionTypeEnemy);
    }
  }

  const int8_t moved = sq[m->to];
  if (uint8_t* counter =
          RookCounterFor(moved, m->from, *_blackRooksStart, *_whiteRooksStart, _blackLeftRookMoves,
                         _blackRightRookMoves, _whiteLeftRookMoves, _whiteRightRookMoves))
    ++*counter;
  if (moved == 6) ++_whiteKingMoves;
  if (moved == -6) ++_blackKingMoves;

  _whiteTurnToMove = !_whiteTurnToMove;
}

cgMovePtr cgBoard::revert() {
  if (moves.empty()) return nullptr;
  cgMovePtr last = moves.back();
  if (!_halfMoveClocks.empty()) _halfMoveClocks.pop_back();
  auto& sq = *squares;
  const size_t count = sq.size();
  if (last->to == illegalCellIndex || last->to >= count || last->from >= count) {
    RulesLog(RulesLogLevel::Error, RulesLogColor::None, "ILLEGAL");
    moves.pop_back();
    return last;
  }

  if (const cgCastlingMove* castle = last->AsCastling()) {
    // The rook is read first, as the king may return to the square it stands on. The king's target
    // is cleared before the rook goes back, because those two squares can also coincide.
    const int8_t rook = castle->secondTo < count ? sq[castle->secondTo] : 0;
    sq[last->from] = sq[last->to];
    if (last->to != last->from) sq[last->to] = 0;
    if (castle->secondFrom < count) sq[castle->secondFrom] = rook;
    // If the rook had castled onto the king's start square, the king is back there by now, and the
    // test for a rook keeps it from being erased.
    if (castle->secondTo < count && std::abs(sq[castle->secondTo]) == 2) sq[castle->secondTo] = 0;
    if (_whiteTurnToMove) {
      blackHasCastled = false;
    } else {
      whiteHasCastled = false;
    }
  } else {
    sq[last->from] = sq[last->to];
    if (const cgEnPassantMove* ep = last->AsEnPassant()) {
      sq[last->to] = 0;
      if (ep->attackingSquare < count) sq[ep->attackingSquare] = last->capturedType;
    } else {
      sq[last->to] = last->capturedType;
      if (uint8_t* counter = RookCounterFor(
              last->capturedType, last->to, *_blackRooksStart, *_whiteRooksStart,
              _blackLeftRookMoves, _blackRightRookMoves, _whiteLeftRookMoves, _whiteRightRookMoves))
        --*counter;
    }
  }

  // A promoted piece becomes a pawn again, its colour read from the half it left: white promotes
  // from low indices such as 9 (b7), black from high ones such as 49 (b2).
  if (last->queened) sq[last->from] = last->from <= _halfwaySquare ? 1 : -1;

  const int8_t moved = sq[last->from];
  if (uint8_t* counter = RookCounterFor(moved, last->from, *_blackRooksStart, *_whiteRooksStart,
                                        _blackLeftRookMoves, _blackRightRookMoves,
                                        _whiteLeftRookMoves, _whiteRightRookMoves))
    --*counter;
  if (moved == 6) --_whiteKingMoves;
  if (moved == -6) --_blackKingMoves;

  moves.pop_back();
  _whiteTurnToMove = !_whiteTurnToMove;
  return last;
}

cgBoard& cgBoard::revertToStart() {
  const size_t n = moves.size();
  for (size_t i = 0; i < n; ++i) revert();
  return *this;
}

void cgBoard::UndoMove(const cgSimpleMove& m, bool /*isCheckingBoard*/) {
  // Only the turn is handed back; squares, history and counters stay untouched. An off-board
  // target is ignored, since move() does not flip the turn for one.
  if (m.to != illegalCellIndex && m.to < squares->size()) _whiteTurnToMove = !_whiteTurnToMove;
}

/*
 * Reads a FEN into a new board and writes a board back as FEN. Reading checks the fields from left
 * to right and returns at the first error, so a board is built only once every field has passed,
 * and it is handed over only if the side that just moved is not in check. Writing derives the
 * castling letters, the en-passant square and the move number from the board's state and history
 * at the time of the call.
 */
#include <cctype>
#include <charconv>
#include <sstream>

#include "rules/board_internals.h"
#include "rules/cg_board.h"
#include "rules/chess_utils.h"
#include "rules/rules_log.h"

using namespace rules_internal;

namespace {

// Runs of blanks, tabs and line ends count as one separator, and an empty text gives no fields.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  std::string f;
  while (in >> f) fields.push_back(f);
  return fields;
}

// Accepts one to six digits and nothing else, so a sign is refused and stoi cannot overflow. On
// failure `out` keeps its old value.
bool ReadNumber(const std::string& text, int& out) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  out = std::stoi(text);
  return true;
}

// White codes are positive and black ones negative. 0 means "not a piece letter", which the
// placement loop uses to refuse a character.
int CodeOfLetter(char c) {
  switch (c) {
    case 'P':
      return 1;
    case 'R':
      return 2;
    case 'N':
      return 3;
    case 'B':
      return 4;
    case 'Q':
      return 5;
    case 'K':
      return 6;
    case 'p':
      return -1;
    case 'r':
      return -2;
    case 'n':
      return -3;
    case 'b':
      return -4;
    case 'q':
      return -5;
    case 'k':
      return -6;
    default:
      return 0;
  }
}

}  // namespace

// The two clock fields may be left out, which gives 0 and 1. Castling rights that do not fit the
// placement are no error: each goes to `warnings`, or to the rules log when that is null.
cgParseResult<std::unique_ptr<cgBoard>> cgBoard::FromFen(const std::string& fen,
                                                         std::vector<std::string>* warnings) {
  using Result = cgParseResult<std::unique_ptr<cgBoard>>;
  const auto fields = SplitFields(fen);
  if (fields.size() < 4)
    return Result::Fail(
        "FEN needs six fields (placement, side, castling, en passant, clocks); found " +
        std::to_string(fields.size()));
  if (fields.size() > 6)
    return Result::Fail("FEN has " + std::to_string(fields.size()) +
                        " fields; at most six are allowed");

  // Placement.
  std::vector<int8_t> codes;
  codes.reserve(64);
  std::vector<std::string> ranks;
  {
    std::string rank;
    // Empty ranks are kept here so that the checks below can refuse them. A slash after rank 1
    // makes a ninth, empty rank, so a placement with the trailing slash that GetFen writes does
    // not pass.
    for (char c : fields[0]) {
      if (c == '/') {
        ranks.push_back(rank);
        rank.clear();
      } else {
        rank += c;
      }
    }
    ranks.push_back(rank);
  }
  if (ranks.size() != 8)
    return Result::Fail("FEN placement has " + std::to_string(ranks.size()) + " ranks; 8 expected");
  for (size_t r = 0; r < 8; ++r) {
    const int rankNumber = 8 - static_cast<int>(r);
    int length = 0;
    for (char c : ranks[r]) {
      // A digit stands for that many empty squares: "p3p3" gives 1 + 3 + 1 + 3 = 8. The characters
      // '0' and '9' fall through to the unknown-letter error.
      if (c >= '1' && c <= '8') {
        length += c - '0';
        for (int i = 0; i < c - '0'; ++i) codes.push_back(0);
      } else if (CodeOfLetter(c) != 0) {
        ++length;
        codes.push_back(static_cast<int8_t>(CodeOfLetter(c)));
      } else {
        return Result::Fail(std::string("FEN placement: unknown letter '") + c + "' in rank " +
                            std::to_string(rankNumber));
      }
    }
    // Eight ranks of exactly eight squares make 64 codes, which the fixed indexes used from here
    // on rely on.
    if (length != 8)
      return Result::Fail("FEN placement: rank " + std::to_string(rankNumber) + " has " +
                          std::to_string(length) + " squares; 8 expected");
  }
  int whiteKings = 0, blackKings = 0;
  // Index 0 is a8 and index 63 is h1, so 0 to 7 is the last rank and 56 to 63 the first.
  for (size_t i = 0; i < 64; ++i) {
    if (codes[i] == 6) ++whiteKings;
    if (codes[i] == -6) ++blackKings;
    if ((codes[i] == 1 || codes[i] == -1) && (i < 8 || i >= 56))
      return Result::Fail("FEN placement: a pawn stands on " +
                          StandardSquareName(static_cast<int>(i)) + ", on the first or last rank");
  }
  if (whiteKings != 1)
    return Result::Fail(whiteKings == 0
                            ? "FEN placement: white has no king"
                            : "FEN placement: white has " + std::to_string(whiteKings) + " kings");
  if (blackKings != 1)
    return Result::Fail(blackKings == 0
                            ? "FEN placement: black has no king"
                            : "FEN placement: black has " + std::to_string(blackKings) + " kings");

  // Side to move.
  if (fields[1] != "w" && fields[1] != "b")
    return Result::Fail("FEN side to move must be 'w' or 'b', not '" + fields[1] + "'");
  const bool whiteToMove = fields[1] == "w";

  // Castling.
  bool K = false, Q = false, k = false, q = false;
  if (fields[2] != "-") {
    for (char c : fields[2]) {
      // The letters may come in any order; a flag that is already set reveals a repeated letter.
      bool* flag = c == 'K' ? &K : c == 'Q' ? &Q : c == 'k' ? &k : c == 'q' ? &q : nullptr;
      if (flag == nullptr)
        return Result::Fail(std::string("FEN castling field: unknown letter '") + c + "'");
      if (*flag) return Result::Fail(std::string("FEN castling field repeats '") + c + "'");
      *flag = true;
    }
  }
  // A right the placement cannot have (its king or rook has moved) is dropped, as other
  // programs do; the rest of the position stands.
  auto drop = [&](bool& flag, char letter, const char* why) {
    // A right that was never given, or has been dropped already, is passed over. With the king off
    // e1 and no rook on h1, 'K' is therefore reported once, with the king as the reason, because
    // the king tests run first.
    if (!flag) return;
    flag = false;
    const std::string text = std::string("FEN castling right '") + letter + "' dropped: " + why;
    if (warnings)
      warnings->push_back(text);
    else
      RulesLog(RulesLogLevel::Warning, RulesLogColor::Yellow, text);
  };
  if (codes[kE1] != 6) {
    drop(K, 'K', "the white king is not on e1");
    drop(Q, 'Q', "the white king is not on e1");
  }
  if (codes[kE8] != -6) {
    drop(k, 'k', "the black king is not on e8");
    drop(q, 'q', "the black king is not on e8");
  }
  if (codes[kH1] != 2) drop(K, 'K', "no white rook on h1");
  if (codes[kA1] != 2) drop(Q, 'Q', "no white rook on a1");
  if (codes[kH8] != -2) drop(k, 'k', "no black rook on h8");
  if (codes[kA8] != -2) drop(q, 'q', "no black rook on a8");

  // En passant.
  uint8_t epSquare = kIllegalCellIndex, epPawn = kIllegalCellIndex;
  if (fields[3] != "-") {
    // Example: after e2-e4 black is to move and the field is e3, index 44. The pawn is then
    // expected on 44 - 8 = 36 (e4), its origin 44 + 8 = 52 (e2) must be empty, and the row 44 >> 3
    // = 5 is the right one for black.
    const int sq = StandardSquareIndex(fields[3]);
    if (sq < 0) return Result::Fail("FEN en-passant field '" + fields[3] + "' is not a square");
    // The pawn that just moved two squares stands in front of the passed square, seen from the
    // side to move, and the square it came from is empty.
    const int pawnSq = whiteToMove ? sq + 8 : sq - 8;
    const int originSq = whiteToMove ? sq - 8 : sq + 8;
    const bool rowOk = whiteToMove ? (sq >> 3) == 2 : (sq >> 3) == 5;
    // The row test must come first: only on these rows are the squares eight before and eight
    // after sure to lie on the board, and the short circuit keeps the other tests from indexing
    // outside the 64 codes.
    if (!rowOk || codes[static_cast<size_t>(sq)] != 0 ||
        codes[static_cast<size_t>(pawnSq)] != (whiteToMove ? -1 : 1) ||
        codes[static_cast<size_t>(originSq)] != 0)
      return Result::Fail("FEN en-passant square " + fields[3] +
                          " is impossible: no pawn of the side that just moved passed it");
    // The square is kept even when no pawn can take there; EnPassantTarget sorts that out when the
    // position is written.
    epSquare = static_cast<uint8_t>(sq);
    epPawn = static_cast<uint8_t>(pawnSq);
  }

  // Clocks.
  int halfMoves = 0, fullMoves = 1;
  if (fields.size() >= 5 && !ReadNumber(fields[4], halfMoves))
    return Result::Fail("FEN half-move clock '" + fields[4] + "' is not a number");
  // "0" reads as a number, so the lower bound needs its own test. InitialPly subtracts 1 from this
  // value and would go negative without it.
  if (fields.size() >= 6 && (!ReadNumber(fields[5], fullMoves) || fullMoves < 1))
    return Result::Fail("FEN full-move number '" + fields[5] + "' is not a number from 1 up");

  auto board = std::make_unique<cgBoard>(std::make_shared<std::vector<int8_t>>(codes));
  board->_whiteTurnToMove = whiteToMove;
  // The question is put for the side that has just moved: if its king stood in check, the side to
  // move could capture it.
  if (board->isChecked(!whiteToMove))
    return Result::Fail("FEN position is impossible: the side not to move is in check");

  // Castling state through the board's own counters: the rooks' start squares are the corners
  // and a missing right counts as a rook that has already moved.
  auto setSide = [&](bool white, bool shortRight, bool longRight) {
    const uint8_t king = white ? kE1 : kE8;
    const uint8_t left = white ? kA1 : kA8, right = white ? kH1 : kH8;
    // The left corner (a-file) comes first and the right one (h-file) second.
    auto starts = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{left, right});
    std::vector<uint8_t> leftCross, rightCross;
    uint8_t kingLeft, rookLeft, kingRight, rookRight;
    // The destination squares have no value until these two calls fill them. Both wings are worked
    // out even when a right is missing, since only the rook counters below say whether the right
    // exists.
    board->_findCastlingSquares(king, left, leftCross, kingLeft, rookLeft);
    board->_findCastlingSquares(king, right, rightCross, kingRight, rookRight);
    auto shared = [](std::vector<uint8_t> v) {
      return std::make_shared<const std::vector<uint8_t>>(std::move(v));
    };
    if (white) {
      board->_whiteRooksStart = starts;
      board->_whiteKingStart = king;
      board->_whiteLeftCastleCrossSquares = shared(leftCross);
      board->_whiteRightCastleCrossSquares = shared(rightCross);
      board->_whiteKingLeftCastleTo = kingLeft;
      board->_whiteRookLeftCastleTo = rookLeft;
      board->_whiteKingRightCastleTo = kingRight;
      board->_whiteRookRightCastleTo = rookRight;
      // With the field "Kq", white gets 1 for the left rook and 0 for the right one, black the
      // reverse. The king counter stays 0 in either case, as the rook counters alone carry a
      // missing right.
      board->_whiteLeftRookMoves = longRight ? 0 : 1;
      board->_whiteRightRookMoves = shortRight ? 0 : 1;
      board->_whiteKingMoves = 0;
      board->whiteHasCastled = false;
    } else {
      board->_blackRooksStart = starts;
      board->_blackKingStart = king;
      board->_blackLeftCastleCrossSquares = shared(leftCross);
      board->_blackRightCastleCrossSquares = shared(rightCross);
      board->_blackKingLeftCastleTo = kingLeft;
      board->_blackRookLeftCastleTo = rookLeft;
      board->_blackKingRightCastleTo = kingRight;
      board->_blackRookRightCastleTo = rookRight;
      board->_blackLeftRookMoves = longRight ? 0 : 1;
      board->_blackRightRookMoves = shortRight ? 0 : 1;
      board->_blackKingMoves = 0;
      board->blackHasCastled = false;
    }
  };
  setSide(true, K, Q);
  setSide(false, k, q);
  // The en-passant squares are stored twice, as the start value and as the current one. Both pairs
  // must agree here because no move has been played yet.
  board->_initialEnPassantSquare = epSquare;
  board->_initialEnPassantCapturesOn = epPawn;
  board->_enPassantSquare = epSquare;
  board->_enPassantCapturesOn = epPawn;
  // HalfMoveClock returns this until a move has recorded a clock of its own, and InitialPly counts
  // from the full-move number.
  board->_initialHalfMoveClock = halfMoves;
  board->_initialFullMoveNumber = fullMoves;
  return Result::Ok(std::move(board));
}

std::string cgBoard::GetFen() const {
  return ChessUtils::BoardToFen(*squares);
}

// The letters follow the fixed order KQkq whatever order a FEN gave them in, and "-" stands for no
// rights at all.
std::string cgBoard::CastlingField() const {
  const uint8_t bits = cgBoardInternals::CastlingBits(*this);
  std::string out;
  if (bits & kWhiteShort) out += 'K';
  if (bits & kWhiteLong) out += 'Q';
  if (bits & kBlackShort) out += 'k';
  if (bits & kBlackLong) out += 'q';
  return out.empty() ? "-" : out;
}

// Gives the square only if the side to move has a legal en-passant capture. A pawn that stands
// beside the passed pawn but is pinned to its king does not count, so the result can be
// kIllegalCellIndex right after a double step. Each call generates the legal moves unless no
// square is set.
uint8_t cgBoard::EnPassantTarget() const {
  const BitPosition pos = cgBoardInternals::ToBits(*this, _whiteTurnToMove);
  if (pos.ep == kNoSquare) return kIllegalCellIndex;
  MoveList list;
  GenerateLegal(pos, list);
  for (int i = 0; i < list.size; ++i) {
    if (MoveType(list.moves[i]) == kEnPassant) return pos.ep;
  }
  return kIllegalCellIndex;
}

int cgBoard::HalfMoveClock() const {
  if (_halfMoveClocks.empty()) return _initialHalfMoveClock;
  return _halfMoveClocks.back();
}

namespace {
// Counts the moves that were really played. The placeholder for "no legal move" has a target off
// the board and must not count as a half-move, or the side and number worked out below would
// shift.
size_t RealMoves(const std::vector<cgMovePtr>& moves, size_t squareCount) {
  size_t n = 0;
  for (const auto& m : moves) {
    if (m->to < squareCount) ++n;
  }
  return n;
}
}  // namespace

// Half-moves before the start position, counted from white's first move. The starting side is not
// stored but follows from parity: after an even number of moves the side to move is the one that
// started. With black to move after 3 moves, white started; a start with black to move at number
// 12 gives (12 - 1) * 2 + 1 = 23.
int cgBoard::InitialPly() const {
  const size_t n = RealMoves(moves, squares->size());
  const bool startWhite = (n % 2 == 0) == _whiteTurnToMove;
  return (_initialFullMoveNumber - 1) * 2 + (startWhite ? 0 : 1);
}

// The number goes up after black's move: from a start ply of 23, one move gives 24, and 24 / 2 + 1
// = 13.
int cgBoard::FullMoveNumber() const {
  const int ply = InitialPly() + static_cast<int>(RealMoves(moves, squares->size()));
  return ply / 2 + 1;
}

std::string cgBoard::GetFullFen() const {
  std::string placement = GetFen();
  // GetFen ends with a slash after rank 1, which FromFen would read as a ninth rank, so it is cut
  // to let the text be read back.
  if (!placement.empty() && placement.back() == '/') placement.pop_back();
  const uint8_t ep = EnPassantTarget();
  return placement + (_whiteTurnToMove ? " w " : " b ") + CastlingField() + " " +
         (ep < 64 ? StandardSquareName(ep) : std::string("-")) + " " +
         std::to_string(HalfMoveClock()) + " " + std::to_string(FullMoveNumber());
}

// Wraps the other overload and folds its messages into one line. It passes a list of its own, so
// dropped rights are not logged here. `warning` is written even when the read fails, and is
// emptied when nothing was dropped.
cgParseResult<std::unique_ptr<cgBoard>> cgBoard::FromFen(const std::string& fen,
                                                         std::string* warning) {
  std::vector<std::string> warnings;
  auto read = FromFen(fen, &warnings);
  if (warning) {
    // "FEN castling rights dropped: 'q' (the black king is not on e8); ..."
    std::string dropped;
    for (const std::string& w : warnings) {
      // From "FEN castling right 'q' dropped: the black king is not on e8" this takes the three
      // characters 'q' with their quotes and the text after the colon. The first quote is the
      // letter's own, as none comes before it.
      const auto quote = w.find('\'');
      const auto colon = w.find(": ");
      if (quote == std::string::npos || colon == std::string::npos) continue;
      dropped += (dropped.empty() ? "" : "; ") + w.substr(quote, 3) + " (" + w.substr(colon + 2) + ")";
    }
    *warning = dropped.empty() ? "" : "FEN castling rights dropped: " + dropped;
  }
  return read;
}

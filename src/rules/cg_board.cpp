/*
 * Sets up a board and copies it: from the piece codes it derives the rule values, square names,
 * start squares, castling squares and rook counters, and it looks up the movement patterns for the
 * board's size. Both constructors end in _generateAllPossibleMoves, which reads the squares, so
 * these must be in place first. The pattern table is built once per size and shared by the boards
 * of that size, while the squares, history and counters belong to the single game. duplicate()
 * constructs a board the same way and then overwrites the derived values with those of the source,
 * since a position in mid-game no longer shows where its pieces started.
 */
#include "rules/cg_board.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>

#include "rules/cg_move_generator.h"
#include "rules/chess_utils.h"
#include "rules/rules_log.h"

// [SECTION] Construction and copies

const std::vector<int8_t> cgBoard::defaultStartPosition = {-2, -3, -4, -5, -6, -4, -3, -2,  //
                                                           -1, -1, -1, -1, -1, -1, -1, -1,  //
                                                           0,  0,  0,  0,  0,  0,  0,  0,   //
                                                           0,  0,  0,  0,  0,  0,  0,  0,   //
                                                           0,  0,  0,  0,  0,  0,  0,  0,   //
                                                           0,  0,  0,  0,  0,  0,  0,  0,   //
                                                           1,  1,  1,  1,  1,  1,  1,  1,   //
                                                           2,  3,  4,  5,  6,  4,  3,  2};

namespace {

// Builds the pattern table of one size once; boards of that size share it.
std::shared_ptr<const cgMoveSetTable> PatternsFor(uint8_t w, uint8_t h) {
  static std::mutex mutex;
  static std::map<std::pair<uint8_t, uint8_t>, std::shared_ptr<const cgMoveSetTable>> cache;
  // Held during the build as well, so two threads asking for the same new size cannot both build
  // it or see a half-filled table.
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = cache[{w, h}];
  if (slot) return slot;
  auto table = std::make_shared<cgMoveSetTable>();
  cgMoveGenerator gen(w, h);
  const int count = w * h;
  // Seven patterns per square: five kinds that serve both colours plus one pawn pattern for each
  // colour, which makes 448 entries on an 8 x 8 board.
  table->reserve(static_cast<size_t>(count) * 7);
  for (int i = 0; i < count; ++i) {
    const auto idx = static_cast<uint8_t>(i);
    // A key is the kind code followed by the square index: "512" is a queen on square 12 and
    // "-152" a black pawn on square 52. The kind is always one digit, so keys cannot collide.
    // _findMoveSetFor builds its keys the same way.
    const std::string s = std::to_string(i);
    (*table)["5" + s] = cgMoveSet(gen.EmulateQueenAt(i), idx, 5);
    (*table)["2" + s] = cgMoveSet(gen.EmulateRookAt(i), idx, 2);
    (*table)["4" + s] = cgMoveSet(gen.EmulateBishopAt(i), idx, 4);
    (*table)["3" + s] = cgMoveSet(gen.EmulateKnightAt(i), idx, 3);
    (*table)["6" + s] = cgMoveSet(gen.EmulateKingAt(i), idx, 6);
    (*table)["1" + s] = cgMoveSet(gen.EmulatePawnAt(i, true), idx, 1);
    (*table)["-1" + s] = cgMoveSet(gen.EmulatePawnAt(i, false), idx, -1);
  }
  // Stored only once the table is complete; if the build throws, the slot stays null and the next
  // call builds again.
  slot = table;
  return slot;
}

// The list becomes const, so several boards can hold the same pointer without one changing it
// under another.
std::shared_ptr<const std::vector<uint8_t>> Shared(std::vector<uint8_t> v) {
  return std::make_shared<const std::vector<uint8_t>>(std::move(v));
}

}  // namespace

cgBoard::cgBoard(std::shared_ptr<std::vector<int8_t>> positions, uint8_t width, uint8_t height,
                 bool castlingAllowed_, const cgMoveSetTable* /*allHypotheticalMoves*/)
    : castlingAllowed(castlingAllowed_) {
  if (positions) {
    squares = std::move(positions);
  } else {
    squares = std::make_shared<std::vector<int8_t>>(defaultStartPosition);
  }
  // Empty lists stand in for null, because _generateAllPossibleMoves replaces a castling list only
  // when it finds the matching rook.
  _whiteRooksStart = _blackRooksStart = Shared({});
  _whiteLeftCastleCrossSquares = _whiteRightCastleCrossSquares = Shared({});
  _blackLeftCastleCrossSquares = _blackRightCastleCrossSquares = Shared({});
  _generateAllPossibleMoves(width, height);
}

cgBoard::cgBoard(const std::vector<int8_t>& positions, bool castlingAllowed_)
    : cgBoard(std::make_shared<std::vector<int8_t>>(positions), 8, 8, castlingAllowed_) {}

std::unique_ptr<cgBoard> cgBoard::duplicate() const {
  // The constructor only reads the source's squares here, and the private copy below replaces them
  // before the new board is handed out. It also derives start squares and rook counters from the
  // current position, so setDuplicateValues has to come afterwards to restore the real ones. Scene
  // hooks and the log are not carried over.
  auto copy = std::make_unique<cgBoard>(squares, boardWidth, boardHeight, castlingAllowed);
  copy->moves.reserve(moves.size());
  // Each record is duplicated, so the two histories do not share move objects.
  for (const auto& m : moves) copy->moves.push_back(m->duplicate());
  copy->squares = std::make_shared<std::vector<int8_t>>(*squares);
  copy->setDuplicateValues(GetDuplicateValues());
  copy->_halfMoveClocks = _halfMoveClocks;
  return copy;
}

// The rook and crossing lists are passed on as shared pointers, which is cheap and sound because
// their contents are const. The half-move clocks are not among these values; duplicate() copies
// them separately.
cgBoardDuplicateValues cgBoard::GetDuplicateValues() const {
  cgBoardDuplicateValues v;
  v.enPassantSquare = _enPassantSquare;
  v.enPassantCapturesOn = _enPassantCapturesOn;
  v.whiteTurnToMove = _whiteTurnToMove;
  v.whiteLeftRookMoves = _whiteLeftRookMoves;
  v.whiteRightRookMoves = _whiteRightRookMoves;
  v.blackLeftRookMoves = _blackLeftRookMoves;
  v.blackRightRookMoves = _blackRightRookMoves;
  v.whiteKingMoves = _whiteKingMoves;
  v.blackKingMoves = _blackKingMoves;
  v.blackRooksStart = _blackRooksStart;
  v.whiteRooksStart = _whiteRooksStart;
  v.blackKingStart = _blackKingStart;
  v.whiteKingStart = _whiteKingStart;
  v.whiteLeftCastleCrossSquares = _whiteLeftCastleCrossSquares;
  v.whiteRightCastleCrossSquares = _whiteRightCastleCrossSquares;
  v.blackLeftCastleCrossSquares = _blackLeftCastleCrossSquares;
  v.blackRightCastleCrossSquares = _blackRightCastleCrossSquares;
  v.whiteKingLeftCastleTo = _whiteKingLeftCastleTo;
  v.whiteKingRightCastleTo = _whiteKingRightCastleTo;
  v.blackKingLeftCastleTo = _blackKingLeftCastleTo;
  v.blackKingRightCastleTo = _blackKingRightCastleTo;
  v.whiteRookLeftCastleTo = _whiteRookLeftCastleTo;
  v.whiteRookRightCastleTo = _whiteRookRightCastleTo;
  v.blackRookLeftCastleTo = _blackRookLeftCastleTo;
  v.blackRookRightCastleTo = _blackRookRightCastleTo;
  v.initialEnPassantSquare = _initialEnPassantSquare;
  v.initialEnPassantCapturesOn = _initialEnPassantCapturesOn;
  v.initialHalfMoveClock = _initialHalfMoveClock;
  v.initialFullMoveNumber = _initialFullMoveNumber;
  return v;
}

void cgBoard::setDuplicateValues(const cgBoardDuplicateValues& v) {
  _enPassantSquare = v.enPassantSquare;
  _enPassantCapturesOn = v.enPassantCapturesOn;
  _whiteTurnToMove = v.whiteTurnToMove;
  _whiteLeftRookMoves = v.whiteLeftRookMoves;
  _whiteRightRookMoves = v.whiteRightRookMoves;
  _blackLeftRookMoves = v.blackLeftRookMoves;
  _blackRightRookMoves = v.blackRightRookMoves;
  _whiteKingMoves = v.whiteKingMoves;
  _blackKingMoves = v.blackKingMoves;
  // A null list, as in default-constructed values, keeps the board's present one, so the list
  // pointers never become null through this call. The plain numbers are overwritten
  // unconditionally.
  if (v.blackRooksStart) _blackRooksStart = v.blackRooksStart;
  if (v.whiteRooksStart) _whiteRooksStart = v.whiteRooksStart;
  _blackKingStart = v.blackKingStart;
  _whiteKingStart = v.whiteKingStart;
  if (v.whiteLeftCastleCrossSquares) _whiteLeftCastleCrossSquares = v.whiteLeftCastleCrossSquares;
  if (v.whiteRightCastleCrossSquares)
    _whiteRightCastleCrossSquares = v.whiteRightCastleCrossSquares;
  if (v.blackLeftCastleCrossSquares) _blackLeftCastleCrossSquares = v.blackLeftCastleCrossSquares;
  if (v.blackRightCastleCrossSquares)
    _blackRightCastleCrossSquares = v.blackRightCastleCrossSquares;
  _whiteKingLeftCastleTo = v.whiteKingLeftCastleTo;
  _whiteKingRightCastleTo = v.whiteKingRightCastleTo;
  _blackKingLeftCastleTo = v.blackKingLeftCastleTo;
  _blackKingRightCastleTo = v.blackKingRightCastleTo;
  _whiteRookLeftCastleTo = v.whiteRookLeftCastleTo;
  _whiteRookRightCastleTo = v.whiteRookRightCastleTo;
  _blackRookLeftCastleTo = v.blackRookLeftCastleTo;
  _blackRookRightCastleTo = v.blackRookRightCastleTo;
  _initialEnPassantSquare = v.initialEnPassantSquare;
  _initialEnPassantCapturesOn = v.initialEnPassantCapturesOn;
  _initialHalfMoveClock = v.initialHalfMoveClock;
  _initialFullMoveNumber = v.initialFullMoveNumber;
}

uint8_t cgBoard::IndexFromCellName(const std::string& name) const {
  for (size_t i = 0; i < SquareNames.size(); ++i) {
    if (SquareNames[i] == name) return static_cast<uint8_t>(i);
  }
  return 0;
}

std::string cgBoard::boardToNeatString() const {
  std::string out;
  for (size_t i = 0; i < squares->size(); ++i) {
    const int code = (*squares)[i];
    out += ' ';
    // Takes the place of the minus sign, so that white, black and empty squares line up in
    // columns.
    if (code >= 0) out += ' ';
    out += std::to_string(code);
    out += ' ';
    if ((i + 1) % 8 == 0) out += '\n';
  }
  auto flag = [](bool b) { return b ? std::string("True") : std::string("False"); };
  out += std::to_string(_enPassantSquare);
  // The flags follow the order white short, white long, black short, black long, with no separator
  // between them.
  out += flag(shortCastlingRights(true, false)) + flag(longCastlingRights(true, false)) +
         flag(shortCastlingRights(false, false)) + flag(longCastlingRights(false, false));
  return out;
}

void cgBoard::ShowLogs() const {
  for (const auto& line : _logs) RulesLog(RulesLogLevel::Info, RulesLogColor::None, line);
}

void cgBoard::ChangePromotedBotType(int type) {
  if (type >= kRook && type <= kQueen) {
    _promotionTypeEnemy = static_cast<int8_t>(type);
  } else if (type == kPawn) {
    // A pawn on the last row must become another piece.
    RulesLog(RulesLogLevel::Warning, RulesLogColor::None,
             "Error input type, a pawn cannot promote to a pawn: please enter 2-5");
  } else {
    RulesLog(RulesLogLevel::Warning, RulesLogColor::None, "Error input type, please enter 1-5");
  }
}

void cgBoard::RegisterConsoleCommands(
    const std::function<void(const std::string&, const std::string&, std::function<void(int)>)>&
        registrar) {
  if (!registrar) return;
  registrar("ChangePromotedBotType", "enter 1-5 for changing type",
            [this](int type) { ChangePromotedBotType(type); });
}

// [SECTION] Movement patterns

void cgBoard::_generateAllPossibleMoves(uint8_t width, uint8_t height) {
  // The size is stored and the rules are created before the squares are scanned. Calling this in
  // mid-game resets the rook counters and takes the present squares as start squares, so whoever
  // needs the old values must restore them, as duplicate() does.
  boardWidth = width;
  boardHeight = height;
  _createRules(width, height);
  _allHypotheticalMoves = PatternsFor(width, height);

  // The scan runs in index order, so each list is ascending and its first entry is the left rook
  // when both share a row. The start position gives black 0 and 7, white 56 and 63. With several
  // kings of one colour the last one found counts.
  std::vector<uint8_t> blackRooks, whiteRooks;
  for (size_t i = 0; i < squares->size(); ++i) {
    const int8_t code = (*squares)[i];
    const auto idx = static_cast<uint8_t>(i);
    if (code == -2) blackRooks.push_back(idx);
    if (code == 2) whiteRooks.push_back(idx);
    if (code == -6) _blackKingStart = idx;
    if (code == 6) _whiteKingStart = idx;
  }
  whiteHasCastled = blackHasCastled = true;
  // 255 marks a rook that was not found; the blocks below set 0 for each one that was. In the same
  // way the castled flags stay true for a side without rooks.
  _whiteLeftRookMoves = _whiteRightRookMoves = _blackLeftRookMoves = _blackRightRookMoves = 255;
  _whiteRooksStart = Shared(whiteRooks);
  _blackRooksStart = Shared(blackRooks);

  // One scratch list serves all four calls: _findCastlingSquares assigns it afresh each time, and
  // Shared receives a copy.
  std::vector<uint8_t> cross;
  if (!whiteRooks.empty()) {
    _findCastlingSquares(_whiteKingStart, whiteRooks[0], cross, _whiteKingLeftCastleTo,
                         _whiteRookLeftCastleTo);
    _whiteLeftCastleCrossSquares = Shared(cross);
    _whiteLeftRookMoves = 0;
    whiteHasCastled = false;
  }
  if (whiteRooks.size() >= 2) {
    _findCastlingSquares(_whiteKingStart, whiteRooks[1], cross, _whiteKingRightCastleTo,
                         _whiteRookRightCastleTo);
    _whiteRightCastleCrossSquares = Shared(cross);
    _whiteRightRookMoves = 0;
    whiteHasCastled = false;
  }
  if (!blackRooks.empty()) {
    _findCastlingSquares(_blackKingStart, blackRooks[0], cross, _blackKingLeftCastleTo,
                         _blackRookLeftCastleTo);
    _blackLeftCastleCrossSquares = Shared(cross);
    _blackLeftRookMoves = 0;
    blackHasCastled = false;
  }
  if (blackRooks.size() >= 2) {
    _findCastlingSquares(_blackKingStart, blackRooks[1], cross, _blackKingRightCastleTo,
                         _blackRookRightCastleTo);
    _blackRightCastleCrossSquares = Shared(cross);
    _blackRightRookMoves = 0;
    blackHasCastled = false;
  }
}

void cgBoard::_createRules(uint8_t width, uint8_t height) {
  // On an 8 x 8 board the values are 8, 16, 56, 32 and 65: indices below 8 form the top row and 56
  // begins the bottom one. Everything is kept in a uint8_t, so the board may have at most 254
  // squares before illegalCellIndex wraps.
  _whitePromotionBelow = width;
  _pawnDoubleMoveDistance = static_cast<uint8_t>(2 * width);
  _blackPromotionAbove = static_cast<uint8_t>((height - 1) * width);
  _halfwaySquare = static_cast<uint8_t>((height / 2) * width);
  illegalCellIndex = static_cast<uint8_t>(height * width + 1);
  SquareNames.clear();
  static const char* kLetters = "abcdefghijklmnopqrstuvwxyz";
  // Rows run from the highest rank down, so a name's position equals its square index: 0 is "a8"
  // and 63 is "h1" on a standard board.
  for (int r = height; r >= 1; --r) {
    for (int c = 0; c < width && c < 26; ++c) {
      std::string name(1, kLetters[c]);
      name += std::to_string(r);
      SquareNames.push_back(std::move(name));
    }
  }
}

const cgMoveSet& cgBoard::_findMoveSetFor(int piece, uint8_t indexPosition) const {
  // Only pawns differ by colour, so -1 stays as it is, while a black queen, -5, uses the pattern
  // stored under 5.
  const int kind = piece >= -1 ? piece : -piece;
  return _allHypotheticalMoves->at(std::to_string(kind) + std::to_string(indexPosition));
}

std::vector<uint8_t> cgBoard::_range(uint8_t start, uint8_t end) const {
  std::vector<uint8_t> out;
  // From 4 to 0 this gives 3, 2, 1, and from 4 to 7 it gives 5, 6. Equal or neighbouring squares
  // give an empty list.
  if (start < end) {
    for (int i = start + 1; i < end; ++i) out.push_back(static_cast<uint8_t>(i));
  } else if (start > end) {
    for (int i = start - 1; i > end; --i) out.push_back(static_cast<uint8_t>(i));
  }
  return out;
}

void cgBoard::_findCastlingSquares(uint8_t kingPos, uint8_t rookPos,
                                   std::vector<uint8_t>& crossingSquares, uint8_t& kingDestination,
                                   uint8_t& rookDestination) const {
  crossingSquares = _range(kingPos, rookPos);
  // Half the distance from king to rook, rounded up. With the king on 4 and a rook on 0, three
  // squares lie between and half is 2, so the king goes to 2 and the rook to 3. With the rook on
  // 7, two squares lie between, half is again 2, and they go to 6 and 5.
  const int half = (static_cast<int>(crossingSquares.size()) + 2) / 2;
  if (kingPos < rookPos) {
    kingDestination = static_cast<uint8_t>(kingPos + half);
    rookDestination = static_cast<uint8_t>(kingDestination - 1);
  } else {
    kingDestination = static_cast<uint8_t>(kingPos - half);
    rookDestination = static_cast<uint8_t>(kingDestination + 1);
  }
}

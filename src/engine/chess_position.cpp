/*
 * Wraps the rules core's board behind the engine layer's position type, so that callers deal only
 * in FEN text, coordinate moves and plain facts. Each position owns a board of its own, which the
 * methods read and Play advances. FromFen builds a position and lets it out only after every check
 * has passed. Squares count from a8 = 0 along each rank down to h1 = 63, and the two helpers at
 * the end translate between that numbering and names.
 */
#include "engine/chess_position.h"

#include <cstdlib>

#include "rules/cg_board.h"
#include "rules/cg_notation.h"

namespace kt {

struct ChessPosition::Impl {
  std::unique_ptr<cgBoard> board;
};

ChessPosition::ChessPosition() : _impl(std::make_unique<Impl>()) {
  _impl->board = std::make_unique<cgBoard>();
}

ChessPosition::ChessPosition(const ChessPosition& other) : _impl(std::make_unique<Impl>()) {
  _impl->board = other._impl->board->duplicate();
}

ChessPosition& ChessPosition::operator=(const ChessPosition& other) {
  if (this != &other) _impl->board = other._impl->board->duplicate();
  return *this;
}

// Defined here because the unique_ptr can delete Impl only where Impl is a complete type.
ChessPosition::~ChessPosition() = default;

ChessPosition ChessPosition::Start() {
  return ChessPosition();
}

std::optional<ChessPosition> ChessPosition::FromFen(const std::string& fen, std::string& error,
                                                    std::string* warning) {
  auto read = cgBoard::FromFen(fen, warning);
  if (!read) {
    error = "bad FEN: " + read.error();
    return std::nullopt;
  }
  ChessPosition position;
  position._impl->board = std::move(*read);
  cgBoard& board = *position._impl->board;
  // Positions a legal game cannot reach make engines misbehave; refuse them here.
  int pieces[2] = {0, 0};
  // Index 0 is white and 1 is black; pawns count in both arrays, so the limit of 16 covers kings
  // and pawns too.
  int pawns[2] = {0, 0};
  for (int sq = 0; sq < 64; ++sq) {
    int code = board.At(sq);
    if (code == 0) continue;
    int side = code > 0 ? 0 : 1;
    ++pieces[side];
    if (std::abs(code) == kPawn) {
      ++pawns[side];
      if (sq < 8 || sq >= 56) {
        error = "bad FEN: a pawn stands on " + SquareName(sq);
        return std::nullopt;
      }
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (pieces[side] > 16 || pawns[side] > 8) {
      error = std::string("bad FEN: ") + (side == 0 ? "white" : "black") +
              " has more pieces than a game allows";
      return std::nullopt;
    }
  }
  // Such a position would mean the previous move left its own king open to capture.
  if (board.isChecked(!board.whiteTurnToMove())) {
    error = "bad FEN: the side not to move is in check";
    return std::nullopt;
  }
  return position;
}

bool ChessPosition::Play(const std::string& move) {
  cgBoard& board = *_impl->board;
  // The text is parsed against the current board before anything changes, so a refused move leaves
  // the position as it was.
  auto parsed = cgNotation::ParseCoordinateMove(board, move);
  if (!parsed) return false;
  board.move(*parsed);
  return true;
}

// Compares whole strings with LegalMoves, so a promotion needs its lower-case letter: e7e8q can
// match, a pawn's e7e8 cannot.
bool ChessPosition::IsLegal(const std::string& move) const {
  for (const std::string& legal : LegalMoves())
    if (legal == move) return true;
  return false;
}

std::vector<std::string> ChessPosition::LegalMoves() const {
  cgBoard& board = *_impl->board;
  std::vector<std::string> out;
  for (const cgMovePtr& m : board.findStrictLegalMoves(board.whiteTurnToMove())) {
    std::string text = SquareName(m->from) + SquareName(m->to);
    // Indices below 8 are the eighth rank and those from 56 the first. A pawn move there becomes
    // four entries, such as e7e8q, e7e8r, e7e8b and e7e8n.
    bool promotes = std::abs(board.At(m->from)) == kPawn && (m->to < 8 || m->to >= 56);
    if (promotes) {
      for (char piece : {'q', 'r', 'b', 'n'}) out.push_back(text + piece);
    } else {
      out.push_back(text);
    }
  }
  return out;
}

bool ChessPosition::InCheck() const {
  const cgBoard& board = *_impl->board;
  return board.isChecked(board.whiteTurnToMove());
}

BoardState ChessPosition::State() const {
  const cgBoard& board = *_impl->board;
  BoardState s;
  for (int sq = 0; sq < 64; ++sq) s.squares[sq] = board.At(sq);
  s.whiteToMove = board.whiteTurnToMove();
  std::string castling = board.CastlingField();
  s.whiteShort = castling.find('K') != std::string::npos;
  s.whiteLong = castling.find('Q') != std::string::npos;
  s.blackShort = castling.find('k') != std::string::npos;
  s.blackLong = castling.find('q') != std::string::npos;
  uint8_t ep = board.EnPassantTarget();
  // Any target of 64 or more stands for no square and becomes -1.
  s.enPassantSquare = ep < 64 ? ep : -1;
  s.halfmoveClock = board.HalfMoveClock();
  s.fullmove = board.FullMoveNumber();
  return s;
}

std::string ChessPosition::Fen() const {
  return _impl->board->GetFullFen();
}

int ChessPosition::Ply() const {
  const cgBoard& board = *_impl->board;
  return board.InitialPly() + static_cast<int>(board.moves.size());
}

std::string SquareName(int square) {
  // Square 52 gives file 4 and rank 7 - 6 = 1, hence "e2".
  if (square < 0 || square > 63) return "-";
  return std::string{static_cast<char>('a' + SquareFile(square)),
                     static_cast<char>('1' + SquareRank(square))};
}

int ParseSquare(const std::string& text) {
  if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
    return -1;
  // The inverse of SquareName: "e4" gives (7 - 3) * 8 + 4 = 36.
  return (7 - (text[1] - '1')) * 8 + (text[0] - 'a');
}

}  // namespace kt

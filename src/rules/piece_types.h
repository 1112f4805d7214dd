#pragma once

#include <array>
#include <cstdint>
#include <string>

// A square's signed piece code: white positive, black negative, 0 empty.
// The absolute value is the kind (1 pawn, 2 rook, 3 knight, 4 bishop, 5 queen, 6 king).
enum class PieceType : int8_t {
  WhitePawn = 1,
  WhiteRook = 2,
  WhiteKnight = 3,
  WhiteBishop = 4,
  WhiteQueen = 5,
  WhiteKing = 6,
  BlackPawn = -1,
  BlackRook = -2,
  BlackKnight = -3,
  BlackBishop = -4,
  BlackQueen = -5,
  BlackKing = -6,
};

// A side for the session and the scene; the rules core itself uses a bool (true = white).
enum class PieceColor : uint8_t { White = 0, Black = 1, None = 2 };

// Piece kinds as absolute codes (inside the rules core, where the board holds signed codes);
// where a kind crosses from one layer to another it is a PieceType, the kind given as its
// white piece when the colour does not matter.
constexpr int8_t kPawn = 1;
constexpr int8_t kRook = 2;
constexpr int8_t kKnight = 3;
constexpr int8_t kBishop = 4;
constexpr int8_t kQueen = 5;
constexpr int8_t kKing = 6;

// Squares run row by row from a8 (0) to h1 (63); row 0 is rank 8, column 0 is file a.
constexpr uint8_t kBoardSquares = 64;
// The value for "no square": the target of the placeholder move that stands for no legal move.
constexpr uint8_t kIllegalCellIndex = 65;

constexpr uint8_t kA8 = 0, kB8 = 1, kC8 = 2, kD8 = 3, kE8 = 4, kF8 = 5, kG8 = 6, kH8 = 7;
constexpr uint8_t kA1 = 56, kB1 = 57, kC1 = 58, kD1 = 59, kE1 = 60, kF1 = 61, kG1 = 62, kH1 = 63;

constexpr int8_t Code(PieceType t) {
  return static_cast<int8_t>(t);
}
constexpr int8_t KindOf(int code) {
  return static_cast<int8_t>(code < 0 ? -code : code);
}
constexpr int8_t KindOf(PieceType t) {
  return KindOf(Code(t));
}
constexpr bool IsWhite(PieceType t) {
  return Code(t) > 0;
}
// The piece of a kind (kPawn ... kKing) and a colour.
constexpr PieceType MakePiece(int kind, bool white) {
  return static_cast<PieceType>(white ? KindOf(kind) : -KindOf(kind));
}
// The six kinds, each as its white piece, in code order (pawn ... king).
inline constexpr std::array<PieceType, 6> kPieceKinds = {
    PieceType::WhitePawn,   PieceType::WhiteRook,  PieceType::WhiteKnight,
    PieceType::WhiteBishop, PieceType::WhiteQueen, PieceType::WhiteKing};
constexpr bool IsWhiteCode(int code) {
  return code > 0;
}
constexpr bool IsBlackCode(int code) {
  return code < 0;
}

// Enumerator name ("WhitePawn"), or the decimal number of a value no enumerator has.
std::string PieceTypeName(PieceType type);

// Marker base for a scene piece that a move record may reference (captured piece, castling rook).
// The rules core never looks inside; the session's piece objects derive from it.
class IScenePiece {
 public:
  virtual ~IScenePiece() = default;
};

// Marker base for a scene square a piece stands on.
class ISceneSquare {
 public:
  virtual ~ISceneSquare() = default;
};

// What a scene piece carries: its code, the scene square it stands on, whether it was promoted.
struct Piece {
  PieceType Type = PieceType::WhitePawn;
  ISceneSquare* Square = nullptr;
  bool Promoted = false;

  bool White() const { return Code(Type) > 0; }
  // An empty code counts as black.
  PieceColor Color() const { return Code(Type) <= 0 ? PieceColor::Black : PieceColor::White; }
};

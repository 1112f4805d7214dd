/*
 * Turns a signed piece code into its enumerator name; a code without one is written as its number,
 * so an empty square's 0 gives "0" instead of failing.
 */
#include "rules/piece_types.h"

std::string PieceTypeName(PieceType type) {
  const int code = Code(type);
  switch (code) {
    case 1:
      return "WhitePawn";
    case 2:
      return "WhiteRook";
    case 3:
      return "WhiteKnight";
    case 4:
      return "WhiteBishop";
    case 5:
      return "WhiteQueen";
    case 6:
      return "WhiteKing";
    case -1:
      return "BlackPawn";
    case -2:
      return "BlackRook";
    case -3:
      return "BlackKnight";
    case -4:
      return "BlackBishop";
    case -5:
      return "BlackQueen";
    case -6:
      return "BlackKing";
    default:
      return std::to_string(code);
  }
}

// The words a move, a result or a position is spoken with ("Knight takes e5, check").
#pragma once

#include <string>

#include "rules/cg_board.h"

// The move as spoken, said before it is played on `board` (the board is left unchanged).
// Captures say "takes", castling "castles kingside/queenside", promotion "promotes to queen",
// en passant "en passant"; a check or mate it gives is added (", check", ", checkmate").
std::string SpokenMove(cgBoard& board, const cgSimpleMove& move);

// "White wins by checkmate", "Draw by stalemate", "Black wins by resignation".
std::string SpokenResult(const std::string& result, const std::string& reason);

// Where the pieces of one kind stand: "White knights: b1, g1" / "Black queen: none".
std::string SpokenPieces(const cgBoard& board, PieceType pieces);

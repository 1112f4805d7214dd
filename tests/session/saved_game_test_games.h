#pragma once

// Games for the saved-game tests, played on a rules board the way the session records them:
// castlings carry the rook's squares, promotions their piece, every record its mover and the
// position after it.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/cg_board.h"
#include "rules/cg_simple_move.h"

namespace saved_game_test {

inline uint8_t SquareOf(const std::string& name) {
  return static_cast<uint8_t>((name[0] - 'a') + 8 * ('8' - name[1]));
}

// Plays coordinate moves ("e2e4", "b7a8n" for a promotion to a knight) from the start position.
inline std::unique_ptr<cgBoard> Play(const std::vector<std::string>& moves,
                                     bool blackFirst = false) {
  auto board = std::make_unique<cgBoard>();
  board->setWhiteTurnToMove(!blackFirst);
  for (const std::string& text : moves) {
    uint8_t from = SquareOf(text.substr(0, 2));
    uint8_t to = SquareOf(text.substr(2, 2));
    cgMovePtr record;
    for (const cgMovePtr& m : board->findStrictLegalMoves(board->whiteTurnToMove())) {
      if (m->from == from && m->to == to) record = m;
    }
    if (!record) throw std::invalid_argument("not legal here: " + text);
    int mover = board->At(from);
    if (const cgCastlingMove* castling = record->AsCastling()) {
      record->CastlingFrom = castling->secondFrom;
      record->CastlingTo = castling->secondTo;
    }
    if (text.size() == 5) {
      int kind = std::string("?prnbqk").find(text[4]);
      record->PromotedType = mover > 0 ? kind : -kind;
      record->queened = true;
    }
    record->MovingPieceType = mover;
    board->move(record);
    record->numberMove = static_cast<int32_t>(board->moves.size());
    record->fen = board->GetFen();
    record->castling = std::string(board->ShortCastlingRights(true) ? "K" : "") +
                       (board->LongCastlingRights(true) ? "Q" : "") +
                       (board->ShortCastlingRights(false) ? "k" : "") +
                       (board->LongCastlingRights(false) ? "q" : "");
  }
  return board;
}

// The position a list of records gives when replayed on a fresh board.
inline std::unique_ptr<cgBoard> Replay(const std::vector<cgMovePtr>& records, bool blackFirst) {
  auto board = std::make_unique<cgBoard>();
  board->setWhiteTurnToMove(!blackFirst);
  for (const cgMovePtr& m : records) board->move(m);
  return board;
}

// e.p. capture e5xd6 removes the pawn on d5.
inline const std::vector<std::string> kEnPassant = {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"};
// White captures its way to a8 and takes a knight.
inline const std::vector<std::string> kKnightPromotion = {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6",
                                                          "c8b7", "a6b7", "b8c6", "b7a8n"};
// White castles short, black long (rook from a8, square 0).
inline const std::vector<std::string> kShortAndLong = {
    "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "d7d6", "e1g1", "c8g4", "d2d3", "d8d7", "b1c3", "e8c8"};
// White castles long, black short.
inline const std::vector<std::string> kLongAndShort = {"d2d4", "d7d5", "b1c3", "g8f6", "c1f4",
                                                       "e7e6", "d1d2", "f8e7", "e1c1", "e8g8"};
// Black moves first and promotes a pawn to a queen on a1, capturing the rook.
inline const std::vector<std::string> kBlackFirst = {"b7b5", "a2a4", "b5a4", "h2h3", "a4a3",
                                                     "h3h4", "a3b2", "h4h5", "b2a1q"};

}  // namespace saved_game_test

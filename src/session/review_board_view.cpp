/*
 * Steps back and forth through a played game, keeping the abstract board and the scene in step.
 * UndoMove takes the last move back and puts it on the `moves` stack; NextMove pops the stack and
 * plays it again. Both finish by refreshing the button states.
 */
#include "session/review_board_view.h"

#include <spdlog/spdlog.h>

#include "session/cg_chess_board_script.h"

namespace {
// The record with its squares exchanged, so that `from` is where the piece stands now.
void Reverse(cgSimpleMove& record) {
  std::swap(record.from, record.to);
  // Castling also moves a second piece, whose squares must be exchanged as well.
  if (auto* castling = const_cast<cgCastlingMove*>(record.AsCastling()))
    std::swap(castling->secondFrom, castling->secondTo);
}
}  // namespace

ReviewBoardView::ReviewBoardView(platform::SceneObject& object, cgChessBoardScript& board)
    : _object(object), _board(&board) {
  _object.SetActive(false);
}

void ReviewBoardView::Fire(ActiveObjectCallback callback) {
  _object.SetActive(true);
  _shown = true;
  StateButton();
  if (callback) callback(_object);
}

void ReviewBoardView::Close() {
  _object.SetActive(false);
  _shown = false;
}

void ReviewBoardView::StateButton() {
  _previousEnabled = _board->MovesMade() > 0;
  _nextEnabled = !moves.empty();
}

void ReviewBoardView::UndoMove() {
  cgBoard& board = _board->AbstractBoard();
  if (_board->MovesMade() <= 0 || board.moves.empty()) {
    StateButton();
    return;
  }
  const cgMovePtr item = board.moves[static_cast<std::size_t>(_board->MovesMade() - 1)];
  if (!item->IsCastling()) {
    // The copy keeps the forward squares for the replay, while the record from revert() is
    // reversed below to move the piece back.
    cgMovePtr copy = item->duplicate();
    // The replay needs what the first play found out (en passant, the promotion piece).
    copy->enPassant = item->enPassant;
    copy->attackingSquare = item->attackingSquare;
    copy->PromotedType = item->PromotedType;
    copy->queened = item->queened;
    moves.push_back(copy);
  }
  cgMovePtr record = board.revert();
  if (record) {
    if (!record->IsCastling()) {
      Reverse(*record);
      _board->UndoMove(record, false, true);
    } else {
      Reverse(*record);
      // A castling move is stacked in its reversed form, not as a forward copy; NextMove turns it
      // round again.
      moves.push_back(record);
      _board->UndoMove(record, false, true);
      spdlog::debug("castl {}", "True");
    }
  }
  StateButton();
}

void ReviewBoardView::NextMove() {
  if (moves.empty()) {
    StateButton();
    return;
  }
  // The move undone last is replayed first: after undoing moves 5 and 4, this yields 4, then 5.
  cgMovePtr record = moves.back();
  moves.pop_back();
  const bool castling = record->IsCastling();
  if (castling) {
    spdlog::debug("is castling {}", "True");
    Reverse(*record);
  }
  _board->RevertStartColorSquares(false);
  _board->MakeMove(record, true, false, castling, true);
  StateButton();
}

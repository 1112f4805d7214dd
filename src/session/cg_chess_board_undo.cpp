// Take-back and review of the session controller, and the opening of the promotion popup.
#include <spdlog/spdlog.h>

#include "session/cg_chess_board_script.h"
#include "session/promotion_view.h"

// Takes one move back, first on the rules board and then in the scene. The record reads in the
// direction of the take-back: the piece now stands on move->from and returns to move->to. With
// review set, the engine is not started and the game is not saved.
void cgChessBoardScript::UndoMove(const cgMovePtr& move, bool /*isCheckingBoard*/, bool review) {
  ResetThreadMove();
  _effects.thinking.Stop();
  _movesMade -= 1;
  _abstractBoard->UndoMove(*move, false);
  // A placeholder record ("no legal move") moved nothing on the board or the scene.
  if (move->from >= kBoardSquares || move->to >= kBoardSquares) return;
  const std::string& toName = _abstractBoard->SquareNames[move->to];
  if (auto* killed = dynamic_cast<cgChessPieceScript*>(move->KilledPiece)) {
    // A piece already in the live list is not entered a second time.
    if (std::find(_livePieces.begin(), _livePieces.end(), killed) == _livePieces.end())
      _livePieces.push_back(killed);
    std::erase(_deadPieces, killed);
    killed->dead = false;
    // An ordinary victim stood where its capturer landed, which is move->from here. In en passant
    // the taken pawn stood elsewhere, so attackingSquare gives its place.
    const uint8_t home =
        move->IsEnPassant() || move->enPassant ? move->attackingSquare : move->from;
    killed->moveToSquare(_getSquareOnName(_abstractBoard->SquareNames[home]), true);
    // Once the piece is back the record lets go of it, so using the same record again revives
    // nothing.
    move->KilledPiece = nullptr;
  }
  move->CastlingPiece = nullptr;
  cgChessPieceScript* moved = _getPieceOn(_abstractBoard->SquareNames[move->from]);
  if (const cgCastlingMove* castlingRecord = move->AsCastling()) {
    if (cgChessPieceScript* rook =
            _getPieceOn(_abstractBoard->SquareNames[castlingRecord->secondFrom]))
      rook->moveToSquare(_getSquareOnName(_abstractBoard->SquareNames[castlingRecord->secondTo]),
                         true);
  }
  if (moved) {
    moved->moveToSquare(_getSquareOnName(toName), true);
    _chessPiece = moved;
  }
  // This reads the turn before the flip below, so it passes the side about to be on move: if white
  // was to move, black is passed.
  SetPieceColor_(_whiteTurnToMove ? PieceColor::Black : PieceColor::White);
  _engineMoveTimers = platform::CompositeDisposable();
  _whiteTurnToMove = !_whiteTurnToMove;
  _abstractBoard->setWhiteTurnToMove(_whiteTurnToMove);
  if (move->queened && moved) {
    const GameDimension dimension = _services.ui->CurrentDimension();
    // The code becomes 1 or -1, with the sign of the present one. Since promoted is false, SetType
    // takes that code as given.
    moved->SetType(moved->Code() <= 0 ? -1 : 1, false, true, dimension);
    moved->PieceData.Promoted = false;
  }
  PlaySound(_whiteTurnToMove ? SoundType::MoveSelf : SoundType::MoveOpponent);
  if (_movesMade == 0 && FirstMoveInCurrentGame() == PieceColor::Black && !review) TryMoveEngine();
  // The marks show the move that led to the position now on the board, as after a move.
  if (_highlightLastMove) MarkLastMove();
  if (!review) SaveAfterMove();
}

// The revert comes before the checks, so it also runs when highlighting is off or no move is left
// to mark.
void cgChessBoardScript::MarkLastMove() {
  RevertStartColorSquares(false);
  if (!_highlightLastMove || _abstractBoard->moves.empty()) return;
  const cgSimpleMove& last = *_abstractBoard->moves.back();
  if (last.from >= kBoardSquares || last.to >= kBoardSquares) return;
  cgSquareScript* to = _getSquareOnName(_abstractBoard->SquareNames[last.to]);
  cgSquareScript* from = _getSquareOnName(_abstractBoard->SquareNames[last.from]);
  if (to) to->highlightTemporarily(to->recentMoveColor);
  // Both squares use the target square's colour, which is why the origin is marked only when the
  // target was found.
  if (from && to) from->highlightTemporarily(to->recentMoveColor);
}

void cgChessBoardScript::ReviewGame() {
  _services.ui->ShowScreen(SessionScreen::ReviewBoard);
  _services.menu->SetStateBackground(false);
  Pause();
}

void cgChessBoardScript::PromotionInvoke(const cgMovePtr& move, bool white) {
  if (_services.promotion) {
    _services.promotion->Open(*this, move, white);
  } else {
    _services.ui->ShowPopup(SessionPopup::Promotion);
  }
}

// Board input of the session controller: presses, drags and releases on the scene pieces and
// squares, the square highlights and the rows of captured pieces.
#include <algorithm>
#include <limits>

#include "session/cg_chess_board_script.h"

namespace {
constexpr float kRayReach = 100.0f;
}

// Without an input service the count is zero, so the callers' "at most one touch" tests pass.
int cgChessBoardScript::TouchCount() const {
  return _services.input ? _services.input->TouchCount() : 0;
}

// Says only whether input is taken at all. The turn and the piece's colour are not looked at here,
// so PieceUpDrag and PressMovesSelectedPiece add those tests.
bool cgChessBoardScript::InputOpen() const {
  return !_isUiActive && !_startGameOver && !_isGameOver && TouchCount() <= 1 &&
         !MenuFlags().IsPreCustomization;
}

void cgChessBoardScript::SetCallBacks() {
  for (cgChessPieceScript* piece : _livePieces) {
    piece->SetCallbacks(
        this,
        [this](cgChessPieceScript* p) {
          // A press that already played a move must not go on to select the piece again, since the
          // move has cleared the selection.
          if (PressMovesSelectedPiece(p)) return;
          PieceUpDrag(p);
          PieceUp(p);
        },
        [this](cgChessPieceScript* p) {
          // PieceDown comes first because it may play the drop and clear _downPiece; the two steps
          // after it then find nothing held and do not play a second move. If the drop is refused,
          // _downPiece stays set and they treat the release as a tap.
          PieceDown(p);
          DetectedSelectFigures(p);
          PieceSelect(p);
        });
  }
}

void cgChessBoardScript::RemoveCallBacks() {
  for (cgChessPieceScript* piece : _livePieces) piece->RemoveCallbacks(this);
}

void cgChessBoardScript::PieceUpDrag(cgChessPieceScript* piece) {
  if (!InputOpen() || !playerCanMove() || piece->Color() != _pieceColor) return;
  // The marks of the piece held before go first, or both sets of targets would be shown together.
  RevertStartColorSquares(false);
  FindAndHintMoves(piece);
  _downPiece = piece;
  // VisualMoveFigures measures the drag distance from this point.
  if (const platform::Pointer* p = _services.input ? _services.input->GetPointer(0) : nullptr)
    _touchPosition = p->position;
  _rotation = true;
}

// Seen from the player's side, a standing piece covers part of the square behind it, and a
// lifted one more. A press on the selected piece over a square it may move to means that square.
bool cgChessBoardScript::PressMovesSelectedPiece(cgChessPieceScript* piece) {
  if (!_downPiece || piece != _downPiece || !InputOpen() || !playerCanMove() || !_services.camera ||
      !_services.input)
    return false;
  const platform::Pointer* pointer = _services.input->GetPointer(0);
  if (!pointer) return false;
  // Only the square layer is tested, so the ray passes through the pressed piece's own collider to
  // the board behind it.
  const auto hit = platform::Raycast(_scene, _services.camera->ScreenPointToRay(pointer->position),
                                     kRayReach, 1u << kSquareLayer);
  if (!hit || !hit->object) return false;
  cgSquareScript* square = hit->object->GetComponent<cgSquareScript>();
  // Over its own square the press is an ordinary one, and the caller goes on to pick the piece up.
  if (!square || square == piece->Square()) return false;
  const std::vector<cgSquareScript*> targets = LegalTargetsOf(piece);
  if (std::find(targets.begin(), targets.end(), square) == targets.end()) return false;
  TryMoveToSquare(square);
  return true;
}

// Any piece is noted here, an opponent's too; VisualMoveFigures checks the colour before it drags
// anything.
void cgChessBoardScript::PieceUp(cgChessPieceScript* piece) {
  if (!InputOpen()) return;
  _trySelectPiece = piece;
  _services.ui->CloseZoom();
}

void cgChessBoardScript::VisualMoveFigures() {
  // Both pointers are needed for a drag. A refused drop clears only _trySelectPiece in MovePiece,
  // so the piece stays selected but no longer follows the pointer.
  if (!_downPiece || !_trySelectPiece || _trySelectPiece->Color() != _pieceColor || !_dragAndDrop)
    return;
  if (!_services.input || _services.input->TouchCount() == 0) return;
  const platform::Pointer* first = _services.input->GetPointer(0);
  if (!first) return;
  // Until the pointer has gone this far from the press point the piece stays put, so a slightly
  // unsteady tap does not shift it.
  if (glm::distance(first->position, _touchPosition) < static_cast<float>(_minimumDragDistance))
    return;
  // A second finger ends the drag: the piece returns to its square and the selection is dropped.
  if (_services.input->TouchCount() > 1) {
    _downPiece->moveToSquare(_downPiece->Square(), true);
    Unselect();
    return;
  }
  // Moves the reference point out of reach, so the distance test above passes for the rest of this
  // hold even if the pointer comes back to where it started. The next accepted press stores a real
  // position again.
  _touchPosition.x = std::numeric_limits<float>::max();
  if (!_services.camera) return;
  const platform::Ray ray = _services.camera->ScreenPointToRay(first->position);
  // The held piece is under the pointer; only the board below it is looked for.
  auto hit = platform::Raycast(_scene, ray, kRayReach, 1u << kSquareLayer);
  if (!hit) return;
  // Square centres run from -3.5 to 3.5 in the holder's space and squares are one unit wide, so
  // the board's edges lie at -4 and 4.
  const platform::Vec3 low = _chessSquareHolder->TransformPoint({-4.0f, 0.0f, -4.0f});
  const platform::Vec3 high = _chessSquareHolder->TransformPoint({4.0f, 0.0f, 4.0f});
  // The holder's transform may swap which corner has the smaller coordinate, so the limits are
  // sorted before the comparison.
  const float minX = std::min(low.x, high.x), maxX = std::max(low.x, high.x);
  const float minZ = std::min(low.z, high.z), maxZ = std::max(low.z, high.z);
  if (hit->point.x < minX || hit->point.x > maxX || hit->point.z < minZ || hit->point.z > maxZ)
    return;
  // Only x and z follow the pointer; the piece keeps its height.
  platform::Vec3 position = _downPiece->Owner().Position();
  position.x = hit->point.x;
  position.z = hit->point.z;
  _downPiece->Owner().SetPosition(position);
}

void cgChessBoardScript::PieceDown(cgChessPieceScript* piece) {
  if (!_isUiActive && !_startGameOver && !_isGameOver) {
    if (_downPiece && TouchCount() <= 1) {
      // The target is the square nearest to where the held piece now stands. After a tap without a
      // drag that is its own square, which is no legal move, so MovePiece puts the piece back and
      // leaves _downPiece set.
      MovePiece(piece, _findSquareAt(_downPiece->Owner().Position()));
    } else {
      piece->moveToSquare(piece->Square(), true);
      _downPiece = nullptr;
      _trySelectPiece = nullptr;
    }
  }
  _rotation = false;
}

void cgChessBoardScript::DetectedSelectFigures(cgChessPieceScript* /*piece*/) {
  if (_startGameOver || _isGameOver || !_services.camera || !_services.input) return;
  const platform::Pointer* pointer = _services.input->GetPointer(0);
  // Once the finger is up there may be no pointer left, so the mouse position is used instead.
  const platform::Vec2 at = pointer ? pointer->position : _services.input->MousePosition();
  // No layer mask here: a piece in front of a square wins, and it is only noted for PieceSelect,
  // while a bare square is tried as the target of the held piece.
  auto hit = platform::Raycast(_scene, _services.camera->ScreenPointToRay(at), kRayReach);
  if (!hit || !hit->object) return;
  if (auto* hitPiece = hit->object->GetComponent<cgChessPieceScript>()) {
    _selectedPiece = hitPiece;
  } else if (auto* square = hit->object->GetComponent<cgSquareScript>()) {
    if (_downPiece) MovePiece(_downPiece, square);
  }
}

void cgChessBoardScript::PieceSelect(cgChessPieceScript* piece) {
  if (_isUiActive) return;
  const bool oneTouch = TouchCount() <= 1;
  if (_downPiece == piece && oneTouch && !_dragAndDrop) {
    Unselect();
    return;
  }
  // Releasing on another piece while one is held means a capture, or a king put on its rook. For
  // other pieces of the same colour IsUnselect returns true and no move is tried.
  if (_downPiece && _downPiece != piece && oneTouch && !IsUnselect(piece)) {
    TryMoveToSquare(piece->Square());
    return;
  }
  if (_selectedPiece && _highlightLegalMoves && playerCanMove() && piece->Color() == _pieceColor &&
      _trySelectPiece == _selectedPiece && oneTouch) {
    RevertStartColorSquares(false);
    FindAndHintMoves(piece);
    _downPiece = piece;
    piece->Select();
    _trySelectPiece = nullptr;
  }
}

// True when the piece is of the held piece's colour and so cannot be its target. A rook touched
// while the king is held is the exception, so that the pair can reach the legality check as a
// castling attempt.
bool cgChessBoardScript::IsUnselect(cgChessPieceScript* piece) const {
  if (!_downPiece || piece->Color() != _downPiece->Color()) return false;
  if (KindOf(_downPiece->Code()) == kKing && KindOf(piece->Code()) == kRook) return false;
  return true;
}

// Turn and legality are left to MovePiece; this adds only the state and touch checks.
void cgChessBoardScript::TryMoveToSquare(cgSquareScript* closestSquare) {
  if (_downPiece && !_isGameOver && TouchCount() <= 1 && !MenuFlags().IsPaused)
    MovePiece(_downPiece, closestSquare);
}

void cgChessBoardScript::Unselect() {
  if (_downPiece) _downPiece->Unselect();
  _downPiece = nullptr;
  _trySelectPiece = nullptr;
  _selectedPiece = nullptr;
  // While the player can move, all squares are reset. Otherwise squares in their last-move colour
  // keep it, which is why PlayPlayerMove calls this after the turn has changed.
  RevertStartColorSquares(!playerCanMove());
}

// There is no distance limit, so a piece dropped anywhere gets some square, and null means the
// board has no squares. On a tie the earlier square is kept.
cgSquareScript* cgChessBoardScript::_findSquareAt(const platform::Vec3& position) const {
  if (_squares.empty()) return nullptr;
  cgSquareScript* best = _squares.front();
  float bestDistance = glm::distance(best->Owner().Position(), position);
  for (cgSquareScript* square : _squares) {
    const float d = glm::distance(square->Owner().Position(), position);
    if (d < bestDistance) {
      best = square;
      bestDistance = d;
    }
  }
  return best;
}

// The piece's own square is tinted whenever the abstract white side is to move, even with hints
// off; the setting governs only the targets.
void cgChessBoardScript::FindAndHintMoves(cgChessPieceScript* piece) {
  cgSquareScript* own = piece->Square();
  if (own && _abstractBoard->whiteTurnToMove()) own->changeColor(own->legalMoveToColor);
  if (!own || !_hintMoves) return;
  for (cgSquareScript* target : LegalTargetsOf(piece)) target->changeColor(own->legalMoveToColor);
}

// Filters the legal moves of the side to move by their start square, so a piece of the other side,
// or one without a square, gives an empty list.
std::vector<cgSquareScript*> cgChessBoardScript::LegalTargetsOf(
    const cgChessPieceScript* piece) const {
  std::vector<cgSquareScript*> targets;
  const cgSquareScript* own = piece->Square();
  if (!own) return targets;
  for (const cgMovePtr& m :
       _abstractBoard->findStrictLegalMoves(_abstractBoard->whiteTurnToMove())) {
    if (_abstractBoard->SquareNames[m->from] != own->uniqueName) continue;
    if (cgSquareScript* target = _getSquareOnName(_abstractBoard->SquareNames[m->to]))
      targets.push_back(target);
  }
  return targets;
}

void cgChessBoardScript::ShowLegalMoves(bool on) {
  _hintMoves = on;
  if (!on) {
    // Only squares in the hint colour are reset, so a last-move mark survives. The first square's
    // colour stands for that of all squares.
    if (!_squares.empty() && _squares.front())
      RevertStartColorSquares(_squares.front()->legalMoveToColor);
  } else if (_downPiece) {
    FindAndHintMoves(_downPiece);
  }
}

void cgChessBoardScript::ShowLastMove(bool on) {
  _highlightLastMove = on;
  if (_squares.empty() || !_squares.front()) return;
  const platform::Vec4 tint = _squares.front()->recentMoveColor;
  if (!on) {
    RevertStartColorSquares(tint);
    return;
  }
  const std::vector<cgMovePtr>& moves = _abstractBoard->moves;
  // A new game has no move to mark yet.
  if (moves.empty() || !moves.back()) return;
  for (int square : {static_cast<int>(moves.back()->from), static_cast<int>(moves.back()->to)}) {
    const std::string& name = _abstractBoard->SquareNames[static_cast<std::size_t>(square)];
    if (cgSquareScript* s = _getSquareOnName(name)) s->changeColor(tint);
  }
}

void cgChessBoardScript::RevertStartColorSquares(bool onlyLastMove) {
  for (cgSquareScript* square : _squares) {
    if (onlyLastMove && square->CurrentColor() == square->recentMoveColor) continue;
    square->changeColor(square->startColor);
  }
}

// The match is exact, so squares showing some other tint are left alone.
void cgChessBoardScript::RevertStartColorSquares(const platform::Vec4& color) {
  for (cgSquareScript* square : _squares)
    if (square->CurrentColor() == color) square->changeColor(square->startColor);
}

void cgChessBoardScript::_setDeadPiece(cgChessPieceScript* cp, bool effect) {
  cp->dead = true;
  cp->PieceData.Square = nullptr;
  // Flags are set even for a piece already in the captured list, but it is not added or laid out
  // twice.
  if (std::find(_deadPieces.begin(), _deadPieces.end(), cp) != _deadPieces.end()) return;
  // A piece is in one of the two lists, not both: _getPieceOn searches the live one, the captured
  // rows are built from the other.
  std::erase(_livePieces, cp);
  _deadPieces.push_back(cp);
  const bool white = cp->Code() > 0;
  std::vector<cgChessPieceScript*> sameColor;
  for (cgChessPieceScript* p : _deadPieces)
    if ((p->Code() > 0) == white) sameColor.push_back(p);
  SortDeadPiece(sameColor, cp, white, effect);
}

void cgChessBoardScript::SortDeadPiece(std::vector<cgChessPieceScript*> deadPieces,
                                       cgChessPieceScript* deadPiece, bool white, bool effect) {
  // Works on a copy, so _deadPieces keeps the order of capture. The stable sort keeps that order
  // among equal pieces too.
  std::stable_sort(deadPieces.begin(), deadPieces.end(), cgChessPieceScript::Compare);
  platform::Tweens* tweens = &_loop.GetTweens();
  const float s = FirstMoveInCurrentGame() == PieceColor::Black ? -1.0f : 1.0f;
  const platform::Vec3 base = white ? _whiteDeadPiecesLocation : _blackDeadPiecesLocation;
  for (std::size_t i = 0; i < deadPieces.size(); ++i) {
    cgChessPieceScript* piece = deadPieces[i];
    platform::SceneObject& object = piece->Owner();
    if (tweens) tweens->KillTarget(&object, true);
    const int row = NumberRow(static_cast<int>(i));
    // Six pieces to a row, each further row one unit outwards. Index 5 gives row 0 and z offset
    // -5, index 6 gives row 1 and 6 - 6 = 0, index 12 gives row 2 and 12 - 12 = 0; s turns the
    // direction round.
    const platform::Vec3 target{
        white ? base.x - static_cast<float>(row) : base.x + static_cast<float>(row), base.y,
        base.z + s * static_cast<float>(6 * row - static_cast<int>(i))};
    if (!effect || !tweens) {
      object.SetPosition(target);
      continue;
    }
    if (piece == deadPiece) {
      platform::Vec3 up = object.Position();
      up.y += 0.5f;
      platform::SceneObject* self = &object;
      // The newly captured piece rises, crosses at that height and then sinks into place, 0.85
      // seconds in all. The callbacks run after this loop has ended, so they hold copies of the
      // pointers and the target.
      tweens->Move(object, up, 0.2f).OnComplete([tweens, self, target] {
        platform::Vec3 across = self->Position();
        across.x = target.x;
        across.z = target.z;
        tweens->Move(*self, across, 0.4f).OnComplete([tweens, self, target] {
          tweens->Move(*self, target, 0.25f);
        });
      });
    } else {
      tweens->Move(object, target, 0.2f);
    }
  }
}

// Takes a zero-based index: 0 to 5, 6 to 11, then the rest. A side can lose 15 pieces at most, so
// the last row holds up to four.
int cgChessBoardScript::NumberRow(int countDead) {
  if (countDead <= 5) return 0;
  if (countDead <= 11) return 1;
  return 2;
}

cgChessPieceScript* cgChessBoardScript::_getPieceOn(const std::string& name) const {
  for (cgChessPieceScript* piece : _livePieces)
    if (const cgSquareScript* square = piece->Square())
      if (square->uniqueName == name) return piece;
  return nullptr;
}

cgSquareScript* cgChessBoardScript::_getSquareOnName(const std::string& name) const {
  for (cgSquareScript* square : _squares)
    if (square->uniqueName == name) return square;
  return nullptr;
}

void cgChessBoardScript::Update() {
  // Walks a copy, because _setDeadPiece erases from _livePieces. It catches pieces flagged dead
  // without having been moved to the captured list.
  for (cgChessPieceScript* piece : std::vector<cgChessPieceScript*>(_livePieces))
    if (piece->dead &&
        std::find(_deadPieces.begin(), _deadPieces.end(), piece) == _deadPieces.end())
      _setDeadPiece(piece, true);
  for (auto it = _deadPieces.rbegin(); it != _deadPieces.rend(); ++it) std::erase(_livePieces, *it);
  VisualMoveFigures();
}

// [SECTION] Commands

Result<Done> cgChessBoardScript::PlayerMove(uint8_t from, uint8_t to) {
  if (_isGameOver || _startGameOver) return Result<Done>::Fail("the game is over");
  cgChessPieceScript* piece =
      from < kBoardSquares ? _getPieceOn(_abstractBoard->SquareNames[from]) : nullptr;
  if (!piece) return Result<Done>::Fail("no piece");
  const char* refused = "not accepted (not a legal move for the player now)";
  if (_isUiActive || _paused || MenuFlags().IsPreCustomization || MenuFlags().IsPaused ||
      !playerCanMove() || piece->Color() != _pieceColor || to >= kBoardSquares)
    return Result<Done>::Fail(refused);
  cgMovePtr found = LegalPlayerMove(from, to);
  if (!found) return Result<Done>::Fail(refused);
  // Another piece still held goes back first. The moving piece is left alone, as MakeMove will
  // place it.
  if (_downPiece && _downPiece != piece) _downPiece->moveToSquare(_downPiece->Square(), true);
  PlayPlayerMove(found);
  return Result<Done>::Ok({});
}

cgMovePtr cgChessBoardScript::LegalPlayerMove(uint8_t from, uint8_t to) {
  cgMovePtr found;
  // If several candidates share both squares, the last one is taken. Null means no such move, or
  // one that verifyLegality turned down.
  for (const cgMovePtr& candidate : _abstractBoard->findStrictLegalMoves(_whiteTurnToMove))
    if (candidate->from == from && candidate->to == to) found = candidate;
  return found && _abstractBoard->verifyLegality(found) ? found : nullptr;
}

void cgChessBoardScript::PlayPlayerMove(const cgMovePtr& move) {
  MakeMove(move, true, false, false, false);
  // The engine is asked only if the move did not end the game. Engine against engine is not
  // handled here, since MakeMove asks for that itself.
  if ((_mode == BoardMode::PlayerVsEngine || _mode == BoardMode::EngineVsPlayer) &&
      _aIMode == AIMode::Engine && !_isGameOver && !_startGameOver)
    MakeUciMove();
  Unselect();
}

bool cgChessBoardScript::PickUp(uint8_t square) {
  // Runs before any check, so a refused call also leaves nothing held.
  PutBack();
  if (square >= kBoardSquares) return false;
  cgChessPieceScript* piece = _getPieceOn(_abstractBoard->SquareNames[square]);
  if (!piece || _isUiActive || _paused || _startGameOver || _isGameOver ||
      MenuFlags().IsPreCustomization || !playerCanMove() || piece->Color() != _pieceColor)
    return false;
  RevertStartColorSquares(false);
  FindAndHintMoves(piece);
  _downPiece = piece;
  // Raised by a quarter of a square: the held piece stands out and still on its own square.
  cgSquareScript* a1 = _getSquareOnName("a1");
  cgSquareScript* b1 = _getSquareOnName("b1");
  const float squareSize =
      a1 && b1 ? glm::distance(a1->Owner().Position(), b1->Owner().Position()) : 1.0f;
  // Measured from the square, not from the piece, so picking up a piece that is still in motion
  // does not add to its height.
  platform::Vec3 up =
      piece->Square() ? piece->Square()->Owner().Position() : piece->Owner().Position();
  up.y += 0.25f * squareSize;
  // On the pieces' own tweens, as their moves (none: at once).
  if (platform::Tweens* tweens = piece->tweens) {
    tweens->KillTarget(&piece->Owner(), true);
    tweens->Move(piece->Owner(), up, 0.12f);
  } else {
    piece->Owner().SetPosition(up);
  }
  return true;
}

void cgChessBoardScript::PutBack() {
  // Safe to call with nothing held, as PickUp does.
  if (!_downPiece) return;
  _downPiece->moveToSquare(_downPiece->Square(), true);
  Unselect();
}

std::optional<platform::Vec3> cgChessBoardScript::SquarePosition(uint8_t square) const {
  if (square >= kBoardSquares) return std::nullopt;
  const cgSquareScript* found = _getSquareOnName(_abstractBoard->SquareNames[square]);
  if (!found) return std::nullopt;
  return found->Owner().Position();
}

const platform::SceneObject* cgChessBoardScript::PieceObject(uint8_t square) const {
  if (square >= kBoardSquares) return nullptr;
  const cgChessPieceScript* piece = _getPieceOn(_abstractBoard->SquareNames[square]);
  return piece ? &piece->Owner() : nullptr;
}

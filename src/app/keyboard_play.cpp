#include "app/keyboard_play.h"

#include "app/game_root.h"
#include "app/play_actions.h"
#include "platform/tween.h"
#include "rules/cg_notation.h"
#include "session/move_speech.h"
#include "session/played_game.h"
#include "session/player_toggles.h"

KeyboardPlay::KeyboardPlay(GameRoot& root) : _root(root) {}

// [SECTION] Typed moves

bool KeyboardPlay::SubmitTyped() {
  cgChessBoardScript& board = _root.Board();
  if (_field.Empty()) return false;
  if (play::GameFinished(_root)) {
    _field.SetMessage("The game is over");
    return false;
  }
  // The text names squares of the game on the screen (a player on black sees the abstract
  // game mirrored).
  const PlayedGame played = PlayedGame::Of(board);
  std::unique_ptr<cgBoard> screen = played.Board(board.AbstractBoard());
  if (!screen) return false;
  auto move = ParseTypedMove(*screen, _field.Text());
  if (!move) {
    _field.SetMessage(move.error());
    return false;
  }
  cgSimpleMove m = **move;
  m.from = static_cast<uint8_t>(played.Square(m.from));
  m.to = static_cast<uint8_t>(played.Square(m.to));
  char promotion = 0;
  switch (std::abs(m.PromotedType)) {
    case 2:
      promotion = 'r';
      break;
    case 3:
      promotion = 'n';
      break;
    case 4:
      promotion = 'b';
      break;
    default:
      promotion = 'q';
  }
  if (!PlaySquares(m.from, m.to, promotion)) {
    _field.SetMessage("Not your move now");
    return false;
  }
  _field.Clear();
  return true;
}

bool KeyboardPlay::PlaySquares(int from, int to, char promotion) {
  cgChessBoardScript& board = _root.Board();
  if (from < 0 || from >= 64 || to < 0 || to >= 64) return false;
  const cgBoard& abstract = board.AbstractBoard();
  cgChessPieceScript* piece = board._getPieceOn(abstract.SquareNames[static_cast<size_t>(from)]);
  cgSquareScript* square = board._getSquareOnName(abstract.SquareNames[static_cast<size_t>(to)]);
  if (!piece || !square) return false;
  const int before = board.movesMade;
  // Picked up and let go over the target square, as the pointer does it.
  board.PieceUpDrag(piece);
  if (board._downPiece != piece) return false;
  board.MovePiece(piece, square);
  if (board.movesMade == before) {
    board.Unselect();
    return false;
  }
  if (_root.Promotion().IsOpen()) play::Promote(_root, promotion ? promotion : 'q');
  return true;
}

// [SECTION] Keys

bool KeyboardPlay::Key(const std::string& name) {
  using A = SquareCursor::Arrow;
  if (name == "Left" || name == "Right" || name == "Up" || name == "Down") {
    MoveCursor(name == "Left"    ? A::Left
               : name == "Right" ? A::Right
               : name == "Up"    ? A::Up
                                 : A::Down);
    return true;
  }
  if (name == "Space") {
    _cursorShown = true;
    ActivateCursor();
    return true;
  }
  if (name == "Return" || name == "Enter") {
    if (!_field.Empty()) {
      SubmitTyped();
    } else {
      _cursorShown = true;
      ActivateCursor();
    }
    return true;
  }
  if (name == "Backspace") {
    _field.Backspace();
    return true;
  }
  if (name == "Escape") {
    if (_field.Empty() && _field.Message().empty() && !_cursor.Held()) return false;
    _field.Clear();
    _cursor.Release();
    PutDown();
    return true;
  }
  if (name.rfind("Text ", 0) == 0) {
    bool typed = false;
    for (char c : name.substr(5)) typed = _field.Type(c) || typed;
    return typed;
  }
  if (name == "F6") {
    SpeakLastMove();
    return true;
  }
  static const char* kKinds[] = {"F7", "F8", "F9", "F10", "F11", "F12"};
  static const int kKindCodes[] = {6, 5, 2, 4, 3, 1};
  for (int i = 0; i < 6; ++i) {
    if (name == kKinds[i]) {
      SpeakPieces(kKindCodes[i]);
      return true;
    }
  }
  return false;
}

// [SECTION] Square cursor

void KeyboardPlay::MoveCursor(SquareCursor::Arrow arrow) {
  if (!_cursorShown) {
    // The first press shows the cursor where it stands.
    _cursorShown = true;
    return;
  }
  // The arrows go as the board is seen: a player on black looks from black's side at the
  // abstract game mirrored, so the cursor steps over the squares of the game on the screen.
  cgChessBoardScript& board = _root.Board();
  const PlayedGame played = PlayedGame::Of(board);
  SquareCursor shown;
  shown.SetSquare(played.Square(_cursor.Square()));
  shown.Move(arrow, played.Mirrored() || !board._humanPlayerIsWhite());
  _cursor.SetSquare(played.Square(shown.Square()));
}

void KeyboardPlay::ActivateCursor() {
  cgChessBoardScript& board = _root.Board();
  cgBoard& abstract = board.AbstractBoard();
  const bool white = board.Mode == BoardMode::PlayerVsPlayer ? abstract.whiteTurnToMove()
                                                             : board._humanPlayerIsWhite();
  const SquareCursor::Action action = _cursor.Activate(abstract, white);
  if (action.kind == SquareCursor::Action::Kind::PickUp) {
    Lift(action.from);
    return;
  }
  if (action.kind == SquareCursor::Action::Kind::PutBack) PutDown();
  if (action.kind != SquareCursor::Action::Kind::Drop) return;
  // The lifted piece glides from where it hangs to its target.
  _lifted.reset();
  if (!PlaySquares(action.from, action.to)) {
    _lifted = action.from;
    PutDown();
    const PlayedGame played = PlayedGame::Of(board);
    _field.SetMessage(
        "Not legal here: " + abstract.SquareNames[static_cast<size_t>(played.Square(action.from))] +
        abstract.SquareNames[static_cast<size_t>(played.Square(action.to))]);
  }
}

void KeyboardPlay::Lift(int square) {
  PutDown();
  cgChessBoardScript& board = _root.Board();
  const cgBoard& abstract = board.AbstractBoard();
  cgChessPieceScript* piece = board._getPieceOn(abstract.SquareNames[static_cast<size_t>(square)]);
  if (!piece) return;
  // As a press of the mouse: the legal targets light up and the piece is the one held.
  board.PieceUpDrag(piece);
  if (board._downPiece != piece) return;
  // Held from the keyboard the camera stays free to turn.
  board.Rotation = false;
  _lifted = square;
  // Raised by a quarter of a square: the held piece stands out and still on its own square.
  cgSquareScript* a1 = board._getSquareOnName("a1");
  cgSquareScript* b1 = board._getSquareOnName("b1");
  const float squareSize =
      a1 && b1 ? glm::distance(a1->Owner().Position(), b1->Owner().Position()) : 1.0f;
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
}

void KeyboardPlay::PutDown() {
  cgChessBoardScript& board = _root.Board();
  if (_lifted) {
    const cgBoard& abstract = board.AbstractBoard();
    if (cgChessPieceScript* piece =
            board._getPieceOn(abstract.SquareNames[static_cast<size_t>(*_lifted)]))
      if (piece == board._downPiece) piece->moveToSquare(piece->Square(), true);
    board.Unselect();
  }
  _lifted.reset();
}

// [SECTION] Speech

bool KeyboardPlay::SpeakMoves() const {
  return toggles::IsOn(_root.Platform().Prefs(), toggles::kSpeakMoves, false);
}

void KeyboardPlay::SetSpeakMoves(bool on) {
  toggles::Set(_root.Platform().Prefs(), toggles::kSpeakMoves, on);
  if (on && !_speech) _speech = SpeechService::Connect();
  // Moves made before the toggle was turned on are not read out afterwards.
  _spokenMoves = _root.Board().movesMade;
}

std::string KeyboardPlay::SpeechProblem() const {
  if (!SpeakMoves() || !_speech) return "";
  return _speech->Available() ? "" : _speech->Problem();
}

void KeyboardPlay::Say(const std::string& text) {
  _lastSpoken = text;
  if (_speech) _speech->Say(text);
}

std::string KeyboardPlay::LastMoveText() const {
  std::unique_ptr<cgBoard> board =
      PlayedGame::Of(_root.Board()).Board(_root.Board().AbstractBoard());
  if (!board || board->moves.empty()) return "";
  auto before = board->duplicate();
  cgMovePtr last = before->revert();
  return last ? SpokenMove(*before, *last) : "";
}

void KeyboardPlay::Update() {
  cgChessBoardScript& board = _root.Board();
  if (board.movesMade < _spokenMoves || board.movesMade == 0) {
    _spokenMoves = board.movesMade;
    _spokeResult = false;
  }
  if (!SpeakMoves()) {
    _spokenMoves = board.movesMade;
    return;
  }
  if (!_speech) _speech = SpeechService::Connect();
  if (board.movesMade > _spokenMoves) {
    _spokenMoves = board.movesMade;
    Say(LastMoveText());
  }
  if (board.Outcome() && !_spokeResult) {
    _spokeResult = true;
    Say(SpokenResult(board.ResultText(), board.EndReason()));
  } else if (!board.Outcome()) {
    _spokeResult = false;
  }
}

void KeyboardPlay::SpeakLastMove() {
  const std::string text = LastMoveText();
  Say(text.empty() ? "No move yet" : "Last move: " + text);
}

void KeyboardPlay::SpeakPieces(int kind) {
  std::unique_ptr<cgBoard> board =
      PlayedGame::Of(_root.Board()).Board(_root.Board().AbstractBoard());
  if (!board) return;
  Say(SpokenPieces(*board, kind, true) + ". " + SpokenPieces(*board, kind, false));
}

/*
 * Lets a game be played and followed without the mouse: moves are typed as text or made with a
 * square cursor, and moves, results and piece positions are spoken. Key takes each key by name and
 * returns whether it was used; both ways of moving end in PlaySquares, which leaves the decision
 * on legality to the session. _lifted remembers the square of a piece raised by the cursor, so
 * that it can be put back. Update has to run once a frame, as it notices new moves by comparing
 * the session's count with _spokenMoves.
 */
#include "app/keyboard_play.h"

#include "app/game_root.h"
#include "rules/cg_notation.h"
#include "session/game_session.h"
#include "session/move_speech.h"
#include "session/player_toggles.h"

KeyboardPlay::KeyboardPlay(GameRoot& root) : _root(root) {}

// [SECTION] Typed moves

bool KeyboardPlay::SubmitTyped() {
  GameSession& session = _root.Session();
  // Nothing typed is no mistake, so no message appears. The failures below leave the text in the
  // field for the player to correct; only a move that was played clears it.
  if (_field.Empty()) return false;
  if (session.Finished()) {
    _field.SetMessage("The game is over");
    return false;
  }
  // The text names squares of the game on the screen.
  std::unique_ptr<cgBoard> screen = session.PlayedBoard();
  if (!screen) return false;
  auto move = ParseTypedMove(*screen, _field.Text());
  if (!move) {
    _field.SetMessage(move.error());
    return false;
  }
  const cgSimpleMove& m = **move;
  char promotion = 0;
  // The sign is dropped, leaving the kind of piece. The default covers the queen and also moves
  // that promote nothing.
  switch (std::abs(m.PromotedType)) {
    case kRook:
      promotion = 'r';
      break;
    case kKnight:
      promotion = 'n';
      break;
    case kBishop:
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
  // A promotion of 0 means none was chosen and becomes a queen.
  return static_cast<bool>(_root.Session().Move(from, to, promotion ? promotion : 'q'));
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
  // With text in the field Enter submits it; with an empty field it acts like Space.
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
    // False tells the caller that there was nothing to cancel here and the key was not used.
    if (_field.Empty() && _field.Message().empty() && !_cursor.Held()) return false;
    _field.Clear();
    _cursor.Release();
    PutDown();
    return true;
  }
  if (name.rfind("Text ", 0) == 0) {
    bool typed = false;
    // Type stands before the || so that it runs for each character, even after one was accepted.
    // "Text e4" types 'e' and then '4'.
    for (char c : name.substr(5)) typed = _field.Type(c) || typed;
    return typed;
  }
  if (name == "F6") {
    SpeakLastMove();
    return true;
  }
  // The two tables are paired by index, F7 with the king to F12 with the pawn. The white pieces
  // only name the kind; SpeakPieces reads out both colours.
  static const char* kKinds[] = {"F7", "F8", "F9", "F10", "F11", "F12"};
  static const PieceType kKindPieces[] = {PieceType::WhiteKing,   PieceType::WhiteQueen,
                                          PieceType::WhiteRook,   PieceType::WhiteBishop,
                                          PieceType::WhiteKnight, PieceType::WhitePawn};
  for (int i = 0; i < 6; ++i) {
    if (name == kKinds[i]) {
      SpeakPieces(kKindPieces[i]);
      return true;
    }
  }
  return false;
}

// [SECTION] Square cursor

SquareCursor& KeyboardPlay::Cursor() {
  // The cursor starts on the king's pawn of the side at the bottom, and goes there again when
  // the board is turned round.
  const bool black = _root.Session().BlackAtBottom();
  // An empty _cursorBlackAtBottom differs from both values, so the first call places the cursor
  // too. Both squares lie on file 4: 12 is 1 * 8 + 4 and 52 is 6 * 8 + 4.
  if (_cursorBlackAtBottom != black) {
    _cursor.SetSquare(black ? 12 : 52);
    _cursor.Release();
    _cursorBlackAtBottom = black;
  }
  return _cursor;
}

void KeyboardPlay::MoveCursor(SquareCursor::Arrow arrow) {
  // Fetched before anything else, because Cursor() fills in _cursorBlackAtBottom, which is
  // dereferenced below.
  SquareCursor& cursor = Cursor();
  if (!_cursorShown) {
    // The first press shows the cursor where it stands.
    _cursorShown = true;
    return;
  }
  // The arrows go as the board is seen: up is away from the side at the bottom.
  cursor.Move(arrow, *_cursorBlackAtBottom);
}

void KeyboardPlay::ActivateCursor() {
  SquareCursor& cursor = Cursor();
  GameSession& session = _root.Session();
  const GameView view = session.View();
  std::unique_ptr<cgBoard> played = session.PlayedBoard();
  if (!played) return;
  // With two players the cursor serves whoever is to move, otherwise the side at the bottom.
  const bool white = view.twoPlayers ? view.sideToMove == PieceColor::White
                                     : view.bottom == PieceColor::White;
  const SquareCursor::Action action = cursor.Activate(*played, white);
  if (action.kind == SquareCursor::Action::Kind::PickUp) {
    Lift(action.from);
    return;
  }
  if (action.kind == SquareCursor::Action::Kind::PutBack) PutDown();
  if (action.kind != SquareCursor::Action::Kind::Drop) return;
  // The lifted piece glides from where it hangs to its target.
  _lifted.reset();
  if (!PlaySquares(action.from, action.to)) {
    // Marked as lifted again, since PutDown does nothing without it and the refused piece would
    // stay in the air.
    _lifted = action.from;
    PutDown();
    _field.SetMessage("Not legal here: " + NameOfSquare(action.from) + NameOfSquare(action.to));
  }
}

void KeyboardPlay::Lift(int square) {
  // At most one piece is up at a time, and a refused PickUp leaves none marked.
  PutDown();
  // As a press of the mouse: the piece rises and its legal targets light up.
  if (_root.Session().PickUp(square)) _lifted = square;
}

void KeyboardPlay::PutDown() {
  if (_lifted) _root.Session().PutBack();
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
  _spokenMoves = _root.Session().MovesMade();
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
  std::unique_ptr<cgBoard> board = _root.Session().PlayedBoard();
  if (!board || board->moves.empty()) return "";
  // SpokenMove wants the position before the move, so the last move is taken back on a duplicate.
  auto before = board->duplicate();
  cgMovePtr last = before->revert();
  return last ? SpokenMove(*before, *last) : "";
}

void KeyboardPlay::Update() {
  GameSession& session = _root.Session();
  const int moves = session.MovesMade();
  // A lower count means moves were taken back or a new game began: after 10 spoken moves and a
  // return to 8, the next move makes 9 and is read out.
  if (moves < _spokenMoves || moves == 0) {
    _spokenMoves = moves;
    _spokeResult = false;
  }
  if (!SpeakMoves()) {
    _spokenMoves = moves;
    return;
  }
  if (!_speech) _speech = SpeechService::Connect();
  if (moves > _spokenMoves) {
    // Jumps to the current count, so of two moves made between frames only the later is spoken.
    _spokenMoves = moves;
    Say(LastMoveText());
  }
  if (!session.Finished()) {
    _spokeResult = false;
    return;
  }
  const PlayedResult result = session.View().result;
  // Spoken once per result; the flag falls again when the game is no longer finished.
  if (result.outcome && !_spokeResult) {
    _spokeResult = true;
    // The score as played: White is the side that moved first on the screen.
    Say(SpokenResult(result.score, result.reason));
  } else if (!result.outcome) {
    _spokeResult = false;
  }
}

void KeyboardPlay::SpeakLastMove() {
  const std::string text = LastMoveText();
  Say(text.empty() ? "No move yet" : "Last move: " + text);
}

void KeyboardPlay::SpeakPieces(PieceType kind) {
  std::unique_ptr<cgBoard> board = _root.Session().PlayedBoard();
  if (!board) return;
  const int k = KindOf(kind);
  Say(SpokenPieces(*board, MakePiece(k, true)) + ". " + SpokenPieces(*board, MakePiece(k, false)));
}

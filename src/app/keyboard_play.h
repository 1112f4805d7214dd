// Play from the keyboard: typed moves, the square cursor and spoken moves, all through the
// game's front (GameSession) in the squares on the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/speech.h"
#include "rules/piece_types.h"
#include "session/square_cursor.h"
#include "session/typed_move.h"

class GameRoot;

class KeyboardPlay {
 public:
  explicit KeyboardPlay(GameRoot& root);

  // [SECTION] Typed moves
  TypedMoveField& Field() { return _field; }
  // Plays the typed text; on refusal the field keeps it and shows the message. True when the
  // move was played.
  bool SubmitTyped();
  // Plays `from` to `to` (squares on the screen), answering a promotion with `promotion` (q, r,
  // b, n; queen when 0). False, and nothing changes, when the session does not take the move.
  bool PlaySquares(int from, int to, char promotion = 0);

  // [SECTION] Keys
  // A key on the gameplay screen: arrows move the cursor, Space picks up and puts down,
  // Return plays the typed move (or acts as Space), Backspace and Escape edit the typed text,
  // "Text <characters>" types, F6 speaks the last move, F7..F12 where the kings, queens,
  // rooks, bishops, knights and pawns stand. False when the key means nothing here (Escape
  // with nothing typed pauses the game).
  bool Key(const std::string& name);

  // [SECTION] Square cursor
  // On the squares of the game as played.
  SquareCursor& Cursor();
  // The keyboard has moved the cursor since the game began, so it is drawn.
  bool CursorShown() const { return _cursorShown; }
  void MoveCursor(SquareCursor::Arrow arrow);
  // Space or Enter on the board: picks up (the piece rises and its legal targets light up, as
  // under the mouse), puts back, or plays.
  void ActivateCursor();
  // The square of the piece the keyboard holds up; nullopt when none.
  std::optional<int> Lifted() const { return _lifted; }

  // [SECTION] Speech
  // The "Speak moves" toggle; turning it on connects to the speech service.
  bool SpeakMoves() const;
  void SetSpeakMoves(bool on);
  // Why moves cannot be spoken; empty when they can (or the toggle is off).
  std::string SpeechProblem() const;
  // Uses `speech` instead of the desktop's service (tests).
  void UseSpeech(std::unique_ptr<SpeechService> speech) { _speech = std::move(speech); }
  SpeechService* Speech() { return _speech.get(); }
  // Says each new move and the result once; call once a frame.
  void Update();
  // The key that speaks: the last move, or where the pieces of `kind` (1..6) of both sides
  // stand.
  void SpeakLastMove();
  void SpeakPieces(PieceType kind);
  const std::string& LastSpoken() const { return _lastSpoken; }

 private:
  void Lift(int square);
  void PutDown();
  void Say(const std::string& text);
  std::string LastMoveText() const;

  GameRoot& _root;
  TypedMoveField _field;
  SquareCursor _cursor;
  bool _cursorShown = false;
  // Whether black was at the bottom when the cursor was placed; unset before.
  std::optional<bool> _cursorBlackAtBottom;
  std::optional<int> _lifted;
  std::unique_ptr<SpeechService> _speech;
  int _spokenMoves = 0;
  bool _spokeResult = false;
  std::string _lastSpoken;
};

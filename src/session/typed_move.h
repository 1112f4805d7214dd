// Moves typed on the keyboard: SAN (e4, Nf3, exd5, O-O, e8=Q, with check signs and
// annotations such as "Nf3+!") or coordinates (e2e4, e7e8q), and the small field that shows
// them while they are typed.
#pragma once

#include <string>
#include <string_view>

#include "rules/cg_board.h"
#include "rules/parse_result.h"

// The legal move of the side to move that `text` names; the error is a short message for the
// player ("Not legal here: Ke3", "Ambiguous: Nd2 (say which knight)", "Not a move: xyz").
cgParseResult<cgMovePtr> ParseTypedMove(cgBoard& board, std::string_view text);

// The text being typed. Keys that cannot be part of a move are ignored; Escape clears.
class TypedMoveField {
 public:
  static constexpr size_t kMaxLength = 12;

  // Adds a typed character; false when it was ignored.
  bool Type(char c);
  void Backspace();
  void Clear();
  const std::string& Text() const { return _text; }
  bool Empty() const { return _text.empty(); }

  // The message of the last refused move, shown until typing resumes.
  const std::string& Message() const { return _message; }
  void SetMessage(std::string message) { _message = std::move(message); }

 private:
  std::string _text;
  std::string _message;
};

/*
 * Turns typed text into a move on the given board, and edits the text field it is typed into.
 * Input shaped like coordinates goes to one cgNotation parser and everything else to the other,
 * and failures come back as short messages for the player.
 */
#include "session/typed_move.h"

#include <cctype>

#include "rules/cg_notation.h"

namespace {

std::string Strip(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

// e2e4, e7e8q, e2-e4 (after annotations are dropped).
bool LooksLikeCoordinates(const std::string& s) {
  // A fifth character is let through unchecked here; ParseCoordinateMove has to judge it.
  if (s.size() < 4 || s.size() > 5) return false;
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  return file(s[0]) && rank(s[1]) && file(s[2]) && rank(s[3]);
}

}  // namespace

cgParseResult<cgMovePtr> ParseTypedMove(cgBoard& board, std::string_view input) {
  using Result = cgParseResult<cgMovePtr>;
  const std::string text = Strip(input);
  if (text.empty()) return Result::Fail("Type a move, such as e4 or Nf3");
  // The stripped copy serves the coordinate route only, so "e2-e4!" becomes "e2e4". ParseSan gets
  // the text with its marks, since castling such as O-O is written with hyphens.
  std::string bare;
  for (char c : text)
    if (c != '+' && c != '#' && c != '!' && c != '?' && c != '-') bare += c;
  if (LooksLikeCoordinates(bare)) {
    auto move = cgNotation::ParseCoordinateMove(board, bare);
    if (move) return move;
    // "b1c3" style text that is not legal: one message for both ways of typing.
    return Result::Fail("Not legal here: " + text);
  }
  auto move = cgNotation::ParseSan(board, text);
  if (move) return move;
  const std::string& why = move.error();
  // The choice rests on the wording of ParseSan's errors; if that changes, these cases fall
  // through to "Not a move".
  if (why.find("ambiguous") != std::string::npos)
    return Result::Fail("Ambiguous: " + text + " (add the file or rank it starts from)");
  if (why.find("not a legal move") != std::string::npos)
    return Result::Fail("Not legal here: " + text);
  return Result::Fail("Not a move: " + text);
}

bool TypedMoveField::Type(char c) {
  const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '=' ||
                       c == '+' || c == '#' || c == '!' || c == '?' || c == 'x';
  // A refused character leaves both the text and the shown message as they were.
  if (!allowed || _text.size() >= kMaxLength) return false;
  _message.clear();
  _text += c;
  return true;
}

void TypedMoveField::Backspace() {
  if (!_text.empty()) _text.pop_back();
  _message.clear();
}

void TypedMoveField::Clear() {
  _text.clear();
  _message.clear();
}

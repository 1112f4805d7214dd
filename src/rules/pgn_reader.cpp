/*
 * Reads PGN in two passes. The splitter pulls bytes through a sliding buffer and runs a small
 * lexer that knows just enough to find where a game ends; ReadPgnRecord then parses that game's
 * text, replaying the main line on a position so that each move is resolved where it is played.
 * Line numbers tie the passes together: the splitter records the line a game starts on and keeps
 * its newlines, and the reader counts on from there for its messages. Both passes must treat
 * comments, '%' lines and quoted values alike, or the cut and the parse would disagree.
 */
#include "rules/pgn_reader.h"

#include <algorithm>
#include <cctype>

#include "rules/board_internals.h"

using namespace rules_internal;

namespace {

constexpr size_t kChunk = 1 << 16;
const char* kStandardStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Bytes no PGN text holds: control characters other than the white space ones.
bool NotText(int c) {
  // '\r' counts as not text here because Char has already turned it into '\n'. The end marker -1
  // would also pass this test, so callers must check for c < 0 first.
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\v') || c == 0x7f;
}

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\v';
}

bool IsResult(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The names other programs give standard chess in a Variant tag.
bool IsStandardVariant(std::string_view name) {
  const std::string v = Lower(name);
  return v.empty() || v == "standard" || v == "chess" || v == "normal" || v == "standard chess" ||
         v == "from position" || v == "fromposition";
}

// A start position of the shuffled variant other than the standard one: pawns on their rows,
// the rest empty, the back rows mirrored, the king between the rooks and the bishops on squares
// of both colours.
bool IsShuffledStart(std::string_view fen) {
  // Only the piece placement, the text before the first space, is compared; side to move and
  // castling fields play no part.
  const std::string placement(fen.substr(0, fen.find(' ')));
  const std::string standard = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  // The equal length (43 characters) also keeps the fixed offsets below in range: 8 for the black
  // back row, 27 for the middle, 8 for the white back row.
  if (placement == standard || placement.size() != standard.size()) return false;
  const std::string back = placement.substr(0, 8);
  if (placement.substr(8, 27) != "/pppppppp/8/8/8/8/PPPPPPPP/") return false;
  std::string white = placement.substr(35, 8);
  if (Lower(white) != back) return false;
  std::string sorted = back;
  std::sort(sorted.begin(), sorted.end());
  // The letters of one back row in sorted order: two bishops, king, two knights, queen, two rooks.
  // This also guarantees that the searches below find their pieces.
  if (sorted != "bbknnqrr") return false;
  const size_t king = back.find('k'), rook1 = back.find('r'), rook2 = back.rfind('r');
  const size_t bishop1 = back.find('b'), bishop2 = back.rfind('b');
  // The comparison above ignored case, so a black piece standing in White's row is caught only
  // here.
  for (char c : white)
    if (!std::isupper(static_cast<unsigned char>(c))) return false;
  // Columns of different parity are squares of different colours on one row, so their sum is odd.
  // For "bbqnnrkr" the bishops give 0 + 1 = 1 and the king on 6 stands between rooks on 5 and 7,
  // so it counts as shuffled.
  return rook1 < king && king < rook2 && (bishop1 + bishop2) % 2 == 1;
}

}  // namespace

// [SECTION] Cutting a stream into games

cgPgnSplitter::cgPgnSplitter(std::istream& in) : _in(in), _buffer(kChunk * 2) {}

// Slides the unread bytes to the front and reads into the space behind them. Peek calls it only
// when fewer bytes are left than it looks ahead, at most two here, so there is room to read; a
// full buffer would read 0 bytes and be mistaken for the end.
void cgPgnSplitter::Fill() {
  if (_eof) return;
  if (_pos > 0) {
    std::copy(_buffer.begin() + static_cast<std::ptrdiff_t>(_pos),
              _buffer.begin() + static_cast<std::ptrdiff_t>(_end), _buffer.begin());
    _end -= _pos;
    _pos = 0;
  }
  _in.read(_buffer.data() + _end, static_cast<std::streamsize>(_buffer.size() - _end));
  const auto got = static_cast<size_t>(_in.gcount());
  // A short read is not the end; only a read that brings nothing is.
  if (got == 0) _eof = true;
  _end += got;
}

// Looks ahead without consuming, refilling as needed. The byte is returned unsigned, so 0xEF
// compares as 239 and cannot be confused with -1.
int cgPgnSplitter::Peek(size_t ahead) {
  while (_pos + ahead >= _end && !_eof) Fill();
  if (_pos + ahead >= _end) return -1;
  return static_cast<unsigned char>(_buffer[_pos + ahead]);
}

int cgPgnSplitter::Byte() {
  const int c = Peek(0);
  if (c >= 0) {
    ++_pos;
    // Counts consumed bytes, not buffered ones, so byte order marks and the '\r' of a CRLF are
    // included.
    ++_bytes;
  }
  return c;
}

int cgPgnSplitter::Char() {
  // A character put back was already counted when first read, so it returns before the line
  // bookkeeping below.
  if (_pushback >= 0) {
    const int c = _pushback;
    _pushback = -1;
    return c;
  }
  // A byte order mark at the start of the file (or of a file pasted after another).
  if (_lineStart && Peek(0) == 0xEF && Peek(1) == 0xBB && Peek(2) == 0xBF) {
    Byte();
    Byte();
    Byte();
  }
  // _lineStart is still set after a byte order mark, so a '[' or '%' right behind the mark counts
  // as the first character of its line.
  int c = Byte();
  if (c == '\r') {
    if (Peek(0) == '\n') Byte();
    c = '\n';
  }
  if (c < 0) return c;
  if (_lineStart) _lineStart = false;
  if (c == '\n') {
    ++_line;
    _lineStart = true;
  }
  return c;
}

std::vector<std::string> cgPgnSplitter::TakeWarnings() {
  return std::exchange(_warnings, {});
}

// Runs one character at a time through the lexer states until a game is complete. Text is stored
// only once a game has started, so comments and blank lines ahead of its first tag or move are
// left out. The end of the stream also completes a started game, with or without a result token.
bool cgPgnSplitter::Next(cgPgnGameText& game) {
  game = cgPgnGameText{};
  enum class Lex { Normal, Tag, TagString, Brace, LineComment, Garbage };
  Lex lex = Lex::Normal;
  bool started = false, hasTags = false, hasMoves = false, escaped = false;
  int depth = 0, braceLine = 0, garbageLine = 0;
  std::string token;

  // Fixes the game's line and number at its first tag or movetext character; later calls do
  // nothing.
  auto start = [&](int line) {
    if (started) return;
    started = true;
    game.line = line;
    game.number = ++_games;
  };
  // A token of movetext has ended: true when it was the game's result.
  auto endToken = [&]() {
    // A result inside a variation does not end the game, hence the depth test. The token is
    // cleared either way, so the next one starts empty.
    const bool result = depth == 0 && IsResult(token);
    token.clear();
    return result;
  };
  // A game with tags stays started and carries its problem to the caller, which can then report
  // it. The garbage line is worked out first, because the other branch resets the game that holds
  // it.
  auto toGarbage = [&](int line) {
    lex = Lex::Garbage;
    garbageLine = started && !hasTags ? game.line : line;
    if (started && hasTags) {
      game.problem = "bytes that are not PGN text; the game is skipped";
      game.problemLine = line;
    } else if (started) {
      // Movetext without tags that runs into binary bytes is no game: it is all garbage.
      started = false;
      // Gives the number back, so the next real game is not numbered one too high.
      --_games;
      game = cgPgnGameText{};
      hasMoves = false;
      depth = 0;
      token.clear();
    }
  };

  while (true) {
    // Taken before Char, which moves both on: a newline then still belongs to the line it ends,
    // and lineStart describes the character about to be read.
    const bool lineStart = _pushback < 0 && _lineStart;
    const int line = _line;
    const int c = Char();
    if (c < 0) {
      if (lex == Lex::Garbage && !started) {
        _warnings.push_back("line " + std::to_string(garbageLine) +
                            ": bytes that are not PGN text skipped to the end of the file");
      }
      // An open comment has swallowed the rest of the stream, so the message points at its opening
      // brace rather than at the end.
      if (lex == Lex::Brace && started && game.problem.empty()) {
        game.problem = "the comment that opens here is not closed";
        game.problemLine = braceLine;
      }
      return started;
    }
    if (NotText(c) && lex != Lex::Garbage) {
      toGarbage(line);
      continue;
    }
    switch (lex) {
      case Lex::Garbage:
        // A '[' at the start of a line is the only way out of garbage. A damaged game that had
        // started is returned first, and the '[' is put back to open the next game.
        if (lineStart && c == '[') {
          if (started) {
            _pushback = c;
            return true;
          }
          _warnings.push_back("line " + std::to_string(garbageLine) +
                              ": bytes that are not PGN text skipped up to line " +
                              std::to_string(line));
          start(line);
          game.text += '[';
          lex = Lex::Tag;
          hasTags = true;
        }
        continue;
      case Lex::Tag:
        game.text += static_cast<char>(c);
        if (c == '"') {
          lex = Lex::TagString;
          escaped = false;
        }
        // A newline ends an unclosed tag too, so one broken tag cannot swallow the following
        // lines; ReadPgnRecord reports it.
        if (c == ']' || c == '\n') lex = Lex::Normal;
        continue;
      case Lex::TagString:
        game.text += static_cast<char>(c);
        if (c == '\n') {
          lex = Lex::Normal;  // a value never runs past its line
        } else if (escaped) {
          escaped = false;
        } else if (c == '\\') {
          escaped = true;
        } else if (c == '"') {
          lex = Lex::Tag;
        }
        continue;
      case Lex::Brace:
        if (started) game.text += static_cast<char>(c);
        if (c == '}') lex = Lex::Normal;
        continue;
      case Lex::LineComment:
        if (started) game.text += static_cast<char>(c);
        if (c == '\n') lex = Lex::Normal;
        continue;
      case Lex::Normal:
        break;
    }

    // Movetext and the space between games.
    if (IsSpace(c)) {
      if (endToken()) return true;
      if (started) game.text += static_cast<char>(c);
      continue;
    }
    if (lineStart && c == '%') {
      if (started) game.text += '%';
      lex = Lex::LineComment;
      continue;
    }
    if (c == '[' || c == '{' || c == ';' || c == '(' || c == ')') {
      // A result may touch the next character, as in "1-0{White wins}". The brace is put back, and
      // the next call drops the comment because no game has started by then.
      if (endToken()) {
        _pushback = c;
        return true;
      }
    }
    switch (c) {
      case '[':
        // The tag section of the next game ends this one's movetext.
        if (hasMoves) {
          _pushback = c;
          return true;
        }
        start(line);
        game.text += '[';
        lex = Lex::Tag;
        hasTags = true;
        break;
      case '{':
        if (started) game.text += '{';
        braceLine = line;
        lex = Lex::Brace;
        break;
      case ';':
        if (started) game.text += ';';
        lex = Lex::LineComment;
        break;
      case '(':
      case ')':
        start(line);
        // A stray ')' keeps the depth at 0, so a result after it still ends the game; the reader
        // reports the stray one.
        depth = c == '(' ? depth + 1 : std::max(0, depth - 1);
        hasMoves = true;
        game.text += static_cast<char>(c);
        break;
      default:
        start(line);
        hasMoves = true;
        token += static_cast<char>(c);
        game.text += static_cast<char>(c);
    }
  }
}

// [SECTION] Reading one game

std::string cgPgnRecord::Tag(std::string_view name) const {
  // With duplicate tags the first one in file order wins.
  for (const auto& [tag, value] : tags)
    if (tag == name) return value;
  return "";
}

// Works in three steps: tags, start position, movetext. It stops at the first error, and `out` may
// then be partly filled, so it is usable only when the returned string is empty.
std::string ReadPgnRecord(const cgPgnGameText& game, cgPgnRecord& out) {
  out = cgPgnRecord{};
  const std::string_view text = game.text;
  const std::string number = game.number > 0 ? " (game " + std::to_string(game.number) + ")" : "";
  auto at = [&](int line, const std::string& message) {
    return "line " + std::to_string(line) + number + ": " + message;
  };
  if (!game.problem.empty()) return at(game.problemLine, game.problem);

  size_t i = 0;
  const size_t n = text.size();
  int line = game.line;
  bool lineStart = true;
  // Every step that may cross a newline must go through here, or later messages name the wrong
  // line. Loops that cannot meet a newline move i directly.
  auto advance = [&]() {
    lineStart = text[i] == '\n';
    if (lineStart) ++line;
    ++i;
  };
  auto skipSpace = [&]() {
    while (i < n && IsSpace(static_cast<unsigned char>(text[i]))) advance();
  };

  // Tags.
  int fenLine = game.line;
  while (true) {
    skipSpace();
    if (i < n && text[i] == '%' && lineStart) {
      while (i < n && text[i] != '\n') advance();
      continue;
    }
    if (i >= n || text[i] != '[') break;
    const int tagLine = line;
    advance();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) advance();
    std::string name;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
      name += text[i++];
    while (i < n && (text[i] == ' ' || text[i] == '\t')) advance();
    if (name.empty() || i >= n || text[i] != '"') return at(tagLine, "malformed tag");
    advance();
    std::string value;
    while (i < n && text[i] != '"' && text[i] != '\n') {
      // Drops the backslash and keeps the character after it, so \" puts a quote into the value
      // without ending it. A backslash before a newline stays, leaving the newline to end the
      // value.
      if (text[i] == '\\' && i + 1 < n && text[i + 1] != '\n') ++i;
      value += text[i++];
    }
    if (i >= n || text[i] != '"') return at(tagLine, "the value of tag " + name + " is not closed");
    advance();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) advance();
    if (i >= n || text[i] != ']') return at(tagLine, "tag " + name + " is not closed by ']'");
    advance();
    if (name == "FEN") fenLine = tagLine;
    out.tags.emplace_back(std::move(name), std::move(value));
  }

  const std::string variant = out.Tag("Variant");
  const std::string gameName =
      game.number > 0 ? "game " + std::to_string(game.number) : std::string("the game");
  if (!IsStandardVariant(variant)) return gameName + ": variant " + variant + " is not supported";
  const std::string fen = out.Tag("FEN");
  out.startFen = fen.empty() ? kStandardStart : fen;
  BitPosition pos;
  if (fen.empty()) {
    // Parsed once and copied for each game without a FEN tag, which saves reading the same FEN
    // again for every game.
    static const BitPosition kStart = [] {
      auto board = cgBoard::FromFen(kStandardStart);
      return cgBoardInternals::ToBits(*board.value(), true);
    }();
    pos = kStart;
  } else {
    if (IsShuffledStart(fen)) return gameName + ": variant Chess960 is not supported";
    std::vector<std::string> warnings;
    auto start = cgBoard::FromFen(fen, &warnings);
    if (!start) return at(fenLine, "FEN tag: " + start.error());
    for (const std::string& w : warnings) out.warnings.push_back(at(fenLine, w));
    pos = cgBoardInternals::ToBits(*start.value(), start.value()->whiteTurnToMove());
  }

  // Movetext.
  int depth = 0, variationLine = 0;
  while (i < n) {
    const char c = text[i];
    if (IsSpace(static_cast<unsigned char>(c))) {
      advance();
      continue;
    }
    if (c == '%' && lineStart) {
      while (i < n && text[i] != '\n') advance();
      continue;
    }
    if (c == '{') {
      const int commentLine = line;
      while (i < n && text[i] != '}') advance();
      if (i >= n) return at(commentLine, "the comment that opens here is not closed");
      advance();
      continue;
    }
    if (c == ';') {
      while (i < n && text[i] != '\n') advance();
      continue;
    }
    if (c == '(') {
      // Only the outermost '(' is remembered, so an unclosed variation is reported where the
      // nesting began.
      if (depth++ == 0) variationLine = line;
      advance();
      continue;
    }
    if (c == ')') {
      if (depth == 0) return at(line, "')' closes no variation");
      --depth;
      advance();
      continue;
    }
    const int tokenLine = line;
    size_t j = i;
    while (j < n && !IsSpace(static_cast<unsigned char>(text[j])) && text[j] != '{' &&
           text[j] != '(' && text[j] != ')' && text[j] != ';')
      ++j;
    std::string token(text.substr(i, j - i));
    i = j;
    lineStart = false;
    // Variation tokens are consumed but not checked, so an illegal move there does no harm.
    // Comments and brackets are handled above at any depth, which keeps a ')' inside a comment
    // from closing a variation.
    if (depth > 0) continue;
    if (token[0] == '[') return at(tokenLine, "a tag after the moves");
    // Numeric annotations, annotation marks and en-passant marks written as words of their own.
    if (token[0] == '$' || token == "e.p." || token == "ep" ||
        token.find_first_not_of("!?") == std::string::npos)
      continue;
    if (IsResult(token)) {
      out.result = token;
      break;
    }
    // Move numbers, possibly glued to the move ("12.e4", "12...Nf6").
    size_t k = 0;
    while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) ++k;
    // "12.e4" becomes "e4" and a lone "12." is left empty and skipped. In "0-0" the digit is
    // followed by '-', so castling written with zeros stays whole.
    if (k > 0 && (k == token.size() || token[k] == '.')) {
      while (k < token.size() && token[k] == '.') ++k;
      token = token.substr(k);
      if (token.empty()) continue;
    }
    Move16 move = 0;
    // Coordinate moves (g1f3, e7e8q), as some programs write them; SAN otherwise.
    const bool coordinate = (token.size() == 4 || token.size() == 5) && token[0] >= 'a' &&
                            token[0] <= 'h' && token[1] >= '1' && token[1] <= '8' &&
                            token[2] >= 'a' && token[2] <= 'h' && token[3] >= '1' &&
                            token[3] <= '8';
    // Both resolvers work on the position before this move and return an error text, empty on
    // success, with the move in `move`.
    std::string error = coordinate ? cgBoardInternals::ResolveCoordinate(pos, token, move)
                                   : cgBoardInternals::ResolveSan(pos, token, move);
    if (!error.empty()) return at(tokenLine, error);
    // The next token is resolved against the position after this move, so every main-line move has
    // to be made here.
    pos.Make(move);
    out.moves.push_back(move);
  }
  if (depth > 0) return at(variationLine, "the variation that opens here is not closed");
  if (out.result.empty()) out.result = "*";
  return "";
}

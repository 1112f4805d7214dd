// Reading PGN as other programs write it: a stream cut into games by the format's lexical
// rules, and one game's tags and main line read against the rules of chess.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One game's text as it stood in the file, line endings made '\n'.
struct cgPgnGameText {
  std::string text;
  int line = 1;    // the file line of its first character
  int number = 0;  // 1, 2, ... in file order
  // Set when the cut already shows the game cannot be read (bytes that are not text, a
  // comment still open at the end of the file): the message and its line.
  std::string problem;
  int problemLine = 0;
};

// Cuts a PGN stream into games without holding more than one game. Braces inside a tag value
// or after ';' are text; CR, LF and CRLF each end a line; a byte order mark is skipped; a game
// ends at its result token or where the next tag section begins, so games without tags are
// games too. After bytes that are not text, reading goes on at the next tag line.
class cgPgnSplitter {
 public:
  explicit cgPgnSplitter(std::istream& in);
  // The next game; false at the end of the stream.
  bool Next(cgPgnGameText& game);
  std::uint64_t BytesRead() const { return _bytes; }
  // What was skipped outside any game ("line 3: ..."), since the last call.
  std::vector<std::string> TakeWarnings();

 private:
  int Byte();              // the next raw byte, or -1
  int Peek(size_t ahead);  // a raw byte further on, or -1
  int Char();              // the next character with line endings made '\n', or -1
  void Fill();

  std::istream& _in;
  std::vector<char> _buffer;
  size_t _pos = 0, _end = 0;
  bool _eof = false;
  std::uint64_t _bytes = 0;
  int _line = 1;
  bool _lineStart = true;
  int _pushback = -1;
  int _games = 0;
  std::vector<std::string> _warnings;
};

// One game read: tags in file order, the start position and the main line.
struct cgPgnRecord {
  std::vector<std::pair<std::string, std::string>> tags;
  std::string startFen;               // the FEN tag as written, or the standard start
  std::vector<std::uint16_t> moves;   // the main line as generated moves (from, to, kind)
  std::string result;                 // the result token; "*" when there was none
  std::vector<std::string> warnings;  // what was read in a way other than written
  // The tag's value, empty when it is missing.
  std::string Tag(std::string_view name) const;
};

// Reads one game's tags and main line (comments, variations, numeric annotations skipped;
// SAN or coordinate moves). Errors and warnings name the file line and the game:
// "line 214 (game 3): 'Qxf7' is not a legal move here" ("line 214: ..." when the game has no
// number); a variant other than standard chess is refused as "game 3: variant Antichess is not
// supported". Returns the error, empty when `out` holds the game.
std::string ReadPgnRecord(const cgPgnGameText& game, cgPgnRecord& out);

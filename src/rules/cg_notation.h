#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/cg_board.h"
#include "rules/cg_simple_move.h"
#include "rules/parse_result.h"

enum class NotationType { Algebraic = 0, Coordinate = 1 };
enum class FormatType { None = 0, PGN = 1 };

// Tags of a written PGN game. An empty Result is taken from the final position ("1-0", "0-1",
// "1/2-1/2" on mate or stalemate, else "*"); an empty Date is today's.
struct cgPgnTags {
  std::string Event = "Velmora";
  std::string Site = "?";
  std::string Date;
  std::string Round = "-";
  std::string White = "?";
  std::string Black = "?";
  std::string Result;
};

// One game read from PGN: its tags in file order, the board at the end of the main line (its
// history holds the moves, revertToStart() gives the start position) and the result token.
struct cgPgnGame {
  std::vector<std::pair<std::string, std::string>> tags;
  std::unique_ptr<cgBoard> board;
  std::string result;
  // The FEN the game started from (the standard start when the game has no FEN tag).
  std::string startFen;
};

// Converts between move records and text. Works on its own copy of the board, so replaying
// and testing moves never touches the live game.
class cgNotation {
 public:
  // Copies the board; its history becomes this object's move list.
  explicit cgNotation(const cgBoard& fromBoard);

  // Appends a record to the move list.
  void AddMove(const cgMovePtr& move);
  // Appends the record read from a coordinate text (e7e5; e8g8/e8c8 with a king on e8 read as
  // black's castlings; an en-passant capture as an en-passant record); nothing for Algebraic.
  // A text that names no squares gives a record with from = to = 0, i.e. no move.
  void AddMove(const std::string& move, NotationType notationType);
  // The record read from a coordinate text as AddMove reads it, castlings as white's records;
  // null for Algebraic.
  cgMovePtr MoveToCgMove(const std::string& move, NotationType notationType);
  // The game as text: "e2-e4 e7-e5 " (Coordinate), "1. e4 e5 " (Algebraic), with a short tag
  // header for PGN.
  std::string writeFullNotation(NotationType type, FormatType formatType);

  // A standard PGN text of the game for players: tags, SAN with check signs, 80-column lines
  // and the result token.
  std::string WritePgn(const cgPgnTags& tags) const;

  // [SECTION] Reading and writing single moves against a position
  // Resolves a coordinate move (e2e4, e7e8q, e1g1 for castling) against the legal moves of the
  // side to move. A promotion without a letter becomes a queen. Never throws.
  static cgParseResult<cgMovePtr> ParseCoordinateMove(cgBoard& board, std::string_view text);
  // The coordinate text of a record ("e2e4", "e7e8q" when PromotedType is set).
  static std::string ToCoordinate(const cgBoard& board, const cgSimpleMove& move);
  // The SAN of a legal move of the side to move, with "+" or "#" (board unchanged afterwards).
  static std::string ToSan(cgBoard& board, const cgSimpleMove& move);
  // Resolves a SAN text (check signs and annotations optional) against the side to move.
  static cgParseResult<cgMovePtr> ParseSan(cgBoard& board, std::string_view text);
  // Finds the legal move of the side to move from `from` to `to`, typed as castling or en
  // passant where it is one, carrying the promotion code; null when there is none. This is how
  // a stored plain record is replayed.
  static cgMovePtr ResolveMove(cgBoard& board, uint8_t from, uint8_t to, int promotedType = 0);

  // Reads the main line of one PGN game (tags, SAN or coordinate moves; comments, variations
  // and numeric annotations skipped), as ReadPgnRecord does; errors name the line in `text`.
  static cgParseResult<cgPgnGame> ReadPgn(std::string_view text);
  // Cuts a PGN text into the texts of its games, as cgPgnSplitter does; nothing is checked
  // here, so a broken game costs only itself.
  static std::vector<std::string> SplitPgn(std::string_view text);

  std::vector<cgMovePtr> moves;
  std::unique_ptr<cgBoard> board;
};

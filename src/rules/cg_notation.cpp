/*
 * Translates between move records and text: coordinate moves, standard algebraic notation and
 * whole PGN games. The session conversions work on the object's own duplicate of a board and its
 * move list. The other functions turn a board into a BitPosition, look the move up among the legal
 * ones, and build a record from the match for the board to play. The string resolvers return an
 * error message, with an empty string meaning success. Squares run from 0 at a8 to 63 at h1, and
 * black's promotion kinds are negative in records but positive in the bit moves.
 */
#include "rules/cg_notation.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "rules/board_internals.h"
#include "rules/chess_utils.h"
#include "rules/pgn_reader.h"

using namespace rules_internal;

namespace {

// WritePgn compares this with the start position's FEN as plain text, so it has to match the form
// GetFullFen writes, character for character, or ordinary games would gain SetUp and FEN tags.
const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string LocalDateTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // strftime leaves the buffer unspecified when the result does not fit, so formats must stay
  // below 64 characters; the longest used here yields 19.
  char buffer[64];
  std::strftime(buffer, sizeof buffer, format, &local);
  return buffer;
}

// Returns the unsigned piece kind for a letter in either case, and 0 for anything else, including
// king and pawn, which callers use as the sign of a bad letter.
int PromotionKindOfLetter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'q':
      return 5;
    case 'r':
      return 2;
    case 'b':
      return 4;
    case 'n':
      return 3;
    default:
      return 0;
  }
}

std::string Trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

// A coordinate move as a plain record, except that an en-passant capture becomes an en-passant
// record: played as a plain record it would leave the captured pawn on the board.
cgMovePtr PlainOrEnPassant(const cgBoard& board, uint8_t from, uint8_t to) {
  if (from < 64 && to < 64) {
    const BitPosition pos = cgBoardInternals::ToBits(board, board.At(from) > 0);
    // The side comes from the pawn's colour, not from the turn. For a white pawn going from e5
    // (28) to an en-passant square d6 (19), the captured pawn stands one row below the target, at
    // 19 + 8 = 27 (d5).
    if (pos.ep == to && std::abs(pos.board[from]) == 1 && (PawnAttacks(pos.side, from) >> to & 1)) {
      const int captured = pos.side == kWhite ? to + 8 : to - 8;
      return std::make_shared<cgEnPassantMove>(from, to, 0, static_cast<uint8_t>(captured));
    }
  }
  return std::make_shared<cgSimpleMove>(from, to, 0);
}

}  // namespace

// [SECTION] Conversions used by the session

cgNotation::cgNotation(const cgBoard& fromBoard) : board(fromBoard.duplicate()) {
  for (const auto& m : board->moves) AddMove(m);
}

void cgNotation::AddMove(const cgMovePtr& move) {
  moves.push_back(move);
}

// Reads the text against `board` without playing it there, so the position does not advance
// between calls. Notation types other than Coordinate add nothing.
void cgNotation::AddMove(const std::string& text, NotationType notationType) {
  if (notationType != NotationType::Coordinate) return;
  // Too short to name two squares: a record from a8 to a8, which callers treat as no move.
  if (text.size() < 4) {
    moves.push_back(std::make_shared<cgSimpleMove>(0, 0, 0));
    return;
  }
  const uint8_t from = board->IndexFromCellName(text.substr(0, 2));
  const uint8_t to = board->IndexFromCellName(text.substr(2, 2));
  const std::string head = text.substr(0, 4);
  // Only a king makes these texts castling; a rook going from e1 to g1 stays a plain move.
  const bool king = std::abs(board->At(from)) == 6;
  if ((head == "e8g8" || head == "e1g1") && king) {
    moves.push_back(board->GetCastling(false, false));
  } else if ((head == "e8c8" || head == "e1c1") && king) {
    moves.push_back(board->GetCastling(false, true));
  } else {
    moves.push_back(PlainOrEnPassant(*board, from, to));
  }
}

// Reads text as AddMove does but returns the record instead of storing it. Null means an
// unsupported notation type, while text that is too short gives a record from 0 to 0, so callers
// have two cases to tell apart.
cgMovePtr cgNotation::MoveToCgMove(const std::string& text, NotationType notationType) {
  if (notationType != NotationType::Coordinate) return nullptr;
  if (text.size() < 4) return std::make_shared<cgSimpleMove>(0, 0, 0);
  const uint8_t from = board->IndexFromCellName(text.substr(0, 2));
  const uint8_t to = board->IndexFromCellName(text.substr(2, 2));
  const std::string head = text.substr(0, 4);
  const bool king = std::abs(board->At(from)) == 6;
  if ((head == "e8g8" || head == "e1g1") && king) return board->GetCastling(true, false);
  if ((head == "e8c8" || head == "e1c1") && king) return board->GetCastling(true, true);
  return PlainOrEnPassant(*board, from, to);
}

std::string cgNotation::writeFullNotation(NotationType type, FormatType formatType) {
  auto replay = board->duplicate();
  replay->revertToStart();
  std::string text;
  if (type == NotationType::Coordinate) {
    auto name = [&](uint8_t index) {
      return index < replay->SquareNames.size() ? replay->SquareNames[index] : std::string("-");
    };
    for (const auto& m : moves) text += name(m->from) + "-" + name(m->to) + " ";
  }
  if (formatType == FormatType::PGN) {
    auto tag = [](const char* name, const std::string& value) {
      return std::string(" [") + name + " \"" + value + "\"]\n";
    };
    text = tag("Event", "Velmora") + tag("Site", "Undefined site") +
           tag("Date", LocalDateTime("%d.%m.%Y %H:%M:%S")) + tag("White", "Chessplayer1") +
           tag("Black", "Chessplayer2") + tag("Result", "1/2-1/2");
  }
  if (type == NotationType::Coordinate) return text;

  for (const auto& m : moves) {
    // Only white's moves get a number in a game that white starts: with 0 moves replayed this
    // writes "1. ", with 2 it writes "2. ".
    if (replay->moves.size() % 2 == 0) text += std::to_string(replay->moves.size() / 2 + 1) + ". ";
    if (m->from >= 64 || m->to >= 64) {
      replay->move(m);
      continue;
    }
    const int kind = std::abs(replay->At(m->from));
    const bool castling = m->IsCastling();
    if (kind == 1) {
      // Captures are read from the record, not from the replay board, so the mark appears only if
      // the record was filled in when it was played earlier.
      if (m->capturedType != 0) text += replay->SquareNames[m->from][0];
    } else if (!(kind == 6 && castling)) {
      text += " PRNBQK"[kind];
    }
    if (kind != 1 && !castling) {
      // Looks for other pieces of the same kind that can legally reach the target. The file is
      // enough unless one shares it: rooks on a1 and h1 give "Rad1", rooks on a1 and a5 give
      // "R1a3". If both file and rank are shared, the whole square is written.
      bool any = false, sameFile = false, sameRank = false;
      for (const auto& o : replay->findStrictLegalMoves(replay->whiteTurnToMove())) {
        if (o->to != m->to || o->from == m->from || std::abs(replay->At(o->from)) != kind) continue;
        any = true;
        if (o->from % 8 == m->from % 8) sameFile = true;
        if (o->from / 8 == m->from / 8) sameRank = true;
      }
      if (any) {
        if (!sameFile) {
          text += replay->SquareNames[m->from][0];
        } else if (sameRank) {
          text += replay->SquareNames[m->from];
        } else {
          text += replay->SquareNames[m->from].substr(1);
        }
      }
    }
    if (m->capturedType != 0) text += "x";
    if (castling) {
      text += (m->to == kC1 || m->to == kC8) ? "O-O-O" : "O-O";
    } else {
      text += replay->SquareNames[m->to];
    }
    if (m->queened) text += std::string("=") + ChessUtils::LetterOf(m->PromotedType);
    text += " ";
    bool promotion = false;
    // Played as a trial move, so that replaying a promotion does not reach the scene hooks.
    replay->move(m, promotion, true, false, false);
  }
  return text;
}

// [SECTION] Single moves against a position

std::string cgNotation::ToCoordinate(const cgBoard& board, const cgSimpleMove& move) {
  if (move.from >= 64 || move.to >= 64) return "0000";
  std::string s = board.SquareNames[move.from] + board.SquareNames[move.to];
  // The sign only tells the colour, so it is dropped: -5 and 5 both add "q", as in "e2e1q" and
  // "e7e8q".
  const int kind = std::abs(move.PromotedType);
  if (kind >= 2 && kind <= 5) s += "  rnbq"[kind];
  return s;
}

// Uses a probe record to find the legal move with these squares and promotion, and returns null if
// there is none. The board is not changed; the caller plays the returned record.
cgMovePtr cgNotation::ResolveMove(cgBoard& board, uint8_t from, uint8_t to, int promotedType) {
  const bool white = board.whiteTurnToMove();
  const BitPosition pos = cgBoardInternals::ToBits(board, white);
  cgSimpleMove probe(from, to, 0);
  probe.PromotedType = promotedType;
  Move16 m;
  if (!cgBoardInternals::Find(pos, probe, m)) return nullptr;
  int promoted = 0;
  if (MoveType(m) == kPromotion) promoted = white ? PromotionKind(m) : -PromotionKind(m);
  cgMovePtr record = cgBoardInternals::Record(board, pos, m, promoted);
  // The promotion has not been played yet; move() sets the mark when it places the piece.
  if (promoted != 0) record->queened = false;
  return record;
}

cgParseResult<cgMovePtr> cgNotation::ParseCoordinateMove(cgBoard& board, std::string_view input) {
  using Result = cgParseResult<cgMovePtr>;
  const std::string text = Trim(input);
  if (text.size() != 4 && text.size() != 5)
    return Result::Fail("coordinate move '" + text + "' must be four or five characters");
  const int from = StandardSquareIndex(std::string_view(text).substr(0, 2));
  const int to = StandardSquareIndex(std::string_view(text).substr(2, 2));
  if (from < 0 || to < 0)
    return Result::Fail("coordinate move '" + text + "' does not name two squares");
  int kind = 0;
  if (text.size() == 5) {
    kind = PromotionKindOfLetter(text[4]);
    if (kind == 0)
      return Result::Fail("coordinate move '" + text + "' has an unknown promotion letter");
  }
  const bool white = board.whiteTurnToMove();
  const BitPosition pos = cgBoardInternals::ToBits(board, white);
  // Checked before legality so that text such as "e2e4q" gets its own message. Rows 0 and 7 both
  // count, which covers either colour.
  const bool pawnToLastRow = std::abs(pos.board[from]) == 1 && (to < 8 || to >= 56);
  if (kind != 0 && !pawnToLastRow)
    return Result::Fail("coordinate move '" + text + "' names a promotion that is not one");
  cgMovePtr record = ResolveMove(board, static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                 kind == 0 ? 0 : (white ? kind : -kind));
  if (!record) return Result::Fail("coordinate move '" + text + "' is not legal here");
  return Result::Ok(record);
}

// An illegal move gives an empty string instead of an error.
std::string cgNotation::ToSan(cgBoard& board, const cgSimpleMove& move) {
  const BitPosition pos = cgBoardInternals::ToBits(board, board.whiteTurnToMove());
  Move16 m;
  if (!cgBoardInternals::Find(pos, move, m)) return "";
  return cgBoardInternals::San(pos, m);
}

namespace {

// The SAN as written by players, reduced to what identifies the move.
std::string NormalizeSan(std::string_view input) {
  std::string s;
  // Check, mate and comment marks carry nothing needed to find the move, so "e8=Q+" becomes "e8Q".
  // Zeros become letters, so "0-0" reads as "O-O"; no square contains a zero.
  for (char c : input) {
    if (c == '+' || c == '#' || c == '!' || c == '?' || c == '=') continue;
    s += c == '0' ? 'O' : c;
  }
  if (s.size() > 2 && s.compare(s.size() - 2, 2, "ep") == 0) s.resize(s.size() - 2);
  if (s.size() > 4 && s.compare(s.size() - 4, 4, "e.p.") == 0) s.resize(s.size() - 4);
  return s;
}

}  // namespace

// Finds the one legal move that fits the text. `found` is written on each match, so after an
// "ambiguous" error it holds the last candidate and must not be used.
std::string cgBoardInternals::ResolveSan(const BitPosition& pos, std::string_view input,
                                         Move16& found) {
  const std::string text = Trim(input);
  std::string san = NormalizeSan(text);
  if (san.empty()) return "empty move text";
  MoveList list;
  // Matching against legal moves only means that a pinned piece unable to move does not make the
  // text ambiguous.
  GenerateLegal(pos, list);

  // Castling by its own names; everything else as [piece][file][rank][x]square[promotion].
  bool castleShort = san == "OO" || san == "O-O";
  bool castleLong = san == "OOO" || san == "O-O-O";
  int kind = 1, fromFile = -1, fromRank = -1, to = -1, promotion = 0;
  if (!castleShort && !castleLong) {
    size_t i = 0;
    const std::string pieces = "PRNBQK";
    // Only capitals name a piece, which keeps "bxc3" a pawn move from the b-file and "Bxc3" a
    // bishop move. The position in the string plus one is the piece kind.
    if (pieces.find(san[0]) != std::string::npos)
      kind = static_cast<int>(pieces.find(san[i++])) + 1;
    std::string rest = san.substr(i);
    // Capture signs are dropped, not verified: "Nxf3" and "Nf3" find the same move.
    rest.erase(std::remove(rest.begin(), rest.end(), 'x'), rest.end());
    rest.erase(std::remove(rest.begin(), rest.end(), ':'), rest.end());
    // Promotion letters come in either case ("e8=Q", "d1=q").
    if (!rest.empty() && kind == 1 && rest.size() > 2 &&
        std::string("QRBNqrbn").find(rest.back()) != std::string::npos) {
      promotion = PromotionKindOfLetter(rest.back());
      if (promotion == 0) return "'" + text + "' promotes to an impossible piece";
      rest.pop_back();
    }
    if (rest.size() < 2 || rest.size() > 4)
      return "'" + text + "' is not a move in algebraic notation";
    // The last two characters are the target and what precedes them narrows the origin. "Qh4e1"
    // leaves "h4e1": target e1, file 7, and row '8' - '4' = 4.
    to = StandardSquareIndex(rest.substr(rest.size() - 2));
    if (to < 0) return "'" + text + "' does not name a target square";
    for (char c : rest.substr(0, rest.size() - 2)) {
      if (c >= 'a' && c <= 'h') {
        fromFile = c - 'a';
      } else if (c >= '1' && c <= '8') {
        fromRank = '8' - c;
      } else {
        return "'" + text + "' is not a move in algebraic notation";
      }
    }
  }

  int matches = 0;
  for (int i = 0; i < list.size; ++i) {
    const Move16 m = list.moves[i];
    const int from = MoveFrom(m);
    bool match;
    if (castleShort || castleLong) {
      // Within a row the index grows toward the h-file, so a target above the king's square means
      // short castling.
      match = MoveType(m) == kCastling && (MoveTo(m) > from) == castleShort;
    } else {
      match = MoveType(m) != kCastling || kind == 6;
      match = match && std::abs(pos.board[from]) == kind && MoveTo(m) == to;
      match = match && (fromFile < 0 || (from & 7) == fromFile) &&
              (fromRank < 0 || (from >> 3) == fromRank);
      if (MoveType(m) == kPromotion) {
        // A missing letter means a queen, so "e8" matches one promotion instead of four.
        match = match && PromotionKind(m) == (promotion == 0 ? 5 : promotion);
      } else {
        match = match && promotion == 0;
      }
    }
    if (match) {
      found = m;
      ++matches;
    }
  }
  if (matches == 0) return "'" + text + "' is not a legal move here";
  if (matches > 1) return "'" + text + "' is ambiguous here";
  return "";
}

// Expects text already trimmed. Squares and promotion kind together fix a single move, so the
// first match can be returned.
std::string cgBoardInternals::ResolveCoordinate(const BitPosition& pos, std::string_view text,
                                                Move16& found) {
  if (text.size() != 4 && text.size() != 5) return "'" + std::string(text) + "' is not a move";
  const int from = StandardSquareIndex(text.substr(0, 2));
  const int to = StandardSquareIndex(text.substr(2, 2));
  const int kind = text.size() == 5 ? PromotionKindOfLetter(text[4]) : 0;
  if (from < 0 || to < 0 || (text.size() == 5 && kind == 0))
    return "'" + std::string(text) + "' is not a move";
  MoveList list;
  GenerateLegal(pos, list);
  for (int i = 0; i < list.size; ++i) {
    const Move16 m = list.moves[i];
    if (MoveFrom(m) != from || MoveTo(m) != to) continue;
    // A promotion must match the letter, with a queen assumed when none is given; a move that is
    // no promotion must come without a letter.
    if (MoveType(m) == kPromotion ? PromotionKind(m) != (kind == 0 ? 5 : kind) : kind != 0)
      continue;
    found = m;
    return "";
  }
  return "'" + std::string(text) + "' is not a legal move here";
}

cgParseResult<cgMovePtr> cgNotation::ParseSan(cgBoard& board, std::string_view input) {
  using Result = cgParseResult<cgMovePtr>;
  const bool white = board.whiteTurnToMove();
  const BitPosition pos = cgBoardInternals::ToBits(board, white);
  Move16 found = 0;
  if (std::string error = cgBoardInternals::ResolveSan(pos, input, found); !error.empty())
    return Result::Fail(error);
  int promoted = 0;
  if (MoveType(found) == kPromotion)
    promoted = white ? PromotionKind(found) : -PromotionKind(found);
  return Result::Ok(cgBoardInternals::Record(board, pos, found, promoted));
}

// [SECTION] PGN

std::string cgNotation::WritePgn(const cgPgnTags& tags) const {
  auto replay = board->duplicate();
  replay->revertToStart();
  const std::string startFen = replay->GetFullFen();
  BitPosition pos = cgBoardInternals::ToBits(*replay, replay->whiteTurnToMove());
  // An even ply is white's. A game starting at ply 1 opens with "1..." for black's move and goes
  // on with "2.".
  int ply = replay->InitialPly();

  std::vector<std::string> tokens;
  bool first = true;
  for (const auto& m : moves) {
    if (m->from >= 64 || m->to >= 64) continue;
    Move16 g;
    // Later moves depend on this one having been played, so the text ends at the first move that
    // is not legal, and an empty result tag is then judged from the position reached.
    if (!cgBoardInternals::Find(pos, *m, g)) break;
    if (ply % 2 == 0) {
      tokens.push_back(std::to_string(ply / 2 + 1) + ".");
    } else if (first) {
      tokens.push_back(std::to_string(ply / 2 + 1) + "...");
    }
    tokens.push_back(cgBoardInternals::San(pos, g));
    pos.Make(g);
    ++ply;
    first = false;
  }

  std::string result = tags.Result;
  if (result.empty()) {
    MoveList list;
    GenerateLegal(pos, list);
    // With no legal move left, an attacked king means the side to move has lost; otherwise it is
    // stalemate. Other kinds of draw are not worked out, so they need the result tag.
    if (list.size == 0) {
      if (pos.KingAttacked(pos.side)) {
        result = pos.side == kWhite ? "0-1" : "1-0";
      } else {
        result = "1/2-1/2";
      }
    } else {
      result = "*";
    }
  }
  tokens.push_back(result);

  auto tag = [](const std::string& name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    return "[" + name + " \"" + escaped + "\"]\n";
  };
  std::string out;
  out += tag("Event", tags.Event);
  out += tag("Site", tags.Site);
  out += tag("Date", tags.Date.empty() ? LocalDateTime("%Y.%m.%d") : tags.Date);
  out += tag("Round", tags.Round);
  out += tag("White", tags.White);
  out += tag("Black", tags.Black);
  out += tag("Result", result);
  if (startFen != kStartFen) {
    out += tag("SetUp", "1");
    out += tag("FEN", startFen);
  }
  out += "\n";
  std::string line;
  for (const auto& t : tokens) {
    // The extra 1 is the joining space: a line of 76 characters still takes "Nf3" (80) but moves
    // "Nf3+" to the next line.
    if (!line.empty() && line.size() + 1 + t.size() > 80) {
      out += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += t;
  }
  out += line + "\n";
  return out;
}

cgParseResult<cgPgnGame> cgNotation::ReadPgn(std::string_view text) {
  using Result = cgParseResult<cgPgnGame>;
  cgPgnGameText source;
  source.text = std::string(text);
  cgPgnRecord record;
  if (std::string error = ReadPgnRecord(source, record); !error.empty()) return Result::Fail(error);
  cgPgnGame game;
  game.tags = std::move(record.tags);
  game.result = std::move(record.result);
  game.startFen = std::move(record.startFen);
  std::vector<std::string> warnings;  // already in the record's warnings
  auto start = cgBoard::FromFen(game.startFen, &warnings);
  if (!start) return Result::Fail(start.error());
  game.board = std::move(start.value());
  for (const Move16 m : record.moves) {
    const bool white = game.board->whiteTurnToMove();
    // Rebuilt for every move, because the record has to be made from the position before the move
    // is played on the board.
    const BitPosition pos = cgBoardInternals::ToBits(*game.board, white);
    int promoted = 0;
    if (MoveType(m) == kPromotion) promoted = white ? PromotionKind(m) : -PromotionKind(m);
    game.board->move(cgBoardInternals::Record(*game.board, pos, m, promoted));
  }
  return Result::Ok(std::move(game));
}

// Cuts the text into games without checking their moves; each piece can go to ReadPgn on its own.
std::vector<std::string> cgNotation::SplitPgn(std::string_view text) {
  std::istringstream in{std::string(text)};
  cgPgnSplitter splitter(in);
  std::vector<std::string> games;
  cgPgnGameText game;
  while (splitter.Next(game)) games.push_back(std::move(game.text));
  return games;
}

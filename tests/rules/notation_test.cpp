/*
 * Checks the conversions between move records and text: engine coordinates, standard algebraic
 * notation (SAN), the game's full move list and PGN files. Most tests play coordinate moves on a
 * board, write text from it, and in many cases read that text back and compare full FENs or
 * coordinates. ToSan, ParseSan and ParseCoordinateMove work on the position before the move, while
 * writeFullNotation and WritePgn work from the history after the moves are played. The parsers
 * return a result whose ok() is checked before its value is used, and refused input must carry an
 * error text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "rules/cg_notation.h"
#include "test_util.h"

namespace {

// Call this after the moves are played, as it writes the whole history. The text ends with a space
// after the last move.
std::string Algebraic(const cgBoard& b) {
  return cgNotation(b).writeFullNotation(NotationType::Algebraic, FormatType::None);
}

TEST(Notation, WritesTheGameAsTheEngineReadsIt) {
  cgBoard b;
  Play(b, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"});
  EXPECT_EQ(Algebraic(b), "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 ");
  // The coordinate form has no move numbers and joins the two squares with a hyphen.
  EXPECT_EQ(cgNotation(b).writeFullNotation(NotationType::Coordinate, FormatType::None),
            "e2-e4 e7-e5 g1-f3 b8-c6 f1-b5 a7-a6 ");
  const std::string header =
      cgNotation(b).writeFullNotation(NotationType::Coordinate, FormatType::PGN);
  // Searching with rfind from position 0 tests for a prefix. It stops at the date's opening quote,
  // because the date's value is not fixed, and the next check picks up after it.
  EXPECT_EQ(header.rfind(" [Event \"Velmora\"]\n [Site \"Undefined site\"]\n [Date \"", 0), 0u);
  EXPECT_NE(
      header.find(
          "\"]\n [White \"Chessplayer1\"]\n [Black \"Chessplayer2\"]\n [Result \"1/2-1/2\"]\n"),
      std::string::npos);
  EXPECT_EQ(cgNotation(b).writeFullNotation(NotationType::Algebraic, FormatType::PGN),
            header + "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 ");
}

TEST(Notation, CapturesDisambiguationCastlingPromotion) {
  const struct {
    const char* fen;
    std::vector<std::string> moves;
    const char* text;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       {"e2e4", "d7d5", "e4d5"},
       "1. e4 d5 2. exd5 "},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", {"b1d2"}, "1. Nbd2 "},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", {"a1a3"}, "1. R1a3 "},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1g1"}, "1. O-O "},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", {"e8c8"}, "1. O-O-O "},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", {"e7e8q"}, "1. e8=Q "},
      {"4k3/8/8/8/8/8/3p4/K7 b - - 0 1", {"d2d1q"}, "1. d1=q "},
      {"8/7k/8/Q3Q3/8/8/7K/Q3Q3 w - - 0 1", {"a1c3"}, "1. Qa1c3 "},
  };
  // A file letter is enough for Nbd2, but the rooks on a1 and a5 share a file and need the rank.
  // The queen on a1 shares its file with a5 and its rank with e1, so it needs both. This writer
  // adds no check sign and gives black's promotion a lower-case letter: d1=q does check the king
  // on a1. ToSan differs on both points.
  for (const auto& c : cases) {
    auto b = FenBoard(c.fen);
    Play(*b, c.moves);
    EXPECT_EQ(Algebraic(*b), c.text) << c.fen;
  }
  // Black moving first: the count still starts at 1 with black's move.
  cgBoard black;
  black.setWhiteTurnToMove(false);
  Play(black, {"e7e5", "e2e4"});
  // Moves are paired by their place in the history, not by colour, so black's e5 and white's e4
  // share number 1. WritePgn numbers the same game as "1... e5 2. e4".
  EXPECT_EQ(Algebraic(black), "1. e5 e4 ");
}

// The fault: a knight pinned to its king made its twin's move carry a file letter.
TEST(NotationMended, DisambiguationCountsLegalMovesOnly) {
  // Both knights can reach e4, but the bishop on a5 pins the one on c3 to the king on e1. Only the
  // g3 knight has a legal move there, so no file letter is written.
  auto b = FenBoard("4k3/8/8/b7/8/2N3N1/8/4K3 w - - 0 1");
  auto m = cgNotation::ParseCoordinateMove(*b, "g3e4");
  ASSERT_TRUE(m.ok());
  // Must run before the move is played, because the rival pieces are looked up in the position the
  // move starts from.
  EXPECT_EQ(cgNotation::ToSan(*b, *m.value()), "Ne4");
  Play(*b, {"g3e4"});
  EXPECT_EQ(Algebraic(*b), "1. Ne4 ");
  // Without the pin the file is needed.
  auto free = FenBoard("4k3/8/8/8/8/2N3N1/8/4K3 w - - 0 1");
  Play(*free, {"g3e4"});
  EXPECT_EQ(Algebraic(*free), "1. Nge4 ");
}

TEST(Notation, ReadsEngineCoordinatesAsSpecified) {
  auto b = FenBoard("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  cgNotation n(*b);
  n.AddMove("e8g8", NotationType::Coordinate);
  ASSERT_TRUE(n.moves.back()->IsCastling());
  // Castling text names only the king's squares, 4 to 6. The reader fills in the rook's part, from
  // h8 (7) to f8 (5).
  EXPECT_EQ(n.moves.back()->from, 4);
  EXPECT_EQ(n.moves.back()->to, 6);
  EXPECT_EQ(n.moves.back()->AsCastling()->secondFrom, 7);
  EXPECT_EQ(n.moves.back()->AsCastling()->secondTo, 5);
  n.AddMove("e7e5", NotationType::Algebraic);
  // Algebraic text is not read here: AddMove leaves the list as it was, and MoveToCgMove returns
  // null.
  EXPECT_EQ(n.moves.size(), 1u);
  EXPECT_EQ(n.MoveToCgMove("e7e5", NotationType::Algebraic), nullptr);
  // Too short to name squares: the no-move record, not a crash.
  auto shortText = n.MoveToCgMove("e7", NotationType::Coordinate);
  ASSERT_NE(shortText, nullptr);
  EXPECT_EQ(shortText->from, shortText->to);
  n.AddMove("", NotationType::Coordinate);
  // Even empty text appends a record, with equal squares to mark that no move was read. It is
  // removed again so that the list holds just the castling move.
  EXPECT_EQ(n.moves.back()->from, n.moves.back()->to);
  n.moves.pop_back();
  // Black is to move, yet white's castling is still recognised: this reader goes by the pieces on
  // the squares, not by whose turn it is.
  auto hint = n.MoveToCgMove("e1g1", NotationType::Coordinate);
  ASSERT_TRUE(hint->IsCastling());
  EXPECT_EQ(hint->from, 60);
  EXPECT_EQ(hint->AsCastling()->secondFrom, 63);
  EXPECT_EQ(hint->AsCastling()->secondTo, 61);

  // The fault: an engine's en-passant capture read as a plain record left the taken pawn on
  // the board. It is read as an en-passant record now.
  auto ep = FenBoard("4k3/8/8/8/4p3/8/3P4/4K3 w - - 0 1");
  Play(*ep, {"d2d4"});
  // Built after d2d4 has been played, since e4d3 can be an en-passant capture only in that
  // position.
  cgNotation reply(*ep);
  reply.AddMove("e4d3", NotationType::Coordinate);
  ASSERT_TRUE(reply.moves.back()->IsEnPassant());
  ep->move(reply.moves.back());
  EXPECT_EQ(ep->At(35), 0) << "d4 is emptied";
  EXPECT_EQ(ep->At(43), -1);
  reply.AddMove("e8e7", NotationType::Coordinate);
  // The type is decided for each move on its own, so the king step after the capture is a plain
  // record.
  EXPECT_FALSE(reply.moves.back()->IsEnPassant());

  cgNotation kingless(*FenBoard("4k3/8/8/8/8/8/8/K7 b - - 0 1"));
  kingless.AddMove("e1g1", NotationType::Coordinate);
  // The white king stands on a1, so e1g1 is kept as a plain record from 60 to 62 instead of
  // castling.
  EXPECT_FALSE(kingless.moves.back()->IsCastling());
  EXPECT_EQ(kingless.moves.back()->from, 60);
  EXPECT_EQ(kingless.moves.back()->to, 62);
}

TEST(CoordinateMoves, ResolvedAgainstTheLegalMoves) {
  auto b = FenBoard("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  const struct {
    const char* text;
    bool ok;
    int promoted;
    const char* kind;  // "plain", "castle", "ep"
  } cases[] = {
      {"e1g1", true, 0, "castle"},  {"e1c1", true, 0, "castle"}, {"e5d6", true, 0, "ep"},
      {"b7a8q", true, 5, "plain"},  {"b7b8n", true, 3, "plain"}, {"b7b8", true, 5, "plain"},
      {" a1a7 ", true, 0, "plain"}, {"B7B8Q", false, 0, ""},     {"e1e3", false, 0, ""},
      {"e5e6q", false, 0, ""},      {"b7b8k", false, 0, ""},     {"e2e4", false, 0, ""},
      {"z9a1", false, 0, ""},       {"e1", false, 0, ""},        {"", false, 0, ""},
      {"e1g1x1", false, 0, ""},     {"h1h9", false, 0, ""},
  };
  // Outer spaces are ignored, and a promotion without a letter becomes a queen. Refused are
  // upper-case text, a promotion letter on a move that does not promote (e5e6q), a king as the
  // promoted piece, squares off the board and trailing characters.
  for (const auto& c : cases) {
    auto r = cgNotation::ParseCoordinateMove(*b, c.text);
    EXPECT_EQ(r.ok(), c.ok) << c.text << ": " << r.error();
    if (!r.ok()) {
      EXPECT_FALSE(r.error().empty());
      continue;
    }
    const auto& m = r.value();
    EXPECT_EQ(m->PromotedType, c.promoted) << c.text;
    EXPECT_EQ(m->IsCastling(), std::string(c.kind) == "castle") << c.text;
    EXPECT_EQ(m->IsEnPassant(), std::string(c.kind) == "ep") << c.text;
  }
  // Black's promotions carry black codes.
  auto black = FenBoard("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
  // The sign comes from the mover: a black rook is -2, and ToCoordinate still writes it as a
  // lower-case "r".
  EXPECT_EQ(cgNotation::ParseCoordinateMove(*black, "a2a1r").value()->PromotedType, -2);
  EXPECT_EQ(
      cgNotation::ToCoordinate(*black, *cgNotation::ParseCoordinateMove(*black, "a2a1r").value()),
      "a2a1r");
  // A saved plain record is replayed as the typed move it stands for.
  auto castle = cgNotation::ResolveMove(*b, 60, 62);
  // Two bare squares are enough to find the typed move: 60 to 62 is castling and 60 to 61 a plain
  // king step, while 60 to 44 (e1 to e3) matches no legal move and gives null.
  ASSERT_TRUE(castle && castle->IsCastling());
  EXPECT_EQ(cgNotation::ResolveMove(*b, 60, 61)->IsCastling(), false);
  EXPECT_EQ(cgNotation::ResolveMove(*b, 60, 44), nullptr);
}

TEST(San, WritesAndReadsStandardMoves) {
  const struct {
    const char* fen;
    const char* coord;
    const char* san;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", "exd5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", "b8=Q+"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "b8=N"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a1=Q+"},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
      {"8/7k/8/Q3Q3/8/8/7K/Q3Q3 w - - 0 1", "a1c3", "Qa1c3"},
      {"8/7k/8/Q3Q3/8/8/7K/Q3Q3 w - - 0 1", "a5c3", "Qa5c3"},
      {"8/7k/8/Q3Q3/8/8/7K/Q3Q3 w - - 0 1", "e5c3", "Qe5c3"},
      {"4k3/8/8/b7/8/2N3N1/8/4K3 w - - 0 1", "g3e4", "Ne4"},
      {"7k/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8", "Ra8+"},
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1a8", "Ra8#"},
  };
  // Each move goes from coordinates to SAN and back, so writer and reader have to agree. The last
  // two rows differ only in the white king: on e1 it lets the black king step to the seventh rank,
  // giving "+", while on g6 it covers g7 and h7, giving "#".
  for (const auto& c : cases) {
    auto b = FenBoard(c.fen);
    auto m = cgNotation::ParseCoordinateMove(*b, c.coord);
    ASSERT_TRUE(m.ok()) << c.coord << " " << m.error();
    EXPECT_EQ(cgNotation::ToSan(*b, *m.value()), c.san) << c.fen;
    auto back = cgNotation::ParseSan(*b, c.san);
    ASSERT_TRUE(back.ok()) << c.san << ": " << back.error();
    EXPECT_EQ(cgNotation::ToCoordinate(*b, *back.value()), c.coord) << c.san;
    // Working out SAN must not leave a trace in squares, turn, rights or clocks.
    EXPECT_EQ(b->GetFullFen(), FenBoard(c.fen)->GetFullFen()) << "SAN leaves the board alone";
  }
  // What players write besides the strict form, and what is refused.
  auto b = FenBoard("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  const struct {
    const char* text;
    const char* coord;  // null: refused
  } reads[] = {
      {"0-0", "e1g1"},    {"O-O-O+", "e1c1"}, {"exd6e.p.", "e5d6"}, {"exd6 ep", nullptr},
      {"bxa8Q", "b7a8q"}, {"b8=R", "b7b8r"},  {"Ra1d1!?", "a1d1"},  {"Rd1", "a1d1"},
      {"Kf1", "e1f1"},    {"Ke3", nullptr},   {"e4", nullptr},      {"", nullptr},
      {"Qh5", nullptr},   {"xx", nullptr},
  };
  // Zeros for castling, a missing "=", trailing "!?" and more origin squares than needed are all
  // accepted. "e.p." is read when attached to the move, but " ep" after a space is refused. "Rd1"
  // is not ambiguous, as the king on e1 blocks the rook on h1.
  for (const auto& r : reads) {
    auto m = cgNotation::ParseSan(*b, r.text);
    if (r.coord == nullptr) {
      EXPECT_FALSE(m.ok()) << r.text;
      EXPECT_FALSE(m.error().empty());
    } else {
      ASSERT_TRUE(m.ok()) << r.text << ": " << m.error();
      EXPECT_EQ(cgNotation::ToCoordinate(*b, *m.value()), r.coord) << r.text;
    }
  }
  auto knights = FenBoard("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  // The knights on b1 and f3 both reach d2, so the bare form is refused instead of picking one.
  // Either the file (f) or the rank (3) settles it.
  EXPECT_NE(cgNotation::ParseSan(*knights, "Nd2").error().find("ambiguous"), std::string::npos);
  EXPECT_TRUE(cgNotation::ParseSan(*knights, "Nfd2").ok());
  EXPECT_TRUE(cgNotation::ParseSan(*knights, "N3d2").ok());
}

std::string Movetext(const std::string& pgn) {
  // The first blank line separates the tags from the moves. Without one the result is empty, which
  // makes the comparison in the calling test fail.
  const size_t blank = pgn.find("\n\n");
  return blank == std::string::npos ? "" : pgn.substr(blank + 2);
}

bool HasTag(const std::string& pgn, const std::string& tag) {
  // Including the newline means the tag has to end its line, so a tag followed by other text does
  // not count.
  return pgn.find(tag + "\n") != std::string::npos;
}

TEST(Pgn, WritesEverySpecialMove) {
  cgBoard b;
  // One game covers en passant (e5f6), a capture that promotes (g7h8q), castling on both sides and
  // checks.
  Play(b, {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "b8c6", "f6g7", "d8d6", "g7h8q", "c8e6", "g1f3",
           "e8c8", "f1e2", "g8f6", "e1g1", "d6h2", "g1h2", "f6g4"});
  cgPgnTags tags;
  tags.Site = "Test room";
  tags.Date = "2026.12.23";
  tags.Round = "3";
  tags.White = "Player";
  tags.Black = "Engine";
  const std::string pgn = cgNotation(b).WritePgn(tags);
  EXPECT_EQ(
      pgn.rfind("[Event \"Velmora\"]\n[Site \"Test room\"]\n[Date \"2026.12.23\"]\n[Round \"3\"]\n"
                "[White \"Player\"]\n[Black \"Engine\"]\n[Result \"*\"]\n\n",
                0),
      0u)
      << pgn;
  // A game from the normal start position carries no FEN tag, as a reader can assume that
  // position.
  EXPECT_EQ(pgn.find("[FEN"), std::string::npos);
  // The first line is 79 characters long. Adding " 8." would make it 82, past the limit of 80, so
  // the line breaks there.
  EXPECT_EQ(Movetext(pgn),
            "1. e4 d5 2. e5 f5 3. exf6 Nc6 4. fxg7 Qd6 5. gxh8=Q Be6 6. Nf3 O-O-O 7. Be2 Nf6\n"
            "8. O-O Qxh2+ 9. Kxh2 Ng4+ *\n");

  // The reader gives back the same game.
  auto read = cgNotation::ReadPgn(pgn);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->result, "*");
  EXPECT_EQ(read->board->GetFullFen(), b.GetFullFen());
  EXPECT_EQ(read->tags.size(), 7u);
  EXPECT_EQ(read->tags[1].second, "Test room");
  // Writing the game that was read gives the same text again, so nothing in the moves or the
  // result is lost on the way.
  EXPECT_EQ(cgNotation(*read->board).WritePgn(tags), pgn);
}

TEST(Pgn, BlackFirstAndPositionsGetTheirFen) {
  cgBoard b;
  b.setWhiteTurnToMove(false);
  Play(b, {"e7e5", "e2e4"});
  cgPgnTags tags;
  const std::string pgn = cgNotation(b).WritePgn(tags);
  EXPECT_TRUE(HasTag(pgn, "[SetUp \"1\"]"));
  // The tag holds the position before the first move, not the current one, so the reader can
  // replay the moves from it.
  EXPECT_TRUE(HasTag(pgn, "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]"));
  EXPECT_EQ(Movetext(pgn), "1... e5 2. e4 *\n");
  auto read = cgNotation::ReadPgn(pgn);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->board->GetFullFen(), b.GetFullFen());

  // Today's date in the PGN form when none is given.
  const size_t date = pgn.find("[Date \"");
  ASSERT_NE(date, std::string::npos);
  // Skips the seven characters of the tag's opening, up to and including the quote, to reach the
  // ten-character date.
  const std::string value = pgn.substr(date + 7, 10);
  EXPECT_EQ(value.size(), 10u);
  EXPECT_EQ(value[4], '.');
  EXPECT_EQ(value[7], '.');

  // A mate writes "#" and its real result.
  cgBoard fool;
  Play(fool, {"f2f3", "e7e5", "g2g4", "d8h4"});
  const std::string mated = cgNotation(fool).WritePgn(tags);
  // The tags passed in name no winner, so the mate on the board decides the result.
  EXPECT_TRUE(HasTag(mated, "[Result \"0-1\"]"));
  EXPECT_EQ(Movetext(mated), "1. f3 e5 2. g4 Qh4# 0-1\n");
  // A caller's result (a draw by repetition, a resignation) is kept.
  tags.Result = "1-0";
  // A result set by the caller wins over the board, even here, where black has given mate.
  EXPECT_TRUE(HasTag(cgNotation(fool).WritePgn(tags), "[Result \"1-0\"]"));
}

TEST(Pgn, LongGamesWrapAtEightyColumns) {
  cgBoard b;
  // Four half-moves bring the knights home again, so 30 rounds make 120 half-moves, or 60 numbered
  // moves.
  for (int i = 0; i < 30; ++i) Play(b, {"g1f3", "g8f6", "f3g1", "f6g8"});
  const std::string text = Movetext(cgNotation(b).WritePgn(cgPgnTags{}));
  std::istringstream lines(text);
  std::string line, joined;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_NE(line.back(), ' ');
    // Lines are joined with one space. The joined text reads correctly only if breaks fall between
    // words and each replaces a single space.
    joined += (joined.empty() ? "" : " ") + line;
    ++count;
  }
  EXPECT_GT(count, 3);
  EXPECT_EQ(joined.substr(0, 24), "1. Nf3 Nf6 2. Ng1 Ng8 3.");
  EXPECT_EQ(joined.substr(joined.size() - 13), "60. Ng1 Ng8 *");
}

TEST(Pgn, ReaderSkipsCommentsAndVariationsAndNamesBadMoves) {
  const char* pgn =
      "[Event \"Club \\\"night\\\"\"]\n[Result \"1-0\"]\n\n"
      "1. e4 {best by test} e5 (1... c5 2. Nf3 (2. c3) d6) 2. Nf3 $1 Nc6 ; a comment\n"
      "3.Bb5 a6 4. Ba4 Nf6 5. O-O 1-0\n";
  // Skipped here are a brace comment, a variation nested in another, the "$1" mark and a comment
  // from ";" to the end of its line. "3.Bb5" without a space is read as well.
  auto r = cgNotation::ReadPgn(pgn);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->result, "1-0");
  EXPECT_EQ(r->tags[0].second, "Club \"night\"");
  // Nine half-moves belong to the main line. A move taken from a variation would change this count
  // or the position below.
  EXPECT_EQ(r->board->moves.size(), 9u);
  EXPECT_EQ(r->board->GetFen(), "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1/");

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"1. e4 e5 2. Nf3 Nf6 3. Ke3 *", "line 1: 'Ke3' is not a legal move here"},
      {"1. e4 e5\n2. Nf3 Ke6 *", "line 2: 'Ke6' is not a legal move here"},
      {"[FEN \"8/8/8 w - - 0 1\"]\n\n*", "FEN tag: FEN placement has 3 ranks"},
      {"[Event \"x\"\n1. e4", "not closed"},
      {"1. e4\n{never closed", "line 2: the comment that opens here is not closed"},
  };
  // Errors name the line of the bad move, or the line where an unclosed comment opens, counted
  // from 1. A bad FEN tag passes on the FEN reader's own message.
  for (const auto& c : bad) {
    auto e = cgNotation::ReadPgn(c.text);
    ASSERT_FALSE(e.ok()) << c.text;
    EXPECT_NE(e.error().find(c.error), std::string::npos) << e.error();
  }
  // A game from a position with black to move.
  auto fen = cgNotation::ReadPgn(
      "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/p7/4K3 b - - 0 1\"]\n\n1... a1=Q+ 2. Kd2 *");
  ASSERT_TRUE(fen.ok()) << fen.error();
  // Square 56 is a1 and -5 a black queen, so the game was replayed from the position in the tag,
  // with black moving first.
  EXPECT_EQ(fen->board->At(56), -5);
  EXPECT_EQ(fen->startFen, "4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
}

}  // namespace

// PGN files as other programs write them, imported into a library: each row is a small file
// with what must be imported and skipped, and every message with its line and game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/cg_notation.h"
#include "session/game_library.h"

namespace {

// One file and the whole report expected from it. Messages are compared complete and in order, so
// a change of wording in the importer shows up here.
struct ImportCase {
  const char* name;
  // A std::string and not a char pointer, because some rows hold zero bytes; those rows pass an
  // explicit length so that the text does not end at the first zero.
  std::string file;
  int imported;
  int skipped;
  std::vector<std::string> errors;
  std::vector<std::string> warnings = {};
  // The Event tags of the stored games, oldest first; empty: not checked.
  std::vector<std::string> events = {};
};

// Joins the Event tags as "A;B;". List returns the newest game first, so it is walked backwards to
// give the order of import. A game that cannot be read or has no Event tag shows as "?".
std::string Events(GameLibrary& library) {
  std::string out;
  const std::vector<LibraryGame> games = library.List();
  for (auto it = games.rbegin(); it != games.rend(); ++it) {
    auto read = cgNotation::ReadPgn(it->pgn);
    std::string event = "?";
    if (read)
      for (const auto& [tag, value] : read->tags)
        if (tag == "Event") event = value;
    out += event + ";";
  }
  return out;
}

const std::string kGame = "[Event \"A\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 *\n\n";
const std::string kOther = "[Event \"B\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. d4 d5 2. c4 *\n\n";

// A lone CR, a lone LF and a CRLF pair each end one line. Unreadable bytes before a game give a
// warning and cost nothing, but inside a game they are an error and the game is skipped. An
// unclosed comment or variation is reported at the line where it opens. The shuffled start has no
// Variant tag, so the position alone marks it as Chess960. A false castling right is dropped with
// a warning and the game is kept. A repeated game counts as skipped without any message.
const ImportCase kCases[] = {
    {"brace_in_tag_and_line_comment",
     "[Event \"A {x\"]\n\n1. e4 *\n\n[Event \"B\"]\n\n1. d4 ; a comment {\n1... d5 *\n\n"
     "[Event \"C\"]\n\n1. c4 *\n\n[Event \"D\"]\n\n1. Nf3 *\n",
     4,
     0,
     {},
     {},
     {"A {x", "B", "C", "D"}},
    {"cr_only_line_ends",
     "[Event \"A\"]\r\r1. e4 *\r\r[Event \"B\"]\r\r1. d4 *\r\r[Event \"C\"]\r\r1. e4 e5 2. Kf3 *\r",
     2,
     1,
     {"line 11 (game 3): 'Kf3' is not a legal move here"}},
    {"mixed_line_ends",
     "[Event \"A\"]\r\n\r\n1. e4 *\r\n\r\n[Event \"B\"]\n\n1. d4 *\n\n[Event \"C\"]\r\r1. Kd2 *\r",
     2,
     1,
     {"line 11 (game 3): 'Kd2' is not a legal move here"}},
    {"games_without_tags",
     "1. e4 e5 1-0\n\n1. d4 d5 0-1\n1. c4 *\n\n1. e4 e5 2. Ke3 *\n",
     3,
     1,
     {"line 6 (game 4): 'Ke3' is not a legal move here"}},
    {"unclosed_variation",
     "[Event \"A\"]\n\n1. e4 e5\n(1... c5 2. Nf3 *\n\n[Event \"B\"]\n\n1. d4 d5 *\n",
     1,
     1,
     {"line 4 (game 1): the variation that opens here is not closed"},
     {},
     {"B"}},
    {"binary_before_a_game",
     std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR{\x01\x02", 20) + "\n" + kGame,
     1,
     0,
     {},
     {"line 1: bytes that are not PGN text skipped up to line 5"},
     {"A"}},
    {"binary_inside_a_game",
     "[Event \"X\"]\n\n1. e4 " + std::string("\x01\x02{\x7f", 4) + "\nmore\n" + kGame,
     1,
     1,
     {"line 3 (game 1): bytes that are not PGN text; the game is skipped"},
     {},
     {"A"}},
    {"byte_order_mark",
     "\xEF\xBB\xBF[Event \"A\"]\n\n1. e4 *\n\n[Event \"B\"]\n\n1. d4 *\n",
     2,
     0,
     {},
     {},
     {"A", "B"}},
    {"coordinate_moves", "[Event \"A\"]\n\n1. g1f3 d7d5 2. e2e4 d5e4 3. e1e2 b8c6 *\n", 1, 0, {}},
    {"variant_tag",
     "[Event \"A\"]\n[Variant \"Antichess\"]\n\n1. e3 e6 *\n\n[Event \"B\"]\n[Variant \"Standard\"]"
     "\n\n1. e4 *\n\n[Event \"C\"]\n[Variant \"crazyhouse\"]\n\n1. e4 *\n",
     1,
     2,
     {"game 1: variant Antichess is not supported", "game 3: variant crazyhouse is not supported"},
     {},
     {"B"}},
    {"shuffled_start_fen",
     "[Event \"A\"]\n[SetUp \"1\"]\n[FEN \"bnrbkrqn/pppppppp/8/8/8/8/PPPPPPPP/BNRBKRQN w KQkq - 0 "
     "1\"]\n\n1. e4 *\n\n" +
         kGame,
     1,
     1,
     {"game 1: variant Chess960 is not supported"}},
    {"stale_castling_right",
     "[Event \"A\"]\n[SetUp \"1\"]\n[FEN \"r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - 0 1\"]\n\n"
     "1... Rd7 2. O-O-O *\n",
     1,
     0,
     {},
     {"line 3 (game 1): FEN castling right 'q' dropped: the black king is not on e8"}},
    {"illegal_move_names_its_line",
     kGame + kOther + "[Event \"C\"]\n\n1. e4 e5 2. Nf3 Nc6\n3. Bc4 Nf6 4. d3 Be7\n5. Qxf7 *\n",
     2,
     1,
     {"line 17 (game 3): 'Qxf7' is not a legal move here"}},
    {"comment_open_at_the_end",
     kGame + "[Event \"B\"]\n\n1. e4 {never\nclosed\n",
     1,
     1,
     {"line 9 (game 2): the comment that opens here is not closed"}},
    // The same tags and moves twice: the second is already in the library when it is read.
    {"the_same_game_twice", kGame + kOther + kGame, 2, 1, {}, {}, {"A", "B"}},
    {"garbage_only",
     std::string("\x00\x01\x02\x03", 4),
     0,
     0,
     {},
     {"line 1: bytes that are not PGN text skipped to the end of the file"}},
};

class PgnImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(PgnImport, CountsEveryGameAndNamesTheLine) {
  const ImportCase& c = GetParam();
  auto library = GameLibrary::InMemory();
  const PgnImportReport report = library->ImportPgnText(c.file, "Player");
  // A failure concerns the import as a whole; bad games or a file of pure garbage must not cause
  // one.
  EXPECT_TRUE(report.failure.empty()) << report.failure;
  EXPECT_EQ(report.imported, c.imported);
  EXPECT_EQ(report.Skipped(), c.skipped);
  // Each game found is either imported or skipped. Garbage outside games is not counted, so the
  // garbage_only row has zero games.
  EXPECT_EQ(report.imported + report.Skipped(), report.games);
  EXPECT_EQ(report.errors, c.errors);
  EXPECT_EQ(report.warnings, c.warnings);
  // The library starts empty in memory for each row, so its count is exactly what this import
  // stored.
  EXPECT_EQ(library->Count(), c.imported);
  // Counts alone would not show which game was lost, so rows where that matters also name the
  // survivors.
  if (!c.events.empty()) {
    std::string expected;
    for (const std::string& e : c.events) expected += e + ";";
    EXPECT_EQ(Events(*library), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, PgnImport, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Coordinate moves are read as the moves they name and stored games export in SAN.
TEST(PgnImport, CoordinateMovesExportAsSan) {
  // White's king takes the pawn on f3 with e2f3, so f3f2 would start from a white piece on black's
  // turn and the whole game is refused.
  auto read = cgNotation::ReadPgn(
      "1. g1f3 d7d5 2. e2e4 d5e4 3. e1e2 b8c6 4. a2a4 e7e5 5. a4a5 "
      "b7b5 6. a5b6 e4f3 7. e2f3 f3f2 *");
  ASSERT_FALSE(read.ok()) << "f3f2 names no piece of black";
  EXPECT_EQ(read.error(), "line 1: 'f3f2' is not a legal move here");
  // Covers the moves whose SAN differs most from their coordinates: a5b6 is en passant and becomes
  // axb6, and the fifth letter in g2h1n becomes the promotion in gxh1=N.
  auto game = cgNotation::ReadPgn(
      "1. g1f3 d7d5 2. e2e4 d5e4 3. a2a4 e7e5 4. a4a5 b7b5 5. a5b6 "
      "e4f3 6. d2d4 f3g2 7. f1d3 g2h1n *");
  ASSERT_TRUE(game.ok()) << game.error();
  const std::string pgn = cgNotation(*game->board).WritePgn(cgPgnTags{});
  EXPECT_NE(pgn.find("1. Nf3 d5 2. e4 dxe4 3. a4 e5 4. a5 b5 5. axb6 exf3 6. d4 fxg2 7. Bd3 "
                     "gxh1=N"),
            std::string::npos)
      << pgn;
}

}  // namespace

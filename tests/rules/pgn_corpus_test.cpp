/*
 * Reads a file of awkward PGN games, splits it and checks game by game that the reader either
 * reaches the expected final position or refuses with the expected words. Further tests look at
 * tag values, at a game that starts with Black to move and is written out again, and at splitting
 * texts with no games or no blank lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rules/cg_notation.h"

namespace {

// A file that cannot be opened gives an empty string, which then shows up as a failed count of
// seven games in the tests that use it.
std::string Corpus() {
  std::ifstream in(VELMORA_SOURCE_DIR "/tests/data/pgn/awkward.pgn");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct CorpusCase {
  const char* name;
  int plies;          // -1: the game is refused
  const char* probe;  // final placement when read, a part of the error when refused
};

// The int is the game's place in the corpus file, so inserting a game there shifts the rows after
// it.
class PgnCorpus : public ::testing::TestWithParam<std::pair<int, CorpusCase>> {};

TEST_P(PgnCorpus, ReadsOrRefusesWithTheMoveNumber) {
  const auto& [index, c] = GetParam();
  const std::vector<std::string> games = cgNotation::SplitPgn(Corpus());
  ASSERT_EQ(games.size(), 7u);
  auto read = cgNotation::ReadPgn(games[static_cast<size_t>(index)]);
  // Refused games must return here, since the checks below dereference the result.
  if (c.plies < 0) {
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(c.probe), std::string::npos) << read.error();
    return;
  }
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(static_cast<int>(read->board->moves.size()), c.plies);
  EXPECT_EQ(read->board->GetFen(), c.probe);
}

// In fen_black_first, Kb3, Kd2, b1=Q and Ke3 make the 4 plies. The probes hold the eight ranks,
// each closed by a slash, with no side to move.
INSTANTIATE_TEST_SUITE_P(
    Awkward, PgnCorpus,
    ::testing::Values(
        std::pair{0, CorpusCase{"clocks_nags_variations", 16,
                                "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N2/PP1P1PPP/RNBQR1K1/"}},
        std::pair{1, CorpusCase{"castling_with_zeros", 16,
                                "2kr3r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPP1QPPP/R4RK1/"}},
        std::pair{2, CorpusCase{"fen_black_first", 4, "8/8/8/8/8/1k2K3/8/1q6/"}},
        std::pair{3, CorpusCase{"illegal_move", -1, "'Ke3' is not a legal move here"}},
        std::pair{4, CorpusCase{"lower_case_promotion_en_passant", 3, "4k3/8/3P4/8/8/8/4K3/6q1/"}},
        std::pair{5, CorpusCase{"comment_with_tag_line", 3,
                                "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR/"}},
        std::pair{6, CorpusCase{"unterminated_comment", -1,
                                "the comment that opens here is not closed"}}),
    [](const auto& info) { return std::string(info.param.second.name); });

TEST(PgnCorpus, TagsKeepEscapesAndBlackStartsAtItsMoveNumber) {
  const std::vector<std::string> games = cgNotation::SplitPgn(Corpus());
  ASSERT_EQ(games.size(), 7u);
  auto club = cgNotation::ReadPgn(games[1]);
  ASSERT_TRUE(club.ok());
  EXPECT_EQ(club->tags[0].second, "Club \"night\" \\ friends");
  auto study = cgNotation::ReadPgn(games[2]);
  ASSERT_TRUE(study.ok());
  EXPECT_EQ(study->result, "0-1");
  // Written again, the game keeps its FEN and its first move number.
  const std::string again = cgNotation(*study->board).WritePgn(cgPgnTags{});
  EXPECT_NE(again.find("[FEN \"8/8/8/8/8/2k5/1p6/3K4 b - - 0 60\"]"), std::string::npos);
  // Black's first move completes move 60, hence the three dots, and White's Kd2 opens move 61.
  EXPECT_NE(again.find("60... Kb3 61. Kd2 b1=Q 62. Ke3"), std::string::npos) << again;
}

TEST(PgnSplit, EmptyAndTagOnlyTexts) {
  EXPECT_TRUE(cgNotation::SplitPgn("").empty());
  EXPECT_TRUE(cgNotation::SplitPgn("\n\n  \n").empty());
  // Two games without blank lines between them.
  EXPECT_EQ(cgNotation::SplitPgn("[A \"1\"]\n1. e4 *\n[B \"2\"]\n1. d4 *\n").size(), 2u);
}

}  // namespace

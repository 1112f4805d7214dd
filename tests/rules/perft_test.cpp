/*
 * Counts the leaf positions of the legal move tree and compares them with reference numbers from
 * EPD files. PerftCount is held against the files directly; ApiPerft then walks the same positions
 * through the public move and revert calls and must reach the same totals. PerftDivide is checked
 * by adding up its counts per root move.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rules/cg_board.h"
#include "rules/perft.h"
#include "test_util.h"

namespace {

struct PerftCase {
  std::string id;
  std::string fen;
  std::vector<std::pair<int, uint64_t>> depths;
};

// Splits each line at the semicolons: first the FEN, then fields in any order, where "D3 97862"
// becomes the pair {3, 97862}. Blank lines and lines starting with # are skipped. A file that
// cannot be opened fails the test and yields an empty list.
std::vector<PerftCase> ReadEpd(const std::string& name) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/data/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<PerftCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string part;
    PerftCase c;
    std::getline(fields, c.fen, ';');
    while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
    while (std::getline(fields, part, ';')) {
      std::stringstream p(part);
      std::string key;
      p >> key;
      if (key == "id") {
        p >> c.id;
      } else if (key.size() > 1 && key[0] == 'D') {
        uint64_t nodes = 0;
        p >> nodes;
        c.depths.emplace_back(std::stoi(key.substr(1)), nodes);
      }
    }
    cases.push_back(c);
  }
  return cases;
}

// The same count through the public API: strict legal moves, move and revert on cgBoard, each
// promotion tried as all four pieces. Slow, so it runs to small depths only.
uint64_t ApiPerft(cgBoard& board, int depth) {
  if (depth == 0) return 1;
  uint64_t nodes = 0;
  for (const auto& m : board.findStrictLegalMoves(board.whiteTurnToMove())) {
    // A pawn arriving below square 8 or from 56 up stands on the last rank of its side.
    const bool promotes = std::abs(board.At(m->from)) == 1 && (m->to < 8 || m->to >= 56);
    const int sign = board.At(m->from) > 0 ? 1 : -1;
    for (int kind : promotes ? std::vector<int>{5, 2, 4, 3} : std::vector<int>{0}) {
      // Each promotion piece gets its own record, so the one in the move list stays as it was. For
      // other moves the kind is 0, which the sign leaves at 0.
      auto copy = m->duplicate();
      copy->PromotedType = sign * kind;
      const std::string before = board.GetFullFen();
      board.move(copy);
      nodes += ApiPerft(board, depth - 1);
      board.revert();
      // Comparing after each revert names the move that was not undone, where a wrong total would
      // only show that something is off.
      EXPECT_EQ(before, board.GetFullFen()) << "revert of " << copy->ToString();
    }
  }
  return nodes;
}

class PerftFile : public ::testing::TestWithParam<const char*> {};

TEST_P(PerftFile, CountsMatchTheReference) {
  const auto cases = ReadEpd(GetParam());
  // With no cases the loop below would check nothing and pass.
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    auto board = FenBoard(c.fen);
    for (const auto& [depth, nodes] : c.depths)
      EXPECT_EQ(PerftCount(*board, depth), nodes) << c.id << " depth " << depth;
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, PerftFile,
                         ::testing::Values("perft.epd", "rules_perft_tricky.epd"));

TEST(PerftApi, RecordsMoveAndRevertAgreeWithTheGenerator) {
  // Shallow depths from every reference position: the move records, en passant from the
  // history, castling counters and promotion through move/revert give the same tree.
  for (const auto& c : ReadEpd("perft.epd")) {
    auto board = FenBoard(c.fen);
    const int depth = c.id == "position3" ? 4 : 3;
    // If the file lacked the chosen depth, this would stay 0 and the comparison would fail.
    uint64_t expected = 0;
    for (const auto& [d, nodes] : c.depths)
      if (d == depth) expected = nodes;
    EXPECT_EQ(ApiPerft(*board, depth), expected) << c.id;
  }
  for (const auto& c : ReadEpd("rules_perft_tricky.epd")) {
    auto board = FenBoard(c.fen);
    EXPECT_EQ(ApiPerft(*board, 3), PerftCount(*board, 3)) << c.id;
  }
}

TEST(PerftDivide, SplitsTheCountByRootMove) {
  auto board = FenBoard("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const auto divide = PerftDivide(*board, 3);
  // The position has 48 legal moves; their subtrees at depth 3 must add up to 97862. Castling is
  // listed under the king's own squares.
  ASSERT_EQ(divide.size(), 48u);
  uint64_t sum = 0;
  bool castles = false;
  for (const auto& [move, n] : divide) {
    sum += n;
    if (move == "e1g1") castles = true;
  }
  EXPECT_EQ(sum, 97862u);
  EXPECT_TRUE(castles);
}

}  // namespace

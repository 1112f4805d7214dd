/*
 * Plays random games from four positions, counts the move tree three plies deep at sampled points
 * and has Stockfish count the same positions. All positions go to the engine in one command file,
 * and its answers are matched to ours by order. The test is skipped where the engine is not
 * installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "rules/cg_board.h"
#include "rules/perft.h"
#include "test_util.h"

namespace {

const char* kStockfish = "/usr/games/stockfish";

// Positions reached by random play through the public API, written with GetFullFen, counted by
// us and by Stockfish's "go perft": a wrong move, a wrong revert or a wrong FEN field shows up
// as a different count.
TEST(StockfishCrossCheck, RandomGamesCountTheSame) {
  if (access(kStockfish, X_OK) != 0) GTEST_SKIP() << "no Stockfish at " << kStockfish;
  std::mt19937 rng(20261223);
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  std::vector<std::pair<std::string, uint64_t>> positions;
  for (int game = 0; game < 60; ++game) {
    auto b = FenBoard(starts[game % 4]);
    const int plies = static_cast<int>(rng() % 90);
    for (int i = 0; i < plies; ++i) {
      auto legal = b->findStrictLegalMoves(b->whiteTurnToMove());
      if (legal.empty()) break;
      // The promotion piece is set on a copy, leaving the record in the legal list alone.
      auto m = legal[rng() % legal.size()]->duplicate();
      const int code = b->At(m->from);
      if (std::abs(code) == 1 && (m->to < 8 || m->to >= 56)) {
        const int kinds[4] = {5, 2, 3, 4};
        m->PromotedType = (code > 0 ? 1 : -1) * kinds[rng() % 4];
      }
      b->move(m);
      // About one position in six is kept. Sixty games of 0 to 89 plies give some 445 at most on
      // average, which leaves room above the 200 demanded below.
      if (rng() % 6 == 0) positions.emplace_back(b->GetFullFen(), PerftCount(*b, 3));
    }
  }
  ASSERT_GT(positions.size(), 200u);

  const std::string dir = testing::TempDir();
  // The process id keeps test runs at the same time from sharing a file.
  const std::string commands = dir + "/velmora_rules_cross_check_" + std::to_string(getpid());
  {
    // The inner block closes the stream, so the commands are completely on disk before the engine
    // reads them.
    std::ofstream out(commands);
    out << "setoption name Threads value 1\n";
    for (const auto& [fen, nodes] : positions) out << "position fen " << fen << "\ngo perft 3\n";
    out << "quit\n";
  }
  FILE* engine = popen((std::string(kStockfish) + " < " + commands).c_str(), "r");
  ASSERT_NE(engine, nullptr);
  std::vector<uint64_t> counts;
  char line[4096];
  while (std::fgets(line, sizeof line, engine) != nullptr) {
    const std::string text = line;
    // The label is 15 characters long, and stoull skips the space in front of the number.
    if (text.rfind("Nodes searched:", 0) == 0) counts.push_back(std::stoull(text.substr(15)));
  }
  pclose(engine);
  std::remove(commands.c_str());
  // Answers carry no position, so one missing count would shift the pairs that follow it.
  ASSERT_EQ(counts.size(), positions.size());
  for (size_t i = 0; i < counts.size(); ++i)
    EXPECT_EQ(positions[i].second, counts[i]) << positions[i].first;
}

}  // namespace

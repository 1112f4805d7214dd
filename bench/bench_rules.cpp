/*
 * Times the chess rules code: move generation, check detection, make and take back, FEN output,
 * move parsing, perft and opening lookup. The position benchmarks build one board from a FEN
 * before the timed loop and reuse it in every iteration, so whatever the loop does to the board
 * must be undone before the next pass. The opening benchmark instead plays its own games up front
 * and times only their classification. Results go to DoNotOptimize or into a node total, so the
 * compiler cannot drop the work.
 */
#include <benchmark/benchmark.h>

#include "rules/cg_board.h"
#include "rules/cg_notation.h"
#include "rules/opening_names.h"
#include "rules/perft.h"

namespace {

// A typical middlegame: both sides developed, castled, pieces in contact.
const char* kMiddlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";
// A well-known perft test position, dense with castling, pins and captures. White is to move,
// which is why its move benchmark can pass a plain true.
const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The FEN has to parse, because the result is unwrapped without a check. The caller owns the
// returned board.
std::unique_ptr<cgBoard> Board(const char* fen) {
  return std::move(cgBoard::FromFen(fen).value());
}

void BM_FindStrictLegalMoves(benchmark::State& state) {
  auto board = Board(kMiddlegame);
  for (auto _ : state) {
    auto moves = board->findStrictLegalMoves(board->whiteTurnToMove());
    // The list is built and freed in each pass, so its allocation counts in the time.
    benchmark::DoNotOptimize(moves.data());
  }
}
BENCHMARK(BM_FindStrictLegalMoves);

void BM_FindStrictLegalMovesKiwipete(benchmark::State& state) {
  auto board = Board(kKiwipete);
  for (auto _ : state) {
    auto moves = board->findStrictLegalMoves(true);
    benchmark::DoNotOptimize(moves.data());
  }
}
BENCHMARK(BM_FindStrictLegalMovesKiwipete);

void BM_IsChecked(benchmark::State& state) {
  auto board = Board(kMiddlegame);
  for (auto _ : state) benchmark::DoNotOptimize(board->isChecked(true));
}
BENCHMARK(BM_IsChecked);

// The list is generated once and stays valid because each move is reverted before the next is
// made.
void BM_MoveRevert(benchmark::State& state) {
  auto board = Board(kMiddlegame);
  const auto moves = board->findStrictLegalMoves(true);
  for (auto _ : state) {
    for (const auto& m : moves) {
      board->move(m);
      board->revert();
    }
  }
  // One item is one move and revert pair: 30 moves over 1,000 iterations would count as 30,000.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(moves.size()));
}
BENCHMARK(BM_MoveRevert);

void BM_GetFullFen(benchmark::State& state) {
  auto board = Board(kMiddlegame);
  for (auto _ : state) benchmark::DoNotOptimize(board->GetFullFen());
}
BENCHMARK(BM_GetFullFen);

void BM_ParseCoordinateMove(benchmark::State& state) {
  auto board = Board(kMiddlegame);
  for (auto _ : state) benchmark::DoNotOptimize(cgNotation::ParseCoordinateMove(*board, "e1g1"));
}
BENCHMARK(BM_ParseCoordinateMove);

// Perft with bulk counting at the leaves, single thread; items per second is the node rate.
void BM_PerftStart6(benchmark::State& state) {
  auto board = Board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  uint64_t nodes = 0;
  for (auto _ : state) nodes += PerftCount(*board, 6);
  // The total already covers all iterations, so it is not multiplied by their number.
  state.SetItemsProcessed(static_cast<int64_t>(nodes));
}
BENCHMARK(BM_PerftStart6)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PerftKiwipete5(benchmark::State& state) {
  auto board = Board(kKiwipete);
  uint64_t nodes = 0;
  for (auto _ : state) nodes += PerftCount(*board, 5);
  state.SetItemsProcessed(static_cast<int64_t>(nodes));
}
BENCHMARK(BM_PerftKiwipete5)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// Naming the openings of 10,000 games of 60 half-moves: each starts on a line of the table and
// goes on with pseudo-random legal moves, so most games leave the table somewhere.
void BM_NameOpeningsOf10000Games(benchmark::State& state) {
  OpeningNames table;
  table.LoadFolder(std::string(VELMORA_SOURCE_DIR) + "/assets/openings");
  std::vector<std::unique_ptr<cgBoard>> games;
  std::uint32_t seed = 12345;
  // The fixed seed and wrapping 32-bit arithmetic give the same games on every run.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int g = 0; g < 10000; ++g) {
    auto game = std::make_unique<cgBoard>();
    for (int ply = 0; ply < 60; ++ply) {
      // An empty list must end the game here, as the pick below would otherwise take a remainder
      // by zero.
      auto moves = game->findStrictLegalMoves(game->whiteTurnToMove());
      if (moves.empty()) break;
      // Early plies prefer the ordering's best moves, so games meet the named lines.
      const std::size_t pick = ply < 8 ? next() % std::min<std::size_t>(3, moves.size())
                                       : next() % moves.size();
      game->move(moves[pick]);
    }
    games.push_back(std::move(game));
  }
  for (auto _ : state) {
    int named = 0;
    for (const auto& game : games) named += table.Classify(*game) != nullptr;
    benchmark::DoNotOptimize(named);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_NameOpeningsOf10000Games)->Unit(benchmark::kMillisecond);

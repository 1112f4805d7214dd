// velmora-review FILE.pgn [--game N] [--budget NODES]
//     reviews game N (default 1) of the file as the review screen does and prints each move's
//     class, both accuracies and the time it took ("seconds S" last)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "rules/cg_notation.h"
#include "session/review_analysis.h"

// Problems go to stderr and end with code 2 for bad arguments, an unreadable file or a game number
// out of range, and with code 1 when the game cannot be read or its review fails. Stdout therefore
// carries only the report, and a script can tell the cases apart.
int main(int argc, char** argv) {
  std::string file;
  int game = 1, budget = ReviewAnalysis::kDefaultBudgetNodes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last, without its value, fails this test and ends in the usage message
    // because it starts with '-'. A second file name ends there too.
    if (a == "--game" && i + 1 < argc) {
      game = std::atoi(argv[++i]);
    } else if (a == "--budget" && i + 1 < argc) {
      budget = std::atoi(argv[++i]);
    } else if (file.empty() && a[0] != '-') {
      file = a;
    } else {
      std::fprintf(stderr, "usage: velmora-review FILE.pgn [--game N] [--budget NODES]\n");
      return 2;
    }
  }
  std::ifstream in(file);
  if (file.empty() || !in) {
    std::fprintf(stderr, "velmora-review: cannot read '%s'\n", file.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto games = cgNotation::SplitPgn(text.str());
  // atoi turns text that is not a number into 0, so "--game x" is refused here, as is game 1 when
  // the split found no games.
  if (game < 1 || game > static_cast<int>(games.size())) {
    std::fprintf(stderr, "velmora-review: the file has %zu games\n", games.size());
    return 2;
  }
  auto read = cgNotation::ReadPgn(games[static_cast<size_t>(game - 1)]);
  if (!read) {
    std::fprintf(stderr, "velmora-review: game %d: %s\n", game, read.error().c_str());
    return 1;
  }
  auto [fen, moves] = ReviewAnalysis::GameOf(*read->board);
  // Taken before the evaluator is made, so the reported time includes that setup.
  const auto start = std::chrono::steady_clock::now();
  ReviewAnalysis analysis(MakeEngineEvaluator(), fen, moves, budget);
  analysis.Start();
  while (!analysis.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto review = analysis.Result();
  if (!review) {
    std::fprintf(stderr, "velmora-review: %s\n", review.error().c_str());
    return 1;
  }
  for (size_t i = 0; i < review->moves.size(); ++i) {
    const ReviewedMove& m = review->moves[i];
    // i counts half-moves from 0: 0 prints as "1.", 1 as "1..." and 2 as "2.".
    std::printf("%zu%s %s %s %.1f%s%s\n", i / 2 + 1, i % 2 ? "..." : ".", m.san.c_str(),
                MoveClassName(m.verdict), m.winLoss, m.better.empty() ? "" : " better ",
                m.better.c_str());
  }
  std::printf("accuracy white %.1f black %.1f\n", review->whiteAccuracy, review->blackAccuracy);
  std::printf("positions %zu budget %d ms\n", review->positions.size(), budget);
  std::printf("seconds %.1f\n", seconds);
  return 0;
}

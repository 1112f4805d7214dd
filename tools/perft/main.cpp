// velmora-perft DEPTH FEN [--divide]   prints "nodes N" last
// velmora-perft --bench                 runs a fixed suite and prints "nps N" last

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rules/cg_board.h"
#include "rules/perft.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velmora-perft [--divide] DEPTH FEN\n"
               "       velmora-perft --bench\n");
  return 2;
}

int Bench() {
  struct Case {
    const char* name;
    const char* fen;
    int depth;
  };
  const Case cases[] = {
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
  };
  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (const auto& c : cases) {
    auto board = cgBoard::FromFen(c.fen);
    if (!board) {
      std::fprintf(stderr, "%s\n", board.error().c_str());
      return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t nodes = PerftCount(*board.value(), c.depth);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s depth %d: nodes %llu in %.3f s (%.0f nps)\n", c.name, c.depth,
                static_cast<unsigned long long>(nodes), s, nodes / s);
    totalNodes += nodes;
    totalSeconds += s;
  }
  std::printf("nodes %llu\n", static_cast<unsigned long long>(totalNodes));
  std::printf("nps %.0f\n", totalNodes / totalSeconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool divide = false;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bench") return Bench();
    if (a == "--divide") {
      divide = true;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() < 2) return Usage();
  char* end = nullptr;
  const long depth = std::strtol(rest[0].c_str(), &end, 10);
  if (end == rest[0].c_str() || *end != '\0' || depth < 0 || depth > 20) {
    std::fprintf(stderr, "depth must be a number from 0 to 20, not '%s'\n", rest[0].c_str());
    return 2;
  }
  // The FEN may come as one argument or as its six fields.
  std::string fen;
  for (size_t i = 1; i < rest.size(); ++i) fen += (i > 1 ? " " : "") + rest[i];
  auto board = cgBoard::FromFen(fen);
  if (!board) {
    std::fprintf(stderr, "%s\n", board.error().c_str());
    return 2;
  }
  uint64_t nodes = 0;
  if (divide && depth > 0) {
    for (const auto& [move, count] : PerftDivide(*board.value(), static_cast<int>(depth))) {
      std::printf("%s: %llu\n", move.c_str(), static_cast<unsigned long long>(count));
      nodes += count;
    }
  } else {
    nodes = PerftCount(*board.value(), static_cast<int>(depth));
  }
  std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
  return 0;
}

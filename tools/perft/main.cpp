// velmora-perft DEPTH FEN [--divide]   prints "nodes N" last
// velmora-perft --bench [--stockfish PATH]
//     runs a fixed suite (start position to depth 6, kiwipete to depth 5) and prints "nps N"
//     last; with --stockfish the same counts are first timed with that engine's "go perft"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rules/cg_board.h"
#include "rules/perft.h"

namespace {

// Counts the leaf nodes of a chess move tree to a fixed depth, for one FEN or for a timed suite.
// main sorts the arguments and either hands over to Bench or parses the depth and FEN and counts
// directly. Bench first lets EnginePerftRate drive an external UCI engine over two pipes, if a
// path was given, and then times PerftCount on the same cases, so both rates rest on equal work.
// Bad input and failed runs end with exit code 2, and the machine-readable total is printed last.
int Usage() {
  std::fprintf(stderr,
               "usage: velmora-perft [--divide] DEPTH FEN\n"
               "       velmora-perft --bench [--stockfish PATH]\n");
  return 2;
}

struct Case {
  const char* name;
  const char* fen;
  int depth;
};

const Case kBenchCases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
};

// Times a UCI engine's "go perft" on the bench cases, single thread. Returns its node rate,
// or 0 when the engine cannot be run.
double EnginePerftRate(const std::string& path) {
  // In each pair, index 0 is the read end and index 1 the write end: the child reads commands from
  // toEngine[0] and writes its answers to fromEngine[1].
  int toEngine[2], fromEngine[2];
  if (pipe(toEngine) != 0 || pipe(fromEngine) != 0) return 0;
  const pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    dup2(toEngine[0], 0);
    dup2(fromEngine[1], 1);
    close(toEngine[1]);
    close(fromEngine[0]);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without flushing the stdio buffers it
    // copied from the parent.
    _exit(127);
  }
  // The parent must drop its copies of the child's ends: while it held fromEngine[1] open, reading
  // would never reach end of file after the engine quits.
  close(toEngine[0]);
  close(fromEngine[1]);
  FILE* out = fdopen(toEngine[1], "w");
  FILE* in = fdopen(fromEngine[0], "r");
  char line[4096];
  auto send = [&](const std::string& text) {
    std::fputs((text + "\n").c_str(), out);
    // Without the flush a command could sit in the buffer while waitFor blocks on an answer to it.
    std::fflush(out);
  };
  // Reads and drops lines until one begins with the prefix, and hands that whole line back if
  // asked. False means the engine's output ended first.
  auto waitFor = [&](const std::string& prefix, std::string* found) {
    while (std::fgets(line, sizeof line, in) != nullptr) {
      if (std::string(line).rfind(prefix, 0) == 0) {
        if (found) *found = line;
        return true;
      }
    }
    return false;
  };
  send("uci");
  bool ok = waitFor("uciok", nullptr);
  send("setoption name Threads value 1");
  send("isready");
  // The readyok answer shows the engine has worked through the thread option, so none of that
  // falls into the timed part.
  ok = ok && waitFor("readyok", nullptr);
  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (const auto& c : kBenchCases) {
    if (!ok) break;
    send(std::string("position fen ") + c.fen);
    const auto t0 = std::chrono::steady_clock::now();
    send("go perft " + std::to_string(c.depth));
    std::string result;
    ok = waitFor("Nodes searched", &result);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) break;
    // Parses the digits after the colon: "Nodes searched: 20" gives 20, as strtoull skips the
    // space.
    const uint64_t nodes = std::strtoull(result.c_str() + result.find(':') + 1, nullptr, 10);
    std::printf("stockfish %s depth %d: nodes %llu in %.3f s (%.0f nps)\n", c.name, c.depth,
                static_cast<unsigned long long>(nodes), s, nodes / s);
    totalNodes += nodes;
    totalSeconds += s;
  }
  send("quit");
  std::fclose(out);
  std::fclose(in);
  int status = 0;
  // Waits for the engine to exit, so it does not compete for the CPU with the timing that follows
  // in Bench and leaves no zombie.
  waitpid(pid, &status, 0);
  // Total nodes over total time, so longer cases weigh more. One failed case makes the whole
  // result 0, even if earlier ones were timed.
  return ok && totalSeconds > 0 ? totalNodes / totalSeconds : 0;
}

int Bench(const std::string& stockfish) {
  double engineRate = 0;
  if (!stockfish.empty()) {
    engineRate = EnginePerftRate(stockfish);
    if (engineRate <= 0) {
      std::fprintf(stderr, "could not time %s\n", stockfish.c_str());
      return 2;
    }
    std::printf("stockfish nps %.0f\n", engineRate);
  }
  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (const auto& c : kBenchCases) {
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
  // The ratio is this program's rate over the engine's: 150 million against 200 million nodes per
  // second prints 0.75.
  if (engineRate > 0)
    std::printf("ratio to stockfish %.2f\n", totalNodes / totalSeconds / engineRate);
  std::printf("nps %.0f\n", totalNodes / totalSeconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool divide = false, bench = false;
  std::string stockfish;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bench") {
      bench = true;
    } else if (a == "--stockfish" && i + 1 < argc) {
      stockfish = argv[++i];
    } else if (a == "--divide") {
      divide = true;
    } else {
      // Unrecognised words land here too, including a --stockfish with no value after it; under
      // --bench any such leftover brings up the usage text.
      rest.push_back(a);
    }
  }
  if (bench) return rest.empty() ? Bench(stockfish) : Usage();
  if (rest.size() < 2) return Usage();
  char* end = nullptr;
  const long depth = std::strtol(rest[0].c_str(), &end, 10);
  // The end pointer rejects text without digits and trailing characters such as "5x". The range
  // check comes before the casts to int, so they cannot overflow.
  if (end == rest[0].c_str() || *end != '\0' || depth < 0 || depth > 20) {
    std::fprintf(stderr, "depth must be a number from 0 to 20, not '%s'\n", rest[0].c_str());
    return 2;
  }
  // The FEN may come as one argument or as its six fields.
  std::string fen;
  for (size_t i = 1; i < rest.size(); ++i) fen += (i > 1 ? " " : "") + rest[i];
  std::string warning;
  auto board = cgBoard::FromFen(fen, &warning);
  if (!board) {
    std::fprintf(stderr, "%s\n", board.error().c_str());
    return 2;
  }
  if (!warning.empty()) std::fprintf(stderr, "warning: %s\n", warning.c_str());
  uint64_t nodes = 0;
  // Depth 0 has no first move to divide by, so it takes the plain count even with --divide.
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

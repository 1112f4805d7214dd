// Measures the Skill ladder of the engine layer: the median reply time of each
// level, and match scores between neighbouring levels, with openings drawn from
// an opening book so that the games differ.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/kt_engine.h"
#include "engine/polyglot_book.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Options {
  std::vector<int> levels = {0, 5, 10, 15, 20, 25};
  int games = 20;
  int timingPositions = 20;
  int jobs = 2;
  int openingPlies = 8;
  int maxPlies = 300;
  std::string book;
  unsigned seed = 1;
};

// One engine at one level, as a player of games.
class Player {
 public:
  Player(int level, unsigned seed) {
    kt::KtEngine::Settings settings = kt::KtEngine::SettingsFromEnvironment();
    settings.seed = seed;
    _engine.Start(settings);
    _engine.Push("setoption name Skill value " + std::to_string(level));
    _engine.Push("isready");
    Read("readyok");
  }

  // The reply to the game so far; empty when none came. `score` is the
  // mover's view in centipawns when the engine reported one.
  std::string Reply(const std::vector<std::string>& moves, std::optional<int>& score,
                    double& seconds) {
    std::string line = "position startpos";
    if (!moves.empty()) line += " moves";
    for (const std::string& m : moves) line += " " + m;
    _engine.Push(line);
    auto start = Clock::now();
    _engine.Push("go depth 20");
    score.reset();
    std::vector<std::string> lines = Read("bestmove");
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const std::string& l : lines) {
      std::vector<std::string> t = kt::SplitTokens(l);
      for (size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i] != "score") continue;
        long long n = kt::ParseInteger(t[i + 2]).value_or(0);
        score = t[i + 1] == "mate" ? (n > 0 ? 30000 : -30000) : static_cast<int>(n);
      }
    }
    if (lines.empty() || lines.back().rfind("bestmove ", 0) != 0) return "";
    std::vector<std::string> t = kt::SplitTokens(lines.back());
    return t.size() > 1 && t[1] != "0000" ? t[1] : "";
  }

 private:
  std::vector<std::string> Read(const std::string& prefix) {
    std::vector<std::string> lines;
    auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline) {
      std::optional<std::string> line = _engine.PullFor(100ms);
      if (!line) continue;
      lines.push_back(*line);
      if (line->rfind(prefix, 0) == 0) break;
    }
    return lines;
  }

  kt::KtEngine _engine;
};

// A short opening: book moves drawn by weight from the start position.
std::vector<std::string> Opening(const kt::PolyglotBook& book, int plies, std::mt19937& random) {
  kt::ChessPosition p = kt::ChessPosition::Start();
  std::vector<std::string> moves;
  for (int i = 0; i < plies; ++i) {
    std::optional<std::string> m = book.Pick(p, random);
    if (!m) break;
    p.Play(*m);
    moves.push_back(*m);
  }
  return moves;
}

bool InsufficientMaterial(const kt::BoardState& s) {
  int minors = 0;
  for (int8_t c : s.squares) {
    int k = std::abs(c);
    if (k == 1 || k == 2 || k == 5) return false;
    if (k == 3 || k == 4) ++minors;
  }
  return minors <= 1;
}

// 1 when white wins, 0 for a draw, -1 when black wins.
struct GameResult {
  int white = 0;
  std::string reason;
  int plies = 0;
};

GameResult PlayGame(int whiteLevel, int blackLevel, const std::vector<std::string>& opening,
                    unsigned seed, int maxPlies) {
  Player white(whiteLevel, seed);
  Player black(blackLevel, seed + 1);
  kt::ChessPosition position = kt::ChessPosition::Start();
  std::vector<std::string> moves;
  std::map<uint64_t, int> seen;
  for (const std::string& m : opening) {
    position.Play(m);
    moves.push_back(m);
  }
  ++seen[kt::PolyglotKey(position.State())];
  int lostRun[2] = {0, 0};  // consecutive moves on which a side saw itself clearly lost
  for (;;) {
    bool whiteToMove = position.State().whiteToMove;
    if (position.LegalMoves().empty())
      return {position.InCheck() ? (whiteToMove ? -1 : 1) : 0,
              position.InCheck() ? "mate" : "stalemate", static_cast<int>(moves.size())};
    kt::BoardState s = position.State();
    if (s.halfmoveClock >= 100) return {0, "fifty moves", static_cast<int>(moves.size())};
    if (InsufficientMaterial(s)) return {0, "material", static_cast<int>(moves.size())};
    if (static_cast<int>(moves.size()) >= maxPlies) return {0, "length", maxPlies};
    std::optional<int> score;
    double seconds = 0;
    std::string move = (whiteToMove ? white : black).Reply(moves, score, seconds);
    if (move.empty() || !position.IsLegal(move))
      return {whiteToMove ? -1 : 1, "no legal reply", static_cast<int>(moves.size())};
    position.Play(move);
    moves.push_back(move);
    if (++seen[kt::PolyglotKey(position.State())] >= 3)
      return {0, "repetition", static_cast<int>(moves.size())};
    // Adjudication: the side to move has seen itself lost for four moves running and
    // the other side agrees.
    int side = whiteToMove ? 0 : 1;
    lostRun[side] = score && *score <= -800 ? lostRun[side] + 1 : 0;
    if (score && *score >= 800 && lostRun[1 - side] >= 4)
      return {whiteToMove ? 1 : -1, "adjudicated", static_cast<int>(moves.size())};
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "velmora-ladder: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    auto number = [&]() {
      std::string v = next();
      std::optional<long long> n = kt::ParseInteger(v);
      if (!n || *n < 0) {
        std::cerr << "velmora-ladder: " << a << " needs a whole number\n";
        std::exit(2);
      }
      return static_cast<int>(*n);
    };
    if (a == "--games")
      o.games = number();
    else if (a == "--timing")
      o.timingPositions = number();
    else if (a == "--jobs")
      o.jobs = std::max(1, number());
    else if (a == "--opening-plies")
      o.openingPlies = number();
    else if (a == "--max-plies")
      o.maxPlies = std::max(1, number());
    else if (a == "--seed")
      o.seed = static_cast<unsigned>(number());
    else if (a == "--book")
      o.book = next();
    else if (a == "--levels") {
      o.levels.clear();
      std::stringstream in(next());
      std::string item;
      while (std::getline(in, item, ','))
        if (auto n = kt::ParseInteger(item)) o.levels.push_back(static_cast<int>(*n));
    } else {
      std::cerr << "usage: velmora-ladder [--levels 0,5,10,15,20,25] [--games N] [--timing N]\n"
                   "                      [--jobs N] [--book FILE] [--opening-plies N]\n"
                   "                      [--max-plies N] [--seed N]\n";
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  if (kt::FindEngineBinary(kt::KtEngine::SettingsFromEnvironment().engine).empty()) {
    std::cerr << "velmora-ladder: " << kt::kNoEngineLine << "\n";
    return 1;
  }
  kt::PolyglotBook book;
  if (!options.book.empty()) {
    std::string error;
    if (!book.Load(options.book, error)) {
      std::cerr << "velmora-ladder: " << error << "\n";
      return 1;
    }
  }
  std::mt19937 random(options.seed);

  // Reply times, one level at a time so that nothing else loads the machine.
  std::vector<std::vector<std::string>> positions;
  for (int i = 0; i < options.timingPositions; ++i)
    positions.push_back(book.Empty() ? std::vector<std::string>{}
                                     : Opening(book, 4 + static_cast<int>(random() % 12), random));
  std::printf("level  median reply (ms)  slowest (ms)  positions\n");
  for (int level : options.levels) {
    if (options.timingPositions == 0) break;
    Player player(level, options.seed);
    std::vector<double> times;
    for (const auto& moves : positions) {
      std::optional<int> score;
      double seconds = 0;
      player.Reply(moves, score, seconds);
      times.push_back(seconds * 1000);
    }
    std::printf("%5d  %17.0f  %12.0f  %9zu\n", level, Median(times),
                *std::max_element(times.begin(), times.end()), times.size());
    std::fflush(stdout);
  }

  // Matches: each opening is played twice, colours swapped.
  struct Task {
    size_t pair;
    int whiteLevel, blackLevel;
    std::vector<std::string> opening;
    unsigned seed;
  };
  std::vector<Task> tasks;
  for (size_t p = 0; p + 1 < options.levels.size(); ++p) {
    for (int g = 0; g < options.games; g += 2) {
      std::vector<std::string> opening =
          book.Empty() ? std::vector<std::string>{} : Opening(book, options.openingPlies, random);
      int lower = options.levels[p], upper = options.levels[p + 1];
      tasks.push_back({p, upper, lower, opening, static_cast<unsigned>(random())});
      if (g + 1 < options.games)
        tasks.push_back({p, lower, upper, opening, static_cast<unsigned>(random())});
    }
  }
  struct Tally {
    double upperPoints = 0;
    int wins = 0, draws = 0, losses = 0, games = 0;
    std::map<std::string, int> reasons;
  };
  std::vector<Tally> tallies(options.levels.size());
  std::mutex mutex;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int j = 0; j < options.jobs; ++j) {
    workers.emplace_back([&] {
      for (size_t t; (t = next++) < tasks.size();) {
        const Task& task = tasks[t];
        GameResult r =
            PlayGame(task.whiteLevel, task.blackLevel, task.opening, task.seed, options.maxPlies);
        bool upperWhite = task.whiteLevel > task.blackLevel;
        int upperResult = upperWhite ? r.white : -r.white;
        std::lock_guard lock(mutex);
        Tally& tally = tallies[task.pair];
        tally.upperPoints += upperResult > 0 ? 1 : upperResult == 0 ? 0.5 : 0;
        (upperResult > 0 ? tally.wins : upperResult == 0 ? tally.draws : tally.losses)++;
        tally.games++;
        tally.reasons[r.reason]++;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  if (!tasks.empty()) {
    std::printf("\nmatch        games  upper W-D-L  upper score  ends\n");
    for (size_t p = 0; p + 1 < options.levels.size(); ++p) {
      const Tally& t = tallies[p];
      std::string ends;
      for (const auto& [reason, n] : t.reasons)
        ends += (ends.empty() ? "" : ", ") + reason + " " + std::to_string(n);
      std::printf("%2d vs %2d  %8d  %4d-%d-%-4d  %5.1f / %-4d  %s\n", options.levels[p + 1],
                  options.levels[p], t.games, t.wins, t.draws, t.losses, t.upperPoints, t.games,
                  ends.c_str());
    }
  }
  return 0;
}

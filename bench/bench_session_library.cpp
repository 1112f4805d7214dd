// The game library: importing a large PGN file from the command line, measured beside
// pgn-extract reading the same file (its time and peak memory), the library's import alone,
// and what its durable writes cost (a finished game committed with a full sync, an export
// synced before it takes its name).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "rules/cg_board.h"
#include "rules/cg_notation.h"
#include "session/game_library.h"

namespace {

namespace fs = std::filesystem;

// The size of the file the goal is set for: 16,960 games in about 10.9 MB.
constexpr int kGames = 16960;

fs::path Scratch() {
  fs::path dir = fs::temp_directory_path() / ("velmora-bench-library-" + std::to_string(getuid()));
  fs::create_directories(dir);
  return dir;
}

// A reproducible game of random legal moves with the tags a database export carries.
std::string RandomGame(std::mt19937& random, int index) {
  cgBoard board;
  const int plies = 30 + static_cast<int>(random() % 87);
  for (int i = 0; i < plies; ++i) {
    auto moves = board.findStrictLegalMoves(board.whiteTurnToMove());
    if (moves.empty()) break;
    auto pick = moves[random() % moves.size()];
    board.move(
        cgNotation::ResolveMove(board, pick->from, pick->to, board.whiteTurnToMove() ? 5 : -5));
  }
  cgPgnTags tags;
  tags.Event = "Club championship " + std::to_string(2000 + index % 25);
  tags.Site = "Velmora Chess Club";
  tags.Date = std::to_string(1990 + index % 35) + ".0" + std::to_string(1 + index % 9) + ".1" +
              std::to_string(index % 10);
  tags.Round = std::to_string(1 + index % 11);
  tags.White = "White Player " + std::to_string(index % 997);
  tags.Black = "Black Player " + std::to_string(index % 991);
  std::string pgn = cgNotation(board).WritePgn(tags);
  const size_t blank = pgn.find("\n\n");
  pgn.insert(blank + 1, "[WhiteElo \"" + std::to_string(1500 + index % 900) + "\"]\n[BlackElo \"" +
                            std::to_string(1500 + index % 800) + "\"]\n[ECO \"C" +
                            std::to_string(10 + index % 90) + "\"]\n");
  return pgn + "\n";
}

// The file, made once per machine and kept in the temporary folder.
const fs::path& BigFile() {
  static const fs::path file = [] {
    fs::path path = Scratch() / ("games-" + std::to_string(kGames) + ".pgn");
    if (!fs::exists(path)) {
      std::mt19937 random(20270103);
      std::ofstream out(path.string() + ".part", std::ios::binary);
      for (int i = 0; i < kGames; ++i) out << RandomGame(random, i);
      out.close();
      fs::rename(path.string() + ".part", path);
    }
    return path;
  }();
  return file;
}

struct Run {
  double seconds = 0;
  double peakMb = 0;
  int status = -1;
};

// Runs a program with its output thrown away; its wall time and peak resident memory.
Run RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Run run;
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Debian installs pgn-extract among the games, which a user's PATH may lack.
std::string PgnExtract() {
  if (RunProgram({"sh", "-c", "command -v pgn-extract"}).status == 0) return "pgn-extract";
  if (access("/usr/games/pgn-extract", X_OK) == 0) return "/usr/games/pgn-extract";
  return "";
}

// The goal: at most 1.5 times pgn-extract's time and under 30 MB at the peak, for `velmora
// --import-pgn` into a fresh library.
void BM_ImportFileBesidePgnExtract(benchmark::State& state) {
  const fs::path& file = BigFile();
  const std::string extract = PgnExtract();
  Run ours, theirs;
  for (auto _ : state) {
    const fs::path data = Scratch() / "data";
    fs::remove_all(data);
    ours = RunProgram({VELMORA_BIN, "--data-dir", data.string(), "--import-pgn", file.string()});
    if (!extract.empty()) theirs = RunProgram({extract, "-s", "-o", "/dev/null", file.string()});
    state.SetIterationTime(ours.seconds);
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  state.counters["velmora_s"] = ours.seconds;
  state.counters["velmora_peak_MB"] = ours.peakMb;
  if (ours.status != 0) state.SkipWithError("velmora --import-pgn failed");
  if (extract.empty()) {
    state.SetLabel("pgn-extract is not installed (apt-get install pgn-extract): no comparison");
    return;
  }
  state.counters["pgn_extract_s"] = theirs.seconds;
  state.counters["pgn_extract_peak_MB"] = theirs.peakMb;
  state.counters["time_ratio"] = ours.seconds / theirs.seconds;
}
BENCHMARK(BM_ImportFileBesidePgnExtract)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The import alone, in this process: reading, checking every move, storing in batches.
void BM_ImportPgnFile(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  const fs::path& file = BigFile();
  int imported = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path library = Scratch() / "bench.sqlite3";
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(library.string() + suffix);
    auto opened = GameLibrary::Open(library);
    state.ResumeTiming();
    imported = opened->ImportPgnFile(file, "Player").imported;
  }
  state.counters["games"] = imported;
  state.counters["games_per_s"] = benchmark::Counter(static_cast<double>(imported),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportPgnFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// A finished game as the game stores it: one transaction, synced to the disk before it returns.
void BM_StoreFinishedGameSynced(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  const fs::path library = Scratch() / "store.sqlite3";
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(library.string() + suffix);
  auto opened = GameLibrary::Open(library);
  std::mt19937 random(7);
  const LibraryGame game = LibraryGameFromPgn(RandomGame(random, 1), "Player");
  for (auto _ : state) benchmark::DoNotOptimize(opened->Add(game).ok());
}
BENCHMARK(BM_StoreFinishedGameSynced)->Unit(benchmark::kMicrosecond);

// An export of a hundred games, the file synced before it replaces the old one.
void BM_ExportHundredGamesSynced(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  auto library = GameLibrary::InMemory();
  std::mt19937 random(11);
  for (int i = 0; i < 100; ++i) library->Add(LibraryGameFromPgn(RandomGame(random, i), "Player"));
  const fs::path out = Scratch() / "export.pgn";
  for (auto _ : state) benchmark::DoNotOptimize(library->ExportPgnFile(out).ok());
}
BENCHMARK(BM_ExportHundredGamesSynced)->Unit(benchmark::kMicrosecond);

}  // namespace

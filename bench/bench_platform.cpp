// What the preference store's commit costs a move: the saved game (a JSON text of every move
// so far) written as one committed key, with the write-ahead log synced at every commit (the
// game's setting) and, for comparison, left to the checkpoint.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/prefs.h"

namespace {

// A saved game of `plies` move records, shaped like the game's own.
std::string SavedGameJson(int plies) {
  std::string json = "{\"Mode\":0,\"WhiteTurn\":true,\"Moves\":[";
  for (int i = 0; i < plies; ++i) {
    if (i) json += ',';
    json += "{\"from\":" + std::to_string(i % 64) + ",\"to\":" + std::to_string((i * 7) % 64) +
            ",\"type\":0,\"castling\":0,\"promote\":0,\"captured\":" + std::to_string(i % 5) + "}";
  }
  return json + "],\"DeadFigures\":[1,2,-1],\"Duration\":\"00:12:31\"}";
}

void BM_SavedGameCommitPerMove(benchmark::State& state) {
  const auto sync = state.range(0) ? PrefsStore::Sync::Full : PrefsStore::Sync::Normal;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmora-bench-prefs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    auto store = PrefsStore::Open(dir / "prefs.sqlite3", nullptr, sync);
    const std::string game = SavedGameJson(static_cast<int>(state.range(1)));
    int ply = 0;
    for (auto _ : state) {
      // The text changes each move, as the real one does.
      std::string text = game;
      text.back() = static_cast<char>('0' + (++ply % 10));
      if (!store->SetString("Boar 12d", text)) state.SkipWithError("the store refused a write");
    }
    state.SetLabel(sync == PrefsStore::Sync::Full ? "synced" : "not synced");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(game.size()));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SavedGameCommitPerMove)
    ->ArgNames({"full", "plies"})
    ->Args({1, 40})
    ->Args({0, 40})
    ->Args({1, 200})
    ->Args({0, 200})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The session's work after a move deep into a game (ply 200): the legal moves of the side to
// move, the game-end check with its draw rules, and the placement, castling letters and
// notation of the move record; and the whole MakeMove with its scene work.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/frame_loop.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "rules/cg_board.h"
#include "rules/cg_notation.h"
#include "session/cg_chess_board_script.h"

namespace {

constexpr int kPly = 200;

// A reproducible game of kPly half-moves that does not end: no captures (so material stays),
// a pawn move whenever the quiet count nears fifty, no position a third time, no mate or
// stalemate.
std::vector<std::pair<uint8_t, uint8_t>> QuietGame() {
  for (unsigned seed = 1;; ++seed) {
    std::mt19937 random(seed);
    cgBoard board;
    std::map<std::string, int> seen;
    std::vector<std::pair<uint8_t, uint8_t>> game;
    int quiet = 0;
    while (static_cast<int>(game.size()) < kPly) {
      auto legal = board.findStrictLegalMoves(board.whiteTurnToMove());
      std::vector<cgMovePtr> candidates;
      for (const cgMovePtr& m : legal) {
        const int code = board.At(m->from);
        if (board.At(m->to) != 0 || m->IsEnPassant() || m->IsCastling()) continue;
        if (quiet > 80 && KindOf(code) != kPawn) continue;
        if (KindOf(code) == kPawn && (m->to < 8 || m->to >= 56)) continue;
        candidates.push_back(m);
      }
      std::shuffle(candidates.begin(), candidates.end(), random);
      bool moved = false;
      for (const cgMovePtr& m : candidates) {
        board.move(m);
        const std::string key = board.GetFen() + (board.whiteTurnToMove() ? "w" : "b");
        const bool ends =
            board.findStrictLegalMoves(board.whiteTurnToMove()).empty() || seen[key] >= 2;
        if (ends) {
          board.revert();
          continue;
        }
        ++seen[key];
        quiet = KindOf(board.At(m->to)) == kPawn ? 0 : quiet + 1;
        game.emplace_back(m->from, m->to);
        moved = true;
        break;
      }
      if (!moved) break;
    }
    if (static_cast<int>(game.size()) == kPly) return game;
  }
}

struct Session {
  PlatformContext platform;
  platform::FrameLoop loop;
  platform::Scene scene{"cgBoard"};
  std::unique_ptr<cgChessBoardScript> board;

  Session() {
    spdlog::set_level(spdlog::level::off);
    board =
        std::make_unique<cgChessBoardScript>(platform, loop, scene, scene.CreateObject("Board"));
    board->SetAIMode(AIMode::Natural);
    board->SetSaveAfterEveryMove(false);
    board->Init(false, std::make_shared<cgBoard>(), BoardMode::PlayerVsPlayer, PieceColor::White,
                false, false);
  }
  // Plays the game up to (not including) its last move; returns that last move's record.
  cgMovePtr PlayTo(const std::vector<std::pair<uint8_t, uint8_t>>& game) {
    for (std::size_t i = 0; i + 1 < game.size(); ++i)
      board->MakeMove(
          cgNotation::ResolveMove(board->AbstractBoard(), game[i].first, game[i].second), false,
          true, false, false);
    const auto& last = game.back();
    return cgNotation::ResolveMove(board->AbstractBoard(), last.first, last.second);
  }
};

const std::vector<std::pair<uint8_t, uint8_t>>& Game() {
  static const auto game = QuietGame();
  return game;
}

// After move 200 is on the board: what the session computes about it.
void BM_WorkAfterMoveAtPly200(benchmark::State& state) {
  Session s;
  cgMovePtr last = s.PlayTo(Game());
  cgBoard& board = s.board->AbstractBoard();
  // The record as notation sees it: SAN against the position before the move.
  const std::string san = cgNotation::ToSan(board, *last);
  s.board->MakeMove(last, false, true, false, false);
  if (s.board->Outcome()) state.SkipWithError("the benchmark game ended");
  for (auto _ : state) {
    auto legal = board.findStrictLegalMoves(board.whiteTurnToMove());
    benchmark::DoNotOptimize(legal);
    benchmark::DoNotOptimize(s.board->_checkGameOver(false));
    std::string fen = board.GetFen();
    benchmark::DoNotOptimize(fen);
    std::string rights;
    if (board.ShortCastlingRights(true)) rights += "K";
    if (board.LongCastlingRights(true)) rights += "Q";
    if (board.ShortCastlingRights(false)) rights += "k";
    if (board.LongCastlingRights(false)) rights += "q";
    benchmark::DoNotOptimize(rights);
    board.revert();
    std::string text = cgNotation::ToSan(board, *last);
    benchmark::DoNotOptimize(text);
    board.move(last);
  }
  state.SetLabel(san);
}
BENCHMARK(BM_WorkAfterMoveAtPly200)->Unit(benchmark::kMicrosecond);

// The whole MakeMove of move 200 (abstract board, scene pieces, record, game-end check), taken
// back with UndoMove each time.
void BM_MakeMoveAtPly200(benchmark::State& state) {
  Session s;
  cgMovePtr last = s.PlayTo(Game());
  cgBoard& board = s.board->AbstractBoard();
  for (auto _ : state) {
    s.board->MakeMove(last, false, false, false, false);
    state.PauseTiming();
    cgMovePtr record = board.revert();
    std::swap(record->from, record->to);
    s.board->UndoMove(record, false, true);
    std::swap(record->from, record->to);
    s.loop.GetTweens().KillAll(true);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MakeMoveAtPly200)->Unit(benchmark::kMicrosecond);

// The store transaction that follows every completed move (JSON of 200 records into the
// preference file).
void BM_SaveAfterMoveAtPly200(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Session s;
  s.platform.UsePrefs(PrefsStore::Open(dir / "prefs.sqlite3"));
  cgMovePtr last = s.PlayTo(Game());
  s.board->MakeMove(last, false, true, false, false);
  for (auto _ : state) s.board->SaveBoard();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveAfterMoveAtPly200)->Unit(benchmark::kMicrosecond);

}  // namespace

// Games against engines that misbehave (tests/engine/fakes), through the real engine library:
// each ends in a defined way, never in a turn that waits for ever: a move, or the player told
// what failed and asked how to go on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/kt_engine.h"
#include "platform/player_notices.h"
#include "session_harness.h"

namespace session_test {
namespace {

using namespace std::chrono_literals;

// The engine library in this process, over the fake engine named.
class KtTransport : public Uci::IUciTransport {
 public:
  explicit KtTransport(kt::KtEngine::Settings settings) : _settings(std::move(settings)) {}
  void Start() override { _engine.Start(_settings); }
  void Stop() override { _engine.Stop(); }
  void Send(const std::string& line) override {
    if (line.rfind("go", 0) == 0) ++searches;
    _engine.Push(line);
  }
  std::optional<std::string> Poll() override { return _engine.Pull(); }

  int searches = 0;

 private:
  kt::KtEngine::Settings _settings;
  kt::KtEngine _engine;
};

struct FakeGame {
  const char* name;
  const char* engine;
  bool engineMoves;  // false: the player is told what failed
  const char* said;  // what the player is told
};

void PrintTo(const FakeGame& c, std::ostream* os) {
  *os << c.engine;
}

class SessionFakeEngineTest : public ::testing::TestWithParam<FakeGame> {};

TEST_P(SessionFakeEngineTest, TheEnginesTurnEndsInAMoveOrComesBackToThePlayer) {
  kt::KtEngine::Settings settings;
  settings.engine = std::string(VELMORA_FAKE_ENGINES) + "/" + GetParam().engine;
  settings.handshakeTimeout = 1s;
  settings.searchLimit = 1s;
  settings.hashMb = 32;
  auto transport = std::make_unique<KtTransport>(settings);
  KtTransport* engine = transport.get();
  SessionHarness h(true, std::move(transport));
  std::uint64_t cursor = h.platform.Notices().LastId();

  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  h.Drag("e2", "e4");
  ASSERT_EQ(h.board->MovesMade(), 1);
  ASSERT_TRUE(h.board->EngineRequestPending());

  // Frames on the virtual clock while the engine works in real time; a generous limit.
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < deadline) {
    h.Frames(1);
    const bool moved = h.board->MovesMade() == 2 && h.board->QueuedEngineMoves() == 0;
    if (moved || !h.ui.engineFailures.empty()) break;
    std::this_thread::sleep_for(2ms);
  }

  // Where a screen asks the player, nothing else is posted (a fake engine lacks what the levels
  // need; that notice is not about the turn).
  for (const PlayerNotice& notice : h.platform.Notices().Since(cursor))
    EXPECT_EQ(notice.kind, NoticeKind::EngineUnrated) << notice.text;
  if (GetParam().engineMoves) {
    EXPECT_EQ(h.board->MovesMade(), 2);
    EXPECT_TRUE(h.ui.engineFailures.empty());
  } else {
    ASSERT_EQ(h.ui.engineFailures.size(), 1u);
    EXPECT_NE(h.ui.engineFailures[0].find(GetParam().said), std::string::npos)
        << h.ui.engineFailures[0];
    EXPECT_EQ(h.board->MovesMade(), 1);
    EXPECT_FALSE(h.board->EngineRequestPending());
    EXPECT_EQ(h.board->QueuedEngineMoves(), 0);
    // The first request and two more.
    EXPECT_EQ(engine->searches, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fakes, SessionFakeEngineTest,
    ::testing::Values(FakeGame{"IllegalReply", "illegal_reply.sh", false, "not legal"},
                      FakeGame{"ExitAtGo", "exit_at_go.sh", false, "stopped"},
                      FakeGame{"Silent", "silent.sh", false, "is not working: no uciok"},
                      FakeGame{"EndlessOutput", "endless_output.sh", false, "no move within 1 s"},
                      FakeGame{"RefusesAnOption", "refuses_hash.sh", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace session_test

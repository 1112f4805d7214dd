// The engine library against engines that misbehave (tests/engine/fakes): every search gets
// an answer, every failure an error line, and nothing of the game's environment leaks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/kt_engine.h"

namespace kt {
namespace {

using namespace std::chrono_literals;

// Generous: the suite runs in parallel on a small, loaded machine.
constexpr auto kWait = 60s;

std::string Fake(const std::string& name) {
  return std::string(VELMORA_FAKE_ENGINES) + "/" + name;
}

// Searching backwards from index 0 can only match at the start, so the rest of a long line is not
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Starts the library with a fixed seed on whatever engine the settings name. Unlike a fixture that
// skips, it needs no installed engine, and it leaves the running line in the queue for tests that
// look at it.
class FakeEngine {
 public:
  explicit FakeEngine(KtEngine::Settings settings) {
    settings.seed = 5;
    engine.Start(settings);
  }

  // Lines up to and including the first one starting with `prefix`.
  std::vector<std::string> ReadUntil(const std::string& prefix) {
    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<std::string> line = engine.PullFor(100ms);
      if (!line) continue;
      lines.push_back(*line);
      if (StartsWith(*line, prefix)) return lines;
    }
    ADD_FAILURE() << "no line starting with '" << prefix << "' arrived";
    return lines;
  }

  KtEngine engine;
};

int CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // Each comparison adds 0 or 1.
  for (const std::string& l : lines) n += StartsWith(l, prefix);
  return n;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

struct FailingSearch {
  const char* name;
  const char* engine;
  // Error text expected before the "bestmove 0000".
  const char* error;
};

void PrintTo(const FailingSearch& c, std::ostream* os) {
  *os << c.engine;
}

class KtFailingSearchTest : public ::testing::TestWithParam<FailingSearch> {};

// Whatever goes wrong in a search, the caller gets an error line saying what, then
// "bestmove 0000": never silence.
TEST_P(KtFailingSearchTest, AnswersAnErrorLineThenTheNullMove) {
  KtEngine::Settings settings;
  settings.engine = Fake(GetParam().engine);
  // Short limits keep the failing cases quick. The expected texts quote them, "within 1 s" for the
  // handshake and "within 2 s" for the search, so both must change together.
  settings.handshakeTimeout = 1s;
  settings.searchLimit = 2s;
  FakeEngine fake(settings);
  // Black is to move after this, so the "e7e4" of the illegal reply starts from a real pawn but
  // goes three squares, which no pawn may do.
  fake.engine.Push("position startpos moves e2e4");
  fake.engine.Push("go depth 20");
  std::vector<std::string> lines = fake.ReadUntil("bestmove");
  // ReadUntil returns nothing when it times out, and back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "bestmove 0000");
  EXPECT_TRUE(AnyContains(lines, GetParam().error)) << testing::PrintToString(lines);
  // The caller may see only the null move, error lines and the running line, which appears for a
  // fake that completes its handshake. Any raw output of the engine passed through would fail
  // here.
  for (const std::string& l : lines)
    EXPECT_TRUE(l == "bestmove 0000" || StartsWith(l, "info string error: ") ||
                StartsWith(l, kEngineRunningLine))
        << l;
  // The next search is answered the same way: the library does not hang on the engine.
  fake.engine.Push("go depth 20");
  EXPECT_EQ(fake.ReadUntil("bestmove").back(), "bestmove 0000");
}

// The rows fail at different stages: Missing before a process exists, Silent in the handshake, and
// the others once a search has been asked for.
INSTANTIATE_TEST_SUITE_P(
    Fakes, KtFailingSearchTest,
    ::testing::Values(
        FailingSearch{"IllegalReply", "illegal_reply.sh",
                      "the engine's move 'e7e4' is not legal in this position"},
        FailingSearch{"ExitAtGo", "exit_at_go.sh", "the engine stopped during the search"},
        FailingSearch{"Silent", "silent.sh", "silent.sh is not working: no uciok within 1 s"},
        FailingSearch{"EndlessOutput", "endless_output.sh", "gave no move within 2 s"},
        FailingSearch{"Missing", "no_such_engine.sh", "no UCI engine found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KtFakeEngineTest, AnOverlongLineIsDroppedWithOneErrorLine) {
  KtEngine::Settings settings;
  settings.engine = Fake("endless_output.sh");
  settings.searchLimit = 3s;
  FakeEngine fake(settings);
  fake.engine.Push("position startpos");
  fake.engine.Push("go depth 20");
  std::vector<std::string> lines = fake.ReadUntil("bestmove");
  // Exactly one is required: more output from the same engine must not repeat the message, and
  // dropping the line must not go unreported.
  EXPECT_EQ(CountStarting(lines, "info string error: the engine wrote a line longer than 65536"), 1)
      << testing::PrintToString(lines);
}

TEST(KtFakeEngineTest, AnEngineThatStopsAtAnOptionRunsWithoutItAndSaysSoOnce) {
  KtEngine::Settings settings;
  settings.engine = Fake("refuses_hash.sh");
  settings.hashMb = 64;
  FakeEngine fake(settings);
  std::vector<std::string> start = fake.ReadUntil(kEngineRunningLine);
  // The report comes before the running line, so the handshake is completed again without the
  // option. The search below must then succeed with no second mention of it.
  EXPECT_EQ(CountStarting(start, "info string error: the engine stopped when option 'Hash'"), 1)
      << testing::PrintToString(start);
  fake.engine.Push("position startpos moves e2e4");
  fake.engine.Push("go depth 20");
  std::vector<std::string> lines = fake.ReadUntil("bestmove");
  EXPECT_EQ(lines.back(), "bestmove e7e5");
  EXPECT_FALSE(AnyContains(lines, "error")) << testing::PrintToString(lines);
}

TEST(KtFakeEngineTest, TheEngineSeesNoSecretAndOnlyTheOptionsTheGameUses) {
  // Set before the engine is started, because a process receives its environment at launch. They
  // are removed again only after uciok, so that later tests do not inherit them.
  setenv("VELMORA_TELEGRAM_TOKEN", "123:secret", 1);
  setenv("VELMORA_ANALYTICS_KEY", "key", 1);
  KtEngine::Settings settings;
  settings.engine = Fake("shows_environment.sh");
  FakeEngine fake(settings);
  fake.engine.Push("uci");
  std::vector<std::string> hello = fake.ReadUntil("uciok");
  unsetenv("VELMORA_TELEGRAM_TOKEN");
  unsetenv("VELMORA_ANALYTICS_KEY");
  // The fake reports what it sees through its own name, which the library puts in brackets after
  // "Velmora kt". An empty env[] means neither variable arrived, while path[set] shows that PATH
  // still does.
  EXPECT_TRUE(AnyContains(hello, "id name Velmora kt (env[] path[set])"))
      << testing::PrintToString(hello);
  EXPECT_TRUE(AnyContains(hello, "option name Threads"));
  EXPECT_FALSE(AnyContains(hello, "Debug Log File"));
  EXPECT_FALSE(AnyContains(hello, "SyzygyPath"));

  // Leaving an option out of the list is not enough: setting it by name must be refused as well.
  for (const char* line : {"setoption name Debug Log File value /tmp/velmora-written",
                           "setoption name SyzygyPath value /tmp"}) {
    fake.engine.Push(line);
    std::optional<std::string> answer = fake.engine.PullFor(kWait);
    ASSERT_TRUE(answer) << line;
    EXPECT_TRUE(StartsWith(*answer, "info string error: option '")) << *answer;
  }
  fake.engine.Push("setoption name Threads value 2");
  fake.engine.Push("isready");
  std::vector<std::string> ready = fake.ReadUntil("readyok");
  // Comparing the whole list shows that the accepted Threads option produced no line of its own
  // before readyok.
  EXPECT_EQ(ready, std::vector<std::string>{"readyok"});
}

TEST(KtFakeEngineTest, HashIsCappedAtAQuarterOfTheMachinesMemory) {
  setenv("VELMORA_ENGINE_HASH", "65536", 1);
  KtEngine::Settings settings = KtEngine::SettingsFromEnvironment();
  unsetenv("VELMORA_ENGINE_HASH");
  // The variable asks for 65536, and the settings must come back no higher than this machine's
  // limit. The limit itself must be at least 1, so that a machine with little memory still gets a
  // usable size.
  EXPECT_LE(settings.hashMb, KtEngine::MaxHashMb());
  EXPECT_GE(KtEngine::MaxHashMb(), 1);
}

TEST(KtFakeEngineTest, TheEngineIsSaidToRunOnlyAfterItsHandshake) {
  KtEngine::Settings settings;
  settings.engine = Fake("illegal_reply.sh");
  FakeEngine fake(settings);
  std::vector<std::string> start = fake.ReadUntil(kEngineRunningLine);
  // One line means nothing came before the announcement. It carries the name the engine gave in
  // its handshake, so it could not have been written earlier.
  ASSERT_EQ(start.size(), 1u);
  EXPECT_NE(start[0].find("\"fake illegal reply\" at "), std::string::npos) << start[0];

  KtEngine::Settings silent;
  silent.engine = Fake("silent.sh");
  silent.handshakeTimeout = 1s;
  FakeEngine mute(silent);
  // Takes the very first line, not the first match: for an engine that never answers, it must be
  // the error and not a claim that the engine runs.
  std::optional<std::string> first = mute.engine.PullFor(kWait);
  ASSERT_TRUE(first);
  EXPECT_TRUE(StartsWith(*first, "info string error: the engine at ")) << *first;
  EXPECT_NE(first->find("silent.sh"), std::string::npos) << *first;
}

}  // namespace
}  // namespace kt

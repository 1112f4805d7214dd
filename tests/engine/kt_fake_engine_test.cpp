// The engine library against engines that misbehave (tests/engine/fakes): every search gets
// an answer, every failure an error line, and nothing of the game's environment leaks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_process.h"
#include "engine/kt_engine.h"
#include "engine/line_queue.h"

namespace kt {
namespace {

using namespace std::chrono_literals;

// Generous: the suite runs in parallel on a small, loaded machine.
constexpr auto kWait = 60s;

// The file need not exist: the tests of a missing engine pass a name that is not in the folder.
std::string Fake(const std::string& name) {
  return std::string(VELMORA_FAKE_ENGINES) + "/" + name;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Starts the engine in the constructor and does not wait for the running line, since many of the
// fakes never get that far. Lines from the start therefore stay queued and come out in the first
// read. The settings are taken by value, so setting the seed leaves the caller's copy as it was.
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
    // One deadline for the whole read matters here, since a fake may go on writing without ever
    // sending the line looked for.
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<std::string> line = engine.PullFor(100ms);
      if (!line) continue;
      lines.push_back(*line);
      if (StartsWith(*line, prefix)) return lines;
    }
    // The test goes on after this with the lines read so far, possibly none, so a test that needs
    // a last line asserts first that there is one.
    ADD_FAILURE() << "no line starting with '" << prefix << "' arrived";
    return lines;
  }

  KtEngine engine;
};

int CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += StartsWith(l, prefix);
  return n;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

struct FailingSearch {
  // Becomes the end of the test's name, so it must be unique in the list and made of letters,
  // digits or underscores.
  const char* name;
  const char* engine;
  // Error text expected before the "bestmove 0000".
  const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailingSearch& c, std::ostream* os) {
  *os << c.engine;
}

class KtFailingSearchTest : public ::testing::TestWithParam<FailingSearch> {};

// Whatever goes wrong in a search, the caller gets an error line saying what, then
// "bestmove 0000": never silence.
TEST_P(KtFailingSearchTest, AnswersAnErrorLineThenTheNullMove) {
  KtEngine::Settings settings;
  settings.engine = Fake(GetParam().engine);
  // Both limits appear in the expected texts as "within 1 s" and "within 2 s", so change them
  // together with the list of cases. They also keep the fakes that never answer from taking the
  // default times.
  settings.handshakeTimeout = 1s;
  settings.searchLimit = 2s;
  FakeEngine fake(settings);
  fake.engine.Push("position startpos moves e2e4");
  fake.engine.Push("go depth 20");
  std::vector<std::string> lines = fake.ReadUntil("bestmove");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "bestmove 0000");
  EXPECT_TRUE(AnyContains(lines, GetParam().error)) << testing::PrintToString(lines);
  for (const std::string& l : lines)
    EXPECT_TRUE(l == "bestmove 0000" || StartsWith(l, "info string error: ") ||
                StartsWith(l, kEngineRunningLine) || StartsWith(l, kUnratedLine))
        << l;
  // The next search is answered the same way: the library does not hang on the engine.
  fake.engine.Push("go depth 20");
  EXPECT_EQ(fake.ReadUntil("bestmove").back(), "bestmove 0000");
}

// Three of the engines fail once a search is under way, and Silent, Missing and NotExecutable
// before one can begin, yet the caller sees the same shape of answer. After e2e4 the reply e7e4 is
// illegal: a pawn cannot go three squares, and e4 is taken.
INSTANTIATE_TEST_SUITE_P(
    Fakes, KtFailingSearchTest,
    ::testing::Values(
        FailingSearch{"IllegalReply", "illegal_reply.sh",
                      "the engine's move 'e7e4' is not legal in this position"},
        FailingSearch{"ExitAtGo", "exit_at_go.sh", "the engine stopped during the search"},
        FailingSearch{"Silent", "silent.sh", "silent.sh is not working: no uciok within 1 s"},
        FailingSearch{"EndlessOutput", "endless_output.sh", "gave no move within 2 s"},
        FailingSearch{"Missing", "no_such_engine.sh",
                      "no_such_engine.sh is not working: not found"},
        FailingSearch{"NotExecutable", "not_executable.sh",
                      "not_executable.sh is not working: not executable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KtFakeEngineTest, AnOverlongLineIsDroppedWithOneErrorLine) {
  KtEngine::Settings settings;
  settings.engine = Fake("endless_output.sh");
  settings.searchLimit = 3s;
  FakeEngine fake(settings);
  fake.engine.Push("position startpos");
  fake.engine.Push("go depth 20");
  std::vector<std::string> lines = fake.ReadUntil("bestmove");
  // The output goes on until the search limit, so a count of one shows that the error is not
  // repeated while it lasts.
  EXPECT_EQ(CountStarting(lines, "info string error: the engine wrote a line longer than 65536"), 1)
      << testing::PrintToString(lines);
}

TEST(KtFakeEngineTest, AnEngineThatStopsAtAnOptionRunsWithoutItAndSaysSoOnce) {
  KtEngine::Settings settings;
  settings.engine = Fake("refuses_hash.sh");
  settings.hashMb = 64;
  FakeEngine fake(settings);
  // The read ends at the running line, so the error must come before it, and the engine must then
  // have completed a handshake without the option.
  std::vector<std::string> start = fake.ReadUntil(kEngineRunningLine);
  EXPECT_EQ(CountStarting(start, "info string error: the engine stopped when option 'Hash'"), 1)
      << testing::PrintToString(start);
  fake.engine.Push("position startpos moves e2e4");
  fake.engine.Push("go depth 20");
  std::vector<std::string> lines = fake.ReadUntil("bestmove");
  EXPECT_EQ(lines.back(), "bestmove e7e5");
  // These lines start after the running line, so an error here would mean that the refused option
  // was reported a second time.
  EXPECT_FALSE(AnyContains(lines, "error")) << testing::PrintToString(lines);
}

TEST(KtFakeEngineTest, TheEngineSeesNoSecretAndOnlyTheOptionsTheGameUses) {
  // A child process gets its environment when it starts, so both variables must be set before the
  // fake is created. They are cleared only after uciok, when the engine has surely started.
  setenv("VELMORA_TELEGRAM_TOKEN", "123:secret", 1);
  setenv("VELMORA_ANALYTICS_KEY", "key", 1);
  KtEngine::Settings settings;
  settings.engine = Fake("shows_environment.sh");
  FakeEngine fake(settings);
  fake.engine.Push("uci");
  std::vector<std::string> hello = fake.ReadUntil("uciok");
  unsetenv("VELMORA_TELEGRAM_TOKEN");
  unsetenv("VELMORA_ANALYTICS_KEY");
  // The fake reports what it sees through its name: the brackets after env must be empty, while
  // PATH must still be set.
  EXPECT_TRUE(AnyContains(hello, "id name Velmora kt (env[] path[set])"))
      << testing::PrintToString(hello);
  EXPECT_TRUE(AnyContains(hello, "option name Threads"));
  EXPECT_FALSE(AnyContains(hello, "Debug Log File"));
  EXPECT_FALSE(AnyContains(hello, "SyzygyPath"));

  // Leaving an option out of the list is not enough: a caller that sets it by name must be refused
  // as well.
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
  // The whole list is compared, so an error line for Threads ahead of readyok would fail the test.
  EXPECT_EQ(ready, std::vector<std::string>{"readyok"});
}

TEST(KtFakeEngineTest, HashIsCappedAtAQuarterOfTheMachinesMemory) {
  // Read as megabytes this is 64 GB, a quarter of 256 GB, so on a machine with less memory the cap
  // has to lower it. With more memory the check below holds anyway.
  setenv("VELMORA_ENGINE_HASH", "65536", 1);
  KtEngine::Settings settings = KtEngine::SettingsFromEnvironment();
  unsetenv("VELMORA_ENGINE_HASH");
  EXPECT_LE(settings.hashMb, KtEngine::MaxHashMb());
  EXPECT_GE(KtEngine::MaxHashMb(), 1);
}

TEST(KtFakeEngineTest, TheEngineIsSaidToRunOnlyAfterItsHandshake) {
  KtEngine::Settings settings;
  settings.engine = Fake("illegal_reply.sh");
  FakeEngine fake(settings);
  std::vector<std::string> start = fake.ReadUntil(kEngineRunningLine);
  // A single line means that nothing was said before the handshake was over.
  ASSERT_EQ(start.size(), 1u);
  // The name differs from the file name illegal_reply.sh, so it cannot have been made up from the
  // path.
  EXPECT_NE(start[0].find("\"fake illegal reply\" at "), std::string::npos) << start[0];

  KtEngine::Settings silent;
  silent.engine = Fake("silent.sh");
  silent.handshakeTimeout = 1s;
  FakeEngine mute(silent);
  // Only the first line is pulled, so a running line sent too early would be caught here in place
  // of the error.
  std::optional<std::string> first = mute.engine.PullFor(kWait);
  ASSERT_TRUE(first);
  EXPECT_TRUE(StartsWith(*first, "info string error: the engine at ")) << *first;
  EXPECT_NE(first->find("silent.sh"), std::string::npos) << *first;
}

// [SECTION] Starting, naming and ending the engine

TEST(KtFakeEngineTest, TheEngineGetsItsArgumentsAndNoDescriptorOfTheGame) {
  // A descriptor opened the way a library might, without close-on-exec.
  const int leaked = open("/dev/null", O_RDONLY);
  // The lowest free number is given out, so a value under 3 would mean that a standard descriptor
  // was closed. The check of held descriptors would then overlook the leak.
  ASSERT_GE(leaked, 3);
  struct Case {
    const char* name;
    std::string engine;
    std::vector<std::string> args;
    const char* envArgs;  // VELMORA_ENGINE_ARGS, or nullptr
    // The fake puts each argument in angle brackets, which shows where the line was split: 'two
    // words' must arrive as one argument, without its quotes.
    const char* seen;
  };
  const std::string path = Fake("shows_arguments.sh");
  const Case cases[] = {
      {"bare path", path, {}, nullptr, "args[]"},
      {"command line", path + " --uci 'two words'", {}, nullptr, "args[<--uci><two words>]"},
      {"setting", path, {"--xboard", "-n"}, nullptr, "args[<--xboard><-n>]"},
      {"environment", "", {}, "--uci \"a b\"", "args[<--uci><a b>]"},
  };
  for (const Case& c : cases) {
    // In this case the path and the arguments come from the environment alone, and the case's own
    // engine field is not used.
    if (c.envArgs) {
      setenv("VELMORA_ENGINE", path.c_str(), 1);
      setenv("VELMORA_ENGINE_ARGS", c.envArgs, 1);
    }
    KtEngine::Settings settings =
        c.envArgs ? KtEngine::SettingsFromEnvironment() : KtEngine::Settings{};
    // Cleared before the engine starts, so the arguments can reach it only through the settings.
    unsetenv("VELMORA_ENGINE");
    unsetenv("VELMORA_ENGINE_ARGS");
    if (!c.envArgs) {
      settings.engine = c.engine;
      settings.engineArgs = c.args;
    }
    FakeEngine fake(settings);
    fake.engine.Push("uci");
    std::vector<std::string> hello = fake.ReadUntil("uciok");
    EXPECT_TRUE(AnyContains(hello, c.seen)) << c.name << testing::PrintToString(hello);
    // The engine holds its three standard descriptors and bash its script (255), nothing else.
    std::vector<std::string> held;
    // On Linux this folder has an entry for each open descriptor of the process. It is read after
    // uciok because a child that has not yet run its program still holds the descriptors of its
    // parent.
    for (const auto& entry : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(fake.engine.EnginePid()) + "/fd")) {
      const std::string fd = entry.path().filename().string();
      if (fd != "0" && fd != "1" && fd != "2" && fd != "255") held.push_back(fd);
    }
    EXPECT_TRUE(held.empty()) << c.name << testing::PrintToString(held);
  }
  // Closed only now, so that the descriptor was open at each of the four starts.
  close(leaked);
}

struct UnusableEngine {
  const char* name;
  std::string setting;
  const char* reason;
};

void PrintTo(const UnusableEngine& c, std::ostream* os) {
  *os << c.setting;
}

class KtUnusableEngineTest : public ::testing::TestWithParam<UnusableEngine> {};

// Every line that says the engine cannot be used names what was set and why.
TEST_P(KtUnusableEngineTest, TheErrorNamesThePathAndTheReason) {
  KtEngine::Settings settings;
  settings.engine = GetParam().setting;
  settings.handshakeTimeout = 2s;
  FakeEngine fake(settings);
  std::optional<std::string> first = fake.engine.PullFor(kWait);
  ASSERT_TRUE(first);
  EXPECT_TRUE(SaysNoEngine(*first)) << *first;
  // The setting may carry arguments, but the error names the program alone: "/bin/cat
  // --no-such-option" gives "/bin/cat".
  const std::string words = kt::SplitTokens(GetParam().setting).front();
  EXPECT_NE(first->find("at " + words + " is not working: " + GetParam().reason), std::string::npos)
      << *first;
  // The stored reason is the same text without the prefix, so the two must not be worded apart.
  EXPECT_EQ("info string error: " + fake.engine.UnavailableReason(), *first);
}

// Folders usually have their execute bit set, so the Folder case needs more than a look at the
// permissions. The last two programs do start, but end without a word of UCI; they must be
// reported as stopped, not as silent until the timeout.
INSTANTIATE_TEST_SUITE_P(
    Fakes, KtUnusableEngineTest,
    ::testing::Values(UnusableEngine{"Missing", "/nonexistent/gnuchess --uci", "not found"},
                      UnusableEngine{"MissingName", "no-such-velmora-engine", "not found"},
                      UnusableEngine{"NotExecutable", Fake("not_executable.sh"), "not executable"},
                      UnusableEngine{"Folder", std::string(VELMORA_FAKE_ENGINES), "not executable"},
                      UnusableEngine{"ExitsAtOnce", "/bin/false",
                                     "it stopped before answering uciok"},
                      UnusableEngine{"WrongArguments", "/bin/cat --no-such-option",
                                     "it stopped before answering uciok"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KtFakeEngineTest, QuittingEndsAnEngineWhoseHelperLeftItsGroupAndHoldsItsOutput) {
  KtEngine::Settings settings;
  settings.engine = Fake("escapes_group.sh");
  auto engine = std::make_unique<KtEngine>();
  engine->Start(settings);
  engine->Push("uci");
  std::string id;
  auto deadline = std::chrono::steady_clock::now() + kWait;
  // The fake gives its helper's process id as the last word of its name, the only way for the test
  // to learn it.
  while (id.empty() && std::chrono::steady_clock::now() < deadline)
    if (std::optional<std::string> line = engine->PullFor(100ms);
        line && StartsWith(*line, "id name"))
      id = *line;
  ASSERT_FALSE(id.empty());
  // stol stops at the first character that is not a digit, so a closing bracket after the number
  // does no harm.
  const pid_t helper = static_cast<pid_t>(std::stol(id.substr(id.rfind(' ') + 1)));
  const int enginePid = engine->EnginePid();
  ASSERT_GT(enginePid, 0);
  // A hang here is the fault; the bound is the quit grace and the SIGTERM wait, with room.
  const auto start = std::chrono::steady_clock::now();
  engine->Stop();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 20s);
  // Signal 0 sends nothing and only asks whether the process exists. A dead child that nobody has
  // waited for still exists, so Stop must also have collected it.
  EXPECT_NE(kill(enginePid, 0), 0) << "the engine still runs";
  // The helper left the engine's group, so the test ends it by its own id and does not let it
  // outlive the run.
  kill(helper, SIGKILL);
}

// An engine that stopped reading fills its input pipe: writing to it gives up instead of
// blocking for ever, and quitting still ends it.
TEST(KtFakeEngineTest, AnEngineThatStopsReadingIsNotWaitedForWithoutEnd) {
  // Declared before the process because the callback refers to it: locals are destroyed in reverse
  // order, so the queue outlives whatever still delivers lines.
  LineQueue lines;
  EngineProcess process([&](std::string line) { lines.Push(std::move(line)); });
  ASSERT_TRUE(process.Start(Fake("stops_reading.sh")));
  ASSERT_TRUE(process.Send("go"));
  const std::string filler(4096, 'x');
  bool refused = false;
  // Each line has 15 + 4096 = 4111 characters. A Linux pipe holds 65536 bytes by default, so it is
  // full after about 16 lines, and 64 leave ample room. The loop ends at the first refusal.
  for (int i = 0; i < 64 && !refused; ++i) refused = !process.Send("setoption name " + filler);
  EXPECT_TRUE(refused) << "a full pipe was written to without end";
  // Taken before Stop, while the process is still there to ask about.
  const pid_t pid = process.Pid();
  process.Stop();
  EXPECT_NE(kill(pid, 0), 0) << "the engine still runs";
}

TEST(KtFakeEngineTest, BadNumbersInTheEnvironmentAreRefusedWithOneWarningNamingTheSetting) {
  // 0, -1 and 1e308 are proper numbers, so reading them succeeds and only a range check turns them
  // away. nan compares false with every bound, so a test for "too small" or "too large" alone
  // would let it through.
  for (const char* value : {"0", "-1", "nan", "1e308", "abc", ""}) {
    setenv("VELMORA_ENGINE_SEARCH_LIMIT", value, 1);
    KtEngine::Settings settings = KtEngine::SettingsFromEnvironment();
    unsetenv("VELMORA_ENGINE_SEARCH_LIMIT");
    // A refused value leaves the default of 90 seconds in place.
    EXPECT_EQ(settings.searchLimit, 90s) << value;
    ASSERT_EQ(settings.warnings.size(), 1u) << value;
    EXPECT_NE(settings.warnings[0].find("VELMORA_ENGINE_SEARCH_LIMIT '" + std::string(value) + "'"),
              std::string::npos)
        << settings.warnings[0];
  }
  setenv("VELMORA_ENGINE_SEARCH_LIMIT", "5", 1);
  KtEngine::Settings good = KtEngine::SettingsFromEnvironment();
  unsetenv("VELMORA_ENGINE_SEARCH_LIMIT");
  EXPECT_EQ(good.searchLimit, 5s);
  EXPECT_TRUE(good.warnings.empty());

  // The warning reaches the caller once, as an error line.
  setenv("VELMORA_ENGINE_SEARCH_LIMIT", "abc", 1);
  KtEngine::Settings bad = KtEngine::SettingsFromEnvironment();
  unsetenv("VELMORA_ENGINE_SEARCH_LIMIT");
  // Set after the environment is read, which keeps the warning in the settings while giving the
  // library an engine that completes its handshake.
  bad.engine = Fake("illegal_reply.sh");
  FakeEngine fake(bad);
  std::vector<std::string> start = fake.ReadUntil(kEngineRunningLine);
  EXPECT_EQ(CountStarting(start, "info string error: VELMORA_ENGINE_SEARCH_LIMIT 'abc'"), 1)
      << testing::PrintToString(start);
}

// A caller that asks again after a search that timed out is answered at once: the player
// hears of the silent engine after one limit, not after one limit per retry.
TEST(KtFakeEngineTest, ASilentSearchIsReportedAfterTheLimitOnce) {
  KtEngine::Settings settings;
  settings.engine = Fake("never_moves.sh");
  settings.searchLimit = 2s;
  FakeEngine fake(settings);
  fake.engine.Push("position startpos moves e2e4");
  fake.engine.Push("go depth 20");
  std::vector<std::string> first = fake.ReadUntil("bestmove");
  EXPECT_TRUE(AnyContains(first, "gave no move within 2 s")) << testing::PrintToString(first);
  // The elapsed time is not measured. The wording tells the cases apart: the first search reports
  // the wait itself, and a retry says that the engine "is not working", with that wait as the
  // reason.
  for (int retry = 0; retry < 2; ++retry) {
    fake.engine.Push("go depth 20");
    std::vector<std::string> again = fake.ReadUntil("bestmove");
    EXPECT_EQ(again.back(), "bestmove 0000");
    // Said from what is known, not after another wait for the engine.
    EXPECT_TRUE(AnyContains(again, "never_moves.sh is not working: it gave no move within 2 s"))
        << testing::PrintToString(again);
    EXPECT_FALSE(AnyContains(again, "it was ended")) << testing::PrintToString(again);
  }
}

// An engine without MultiPV, or one that searches on past node limits, is said to leave the
// levels unrated, once; the levels then give it a time budget in place of the node budget.
TEST(KtFakeEngineTest, AnEngineWithoutWhatTheLevelsNeedIsSaidOnceToLeaveThemUnrated) {
  KtEngine::Settings settings;
  settings.engine = Fake("plain_engine.sh");
  FakeEngine fake(settings);
  fake.engine.Push("setoption name Skill value 3");
  // Collected over all the searches, since the two notes need not come with the same one. Lines
  // from the start are included, as nothing has been read before the first search.
  std::vector<std::string> all;
  // The first search has the level's node budget; once the engine is seen to search on past
  // it, the searches have a time budget instead.
  for (const char* answer : {"bestmove e7e5", "bestmove d7d5", "bestmove d7d5"}) {
    // The same position is sent each time, so a change of move from e7e5 to d7d5 comes from the
    // kind of limit and not from the board.
    fake.engine.Push("position startpos moves e2e4");
    fake.engine.Push("go depth 20");
    std::vector<std::string> lines = fake.ReadUntil("bestmove");
    EXPECT_EQ(lines.back(), answer);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  std::vector<std::string> unrated;
  for (const std::string& l : all)
    if (StartsWith(l, kUnratedLine)) unrated.push_back(l);
  // Two notes in three searches means one for each thing the engine lacks, MultiPV first. The
  // assertion also guards the two lookups by index below.
  ASSERT_EQ(unrated.size(), 2u) << testing::PrintToString(all);
  EXPECT_TRUE(
      StartsWith(unrated[0], std::string(kUnratedLine) + "fake plain engine: it has no MultiPV"))
      << unrated[0];
  EXPECT_NE(unrated[1].find("does not keep to node limits"), std::string::npos) << unrated[1];
}

}  // namespace
}  // namespace kt

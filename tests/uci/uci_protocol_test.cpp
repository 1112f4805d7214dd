// velmora-uci as a client program meets it: input piped in whole (then end of input), and an
// interactive driver that waits for each answer. Each case is a command sequence and what the
// answers must hold.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "velmora_version.h"
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/chess_position.h"
#include "engine/engine_process.h"
#include "engine/line_queue.h"
#include "engine/uci_option_table.h"

// Handed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// A program ended by a signal leaves exitCode at -1, so a run killed at the time limit cannot pass
// for a normal exit.
struct PipedRun {
  std::vector<std::string> lines;
  int exitCode = -1;
  bool finished = false;  // ended by itself before the time limit
};

// Runs velmora-uci with `input` as its whole stdin (a file, so input ends where it ends).
PipedRun RunPiped(const std::string& input, const std::vector<std::string>& args = {},
                  std::chrono::seconds limit = 60s) {
  // The process id keeps test processes running side by side apart. Calls within one process may
  // share the name, because each one waits for its child and removes the file before it returns.
  const std::string file = testing::TempDir() + "/uci_input_" + std::to_string(getpid()) + ".txt";
  // The temporary stream is closed at the end of this statement, so the input is fully written
  // before the child opens it.
  std::ofstream(file, std::ios::binary) << input;
  int out[2];
  // Close-on-exec keeps both pipe ends from leaking into the child. The copy made by dup2 below
  // lacks that flag and stays open as its stdout.
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file.c_str(), O_RDONLY, 0);
  // Only stdout is redirected, so text on stderr does not appear in `lines`.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> words = {VELMORA_UCI};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer to the buffers inside `words`, which must not change between here and the
  // spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, VELMORA_UCI, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go, or the read below would never see the end of the
  // output.
  close(out[1]);

  PipedRun run;
  std::string text;
  const auto deadline = Clock::now() + limit;
  char chunk[4096];
  while (Clock::now() < deadline) {
    pollfd fd{out[0], POLLIN, 0};
    // Waiting in slices of 100 ms brings the loop back to the deadline test even when the child
    // prints nothing.
    if (poll(&fd, 1, 100) <= 0) continue;
    ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) {
      run.finished = true;
      break;
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  close(out[0]);
  // Without the kill, waitpid would block for as long as a hung child lives. It is called in both
  // cases, so no zombie process is left.
  if (!run.finished) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // Text without a final newline still forms a line, and a final newline adds no empty one:
    // "a\nb" and "a\nb\n" both give two lines.
    if (end == std::string::npos) end = text.size();
    run.lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::remove(file.c_str());
  return run;
}

// Keeps the output order and duplicates, so the size of the result tells how many answers of one
// kind were given.
std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                  const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (StartsWith(l, prefix)) out.push_back(l);
  return out;
}

// Index of the first line starting with `prefix` at or after `from`; -1 when none.
int IndexOf(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  // The lower bound allows a negative `from`. A caller may also pass an earlier result plus one,
  // since a miss of -1 then just searches from the start.
  for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
    if (StartsWith(lines[static_cast<size_t>(i)], prefix)) return i;
  return -1;
}

// Returns the number after the word `name`: "info depth 2 nodes 57" gives 57 for "nodes". Whole
// words are compared, so "depth" does not match "seldepth". A missing or unreadable number gives
// -1.
long long Figure(const std::string& info, const std::string& name) {
  std::vector<std::string> t = kt::SplitTokens(info);
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == name) return kt::ParseInteger(t[i + 1]).value_or(-1);
  return -1;
}

// A FEN that cannot be read or a bestmove line without a move gives false, so a test fails on it
// like on an illegal move.
bool LegalIn(const std::string& bestmove, const std::string& fen,
             const std::vector<std::string>& moves = {}) {
  std::string error;
  std::optional<kt::ChessPosition> p = kt::ChessPosition::FromFen(fen, error);
  if (!p) return false;
  for (const std::string& m : moves) p->Play(m);
  std::vector<std::string> t = kt::SplitTokens(bestmove);
  return t.size() > 1 && p->IsLegal(t[1]);
}

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Out of every opening book, so the engine searches.
const char* kQuiet = "r2r3k/p7/3p4/8/8/P6P/8/R3K2R w KQ - 0 1";

class VelmoraUciTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without an engine reports
    // these tests as skipped, not failed.
    if (kt::FindEngineBinary("").empty()) GTEST_SKIP() << "stockfish is not installed";
  }
};

// [SECTION] Piped input

struct PipedCase {
  const char* name;
  std::string input;
  // Checks the whole output.
  void (*check)(const std::vector<std::string>& lines);
};

// The test framework finds this function by its argument type and prints the short name, not the
// raw input, which in one case holds 200,000 spaces.
void PrintTo(const PipedCase& c, std::ostream* os) {
  *os << c.name;
}

class PipedTest : public VelmoraUciTest, public testing::WithParamInterface<PipedCase> {};

// Every command is answered in order, and at end of input the search in progress is finished
// and the program exits 0.
TEST_P(PipedTest, AnswersEveryCommandInOrderAndExitsAtEndOfInput) {
  PipedRun run = RunPiped(GetParam().input);
  // Checked before anything else, because a run cut off at the limit has only part of its output.
  ASSERT_TRUE(run.finished) << testing::PrintToString(run.lines);
  EXPECT_EQ(run.exitCode, 0);
  GetParam().check(run.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PipedTest,
    testing::Values(
        PipedCase{"HandshakeThenSearch", "uci\nisready\nposition startpos moves e2e4\ngo depth 6\n",
                  [](const std::vector<std::string>& lines) {
                    const int id = IndexOf(lines, "id name Velmora ");
                    const int uciok = IndexOf(lines, "uciok");
                    const int ready = IndexOf(lines, "readyok");
                    const int best = IndexOf(lines, "bestmove");
                    // A missing line has index -1 and breaks the chain of comparisons, so this
                    // tests both presence and order.
                    ASSERT_TRUE(id >= 0 && id < uciok && uciok < ready && ready < best)
                        << testing::PrintToString(lines);
                    EXPECT_TRUE(LegalIn(lines[static_cast<size_t>(best)], kStart, {"e2e4"}));
                  }},
        PipedCase{"RefusedPositionIsNeverSearchedAsTheOneBefore",
                  "position startpos moves e2e4\nposition fen 8/8/8/8/8/8/8/8 w - - 0 1\n"
                  "go movetime 300\n",
                  [](const std::vector<std::string>& lines) {
                    const std::vector<std::string> best = Starting(lines, "bestmove");
                    ASSERT_EQ(best.size(), 1u) << testing::PrintToString(lines);
                    // The refused board has no kings. A Black move here would mean that the
                    // earlier position after e2e4 had been searched.
                    EXPECT_EQ(best[0], "bestmove 0000");
                    EXPECT_GE(IndexOf(lines, "info string error: no valid position to search"), 0)
                        << testing::PrintToString(lines);
                  }},
        PipedCase{"StaleCastlingRightIsDroppedWithAWarning",
                  "position fen r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQq - 0 1\ngo movetime 300\n",
                  [](const std::vector<std::string>& lines) {
                    // Black's king stands on h8, so the "q" right cannot hold, while White's king
                    // and rooks are on their home squares. The reply is therefore checked against
                    // the same FEN with only "KQ".
                    EXPECT_GE(IndexOf(lines, "info string warning: FEN castling rights dropped"), 0)
                        << testing::PrintToString(lines);
                    const std::vector<std::string> best = Starting(lines, "bestmove");
                    ASSERT_EQ(best.size(), 1u) << testing::PrintToString(lines);
                    EXPECT_TRUE(LegalIn(best[0], "r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQ - 0 1"))
                        << best[0];
                  }},
        PipedCase{"CommandsBeforeUciokWaitTheirTurn", "uci\ngo depth -1\ngo movetime -5\nisready\n",
                  [](const std::vector<std::string>& lines) {
                    const int uciok = IndexOf(lines, "uciok");
                    const int first = IndexOf(lines, "bestmove");
                    const int second = IndexOf(lines, "bestmove", first + 1);
                    const int ready = IndexOf(lines, "readyok");
                    // Each of the two bad "go" lines still gets its own bestmove, and readyok,
                    // asked for last, comes after both.
                    ASSERT_TRUE(uciok >= 0 && uciok < first && first < second && second < ready)
                        << testing::PrintToString(lines);
                    EXPECT_GE(IndexOf(lines, "info string error: go depth must not be negative"),
                              uciok);
                  }},
        PipedCase{"EveryGoGetsOneBestmove",
                  "position startpos moves d2d4\n"
                  "go infinite\nstop\ngo infinite\nstop\ngo infinite\nstop\ngo infinite\nstop\n"
                  "isready\n",
                  [](const std::vector<std::string>& lines) {
                    const std::vector<std::string> best = Starting(lines, "bestmove");
                    // Each "stop" follows its "go" at once, so this also covers a search stopped
                    // when it has hardly begun. Four searches must give exactly four answers.
                    ASSERT_EQ(best.size(), 4u) << testing::PrintToString(lines);
                    for (const std::string& b : best)
                      EXPECT_TRUE(LegalIn(b, kStart, {"d2d4"})) << b;
                  }},
        PipedCase{"InfiniteSearchAtEndOfInputIsFinished",
                  std::string("position fen ") + kQuiet + "\ngo infinite\n",
                  [](const std::vector<std::string>& lines) {
                    const std::vector<std::string> best = Starting(lines, "bestmove");
                    // No "stop" is sent: the end of the input alone has to bring the one answer.
                    ASSERT_EQ(best.size(), 1u) << testing::PrintToString(lines);
                    EXPECT_TRUE(LegalIn(best[0], kQuiet)) << best[0];
                  }},
        PipedCase{"DepthLimit", std::string("position fen ") + kQuiet + "\ngo depth 2\n",
                  [](const std::vector<std::string>& lines) {
                    const std::vector<std::string> info = Starting(lines, "info depth");
                    // Without this the loop below would pass on an empty list.
                    ASSERT_FALSE(info.empty()) << testing::PrintToString(lines);
                    for (const std::string& i : info) EXPECT_LE(Figure(i, "depth"), 2) << i;
                    EXPECT_EQ(Starting(lines, "bestmove").size(), 1u);
                  }},
        PipedCase{"NodeLimit", std::string("position fen ") + kQuiet + "\ngo nodes 1000\n",
                  [](const std::vector<std::string>& lines) {
                    const std::vector<std::string> info = Starting(lines, "info depth");
                    ASSERT_FALSE(info.empty()) << testing::PrintToString(lines);
                    // Engines stop at the next check after the limit, a few nodes past it.
                    for (const std::string& i : info) EXPECT_LE(Figure(i, "nodes"), 2000) << i;
                    EXPECT_EQ(Starting(lines, "bestmove").size(), 1u);
                  }},
        PipedCase{
            "MateSearch", "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo mate 1\n",
            [](const std::vector<std::string>& lines) {
              // The rook mates on a8 because Black's own pawns on f7, g7 and h7 shut the king in.
              // Comparing whole lists checks the number of answers together with the move.
              EXPECT_EQ(Starting(lines, "bestmove"), std::vector<std::string>{"bestmove a1a8"})
                  << testing::PrintToString(lines);
              bool mate = false;
              for (const std::string& i : Starting(lines, "info depth"))
                mate = mate || i.find("score mate 1") != std::string::npos;
              EXPECT_TRUE(mate) << testing::PrintToString(lines);
            }},
        PipedCase{"SearchReportsItsFigures",
                  std::string("position fen ") + kQuiet + "\ngo movetime 500\n",
                  [](const std::vector<std::string>& lines) {
                    const std::vector<std::string> info = Starting(lines, "info depth");
                    ASSERT_FALSE(info.empty()) << testing::PrintToString(lines);
                    // Takes the last line but one when there are several, so 5 lines give index 3,
                    // and otherwise the only line.
                    const std::string& deep = info[info.size() > 1 ? info.size() - 2 : 0];
                    // The spaces make these whole words, so "multipv" does not pass for "pv".
                    for (const char* figure : {" score ", " nodes ", " nps ", " time ", " pv "})
                      EXPECT_NE(deep.find(figure), std::string::npos) << figure << " in " << deep;
                  }},
        PipedCase{
            "OverlongLineIsDroppedAndTheNextAnswered",
            "position startpos moves" + std::string(200'000, ' ') + "e2e4\nisready\n",
            [](const std::vector<std::string>& lines) {
              // The line is far over the 65536 bytes named in the message. The readyok shows that
              // reading picks up again at the next line.
              EXPECT_GE(IndexOf(lines, "info string error: a line longer than 65536 bytes"), 0)
                  << testing::PrintToString(lines);
              EXPECT_GE(IndexOf(lines, "readyok"), 0);
            }},
        PipedCase{"ThreadsAsTheMachineHasThem", "uci\n",
                  [](const std::vector<std::string>& lines) {
                    const int threads = IndexOf(lines, "option name Threads ");
                    ASSERT_GE(threads, 0) << testing::PrintToString(lines);
                    std::optional<kt::UciOption> option =
                        kt::ParseOptionLine(lines[static_cast<size_t>(threads)]);
                    ASSERT_TRUE(option);
                    // The largest value offered must equal the thread count that the standard
                    // library reports on the same machine.
                    EXPECT_EQ(option->max,
                              static_cast<long long>(std::thread::hardware_concurrency()));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VelmoraUciTest, ACharacterGivenOnTheCommandLineNamesTheEngine) {
  PipedRun list = RunPiped("", {"--list"});
  ASSERT_GE(list.lines.size(), 2u);
  // The name is the text before the tab. Without a tab, find gives npos and substr keeps the whole
  // line.
  const std::string name = list.lines[1].substr(0, list.lines[1].find('\t'));
  PipedRun run = RunPiped("uci\n", {"--character", name});
  EXPECT_EQ(Starting(run.lines, "id name"),
            std::vector<std::string>{"id name Velmora " + name + " " VELMORA_VERSION});
  // The chosen character must also be the default of the combo, so that a client showing the
  // options agrees with the engine's name.
  EXPECT_GE(IndexOf(run.lines, "option name Character type combo default " + name), 0);

  PipedRun unknown = RunPiped("uci\n", {"--character", "Nobody At All"});
  // An unknown name must end the program with status 2 and leave stdout free of protocol lines,
  // even though "uci" was waiting in the input.
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(unknown.lines.empty() || unknown.lines == std::vector<std::string>{""});
}

TEST_F(VelmoraUciTest, AnEngineWithArgumentsRunsBehindIt) {
  // The engine setting as a command line, as a GUI's engine dialog would hold it.
  const std::string engine = std::string(VELMORA_FAKE_ENGINES) + "/shows_arguments.sh --uci";
  PipedRun run =
      RunPiped("isready\nposition startpos moves e2e4\ngo depth 3\n", {"--engine", engine});
  // The part after the space in the setting must reach the engine as an argument of its own, not
  // as part of the program's path.
  EXPECT_GE(IndexOf(run.lines, "info string engine running: \"args[<--uci>]\""), 0)
      << testing::PrintToString(run.lines);
  EXPECT_EQ(Starting(run.lines, "bestmove"), std::vector<std::string>{"bestmove e7e5"});
}

// [SECTION] Interactive driver

class Driver {
 public:
  Driver() {
    _process = std::make_unique<kt::EngineProcess>(
        [this](std::string line) { _lines.Push(std::move(line)); });
    // A non-fatal check is used because the fatal ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(_process->Start(VELMORA_UCI));
  }
  void Send(const std::string& line) { EXPECT_TRUE(_process->Send(line)) << line; }
  // Lines up to and including the first starting with `prefix`, within `timeout`.
  std::vector<std::string> Until(const std::string& prefix, std::chrono::milliseconds timeout,
                                 std::vector<Clock::time_point>* times = nullptr) {
    // On a timeout the lines read so far are returned without a match, so a caller that needs the
    // match must look at the last line.
    std::vector<std::string> seen;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      std::optional<std::string> line = _lines.PopFor(50ms);
      // The end-of-output marker is not an answer and is kept out of the result.
      if (!line || *line == kt::kEndOfOutput) continue;
      seen.push_back(*line);
      // Stored in step with `seen`, so the same index gives a line and the moment it was read.
      if (times) times->push_back(Clock::now());
      if (StartsWith(*line, prefix)) break;
    }
    return seen;
  }

 private:
  // Must stay above _process: members are destroyed in reverse order, and the process callback
  // uses this queue.
  kt::LineQueue _lines;
  std::unique_ptr<kt::EngineProcess> _process;
};

TEST_F(VelmoraUciTest, AnInfiniteSearchIsShownAtLeastOnceASecondAndAnswersOnlyOnStop) {
  Driver d;
  d.Send("uci");
  ASSERT_FALSE(d.Until("uciok", 30s).empty());
  d.Send(std::string("position fen ") + kQuiet);
  d.Send("go infinite");
  const auto start = Clock::now();
  std::vector<Clock::time_point> times;
  // No bestmove is due yet, so this call is expected to use its whole 3.5 s while it gathers the
  // progress lines.
  std::vector<std::string> during = d.Until("bestmove", 3500ms, &times);
  EXPECT_TRUE(Starting(during, "bestmove").empty()) << testing::PrintToString(during);
  // No gap of two seconds (a line a second, with room for a loaded machine): the search is
  // reported while it runs.
  std::vector<Clock::time_point> infoTimes = {start};
  for (size_t i = 0; i < during.size(); ++i)
    if (StartsWith(during[i], "info depth") || StartsWith(during[i], "info time"))
      infoTimes.push_back(times[i]);
  infoTimes.push_back(Clock::now());
  for (size_t i = 1; i < infoTimes.size(); ++i)
    EXPECT_LT(infoTimes[i] - infoTimes[i - 1], 2s) << "gap before info line " << i;
  d.Send("stop");
  std::vector<std::string> after = d.Until("bestmove", 10s);
  ASSERT_FALSE(after.empty());
  // Until stops at the line it was waiting for, so the bestmove is the last one.
  EXPECT_TRUE(LegalIn(after.back(), kQuiet)) << after.back();

  // A chosen character answers with its own name from then on.
  PipedRun list = RunPiped("", {"--list"});
  ASSERT_FALSE(list.lines.empty());
  const std::string name = list.lines[0].substr(0, list.lines[0].find('\t'));
  // The change is made in the running session after a search, and the second "uci" must already
  // show the new name.
  d.Send("setoption name Character value " + name);
  d.Send("uci");
  std::vector<std::string> hello = d.Until("uciok", 30s);
  EXPECT_EQ(Starting(hello, "id name"),
            std::vector<std::string>{"id name Velmora " + name + " " VELMORA_VERSION});
}

}  // namespace

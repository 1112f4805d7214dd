// The engine layer against the real UCI engine the install script brings.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/kt_engine.h"
#include "engine/polyglot_book.h"

namespace kt {
namespace {

using namespace std::chrono_literals;

// Generous: the suite runs in parallel on a small, loaded machine.
constexpr auto kWait = 30s;

// Each test gets a fresh fixture, so no engine process or queued line carries over from one test
// to the next. Commands go in through Push and answers come back as lines in the order they were
// sent, so a test has to read the lines of one command before it checks the next.
class KtEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without the engine reports
    // skips instead of failures.
    if (FindEngineBinary("").empty()) GTEST_SKIP() << "stockfish is not installed";
  }

  // Reading the running line here takes it off the queue, so a test's first pull gets the answer
  // to its own command. With an engine named in the settings nothing is read, and the test finds
  // the first line still waiting. The seed passed in is overwritten.
  void StartEngine(KtEngine::Settings settings = {}) {
    settings.seed = 11;
    engine.Start(settings);
    // The library says so once the engine has answered its handshake.
    if (settings.engine.empty()) ReadUntil(kEngineRunningLine);
  }

  // Lines up to and including the first one starting with `prefix`.
  std::vector<std::string> ReadUntil(const std::string& prefix) {
    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + kWait;
    // The deadline covers the whole read, so an engine that keeps sending other lines cannot
    // stretch the wait.
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<std::string> line = engine.PullFor(200ms);
      if (!line) continue;
      lines.push_back(*line);
      if (line->rfind(prefix, 0) == 0) return lines;
    }
    // This records a failure without ending the test, and the last line returned is then not a
    // match. BestMove checks the last line again for that reason.
    ADD_FAILURE() << "no line starting with '" << prefix << "' arrived";
    return lines;
  }

  // The move starts after the nine characters of "bestmove ". From "bestmove e2e4 ponder e7e5" the
  // first cut leaves "e2e4 ponder e7e5" and the second "e2e4"; with no space left, find gives npos
  // and the whole rest is kept.
  std::string BestMove() {
    std::vector<std::string> lines = ReadUntil("bestmove");
    if (lines.empty() || lines.back().rfind("bestmove", 0) != 0) return "";
    std::string move = lines.back().substr(9);
    return move.substr(0, move.find(' '));
  }

  // Reading up to readyok also drops whatever was queued before it, so the next pull belongs to
  // the next command.
  void Sync() { engine.Push("isready"), ReadUntil("readyok"); }

  KtEngine engine;
};

TEST_F(KtEngineTest, AnswersAGameOfPositionsWithLegalMoves) {
  StartEngine();
  engine.Push("uci");
  std::vector<std::string> hello = ReadUntil("uciok");
  // Whole lines are compared, so a changed default or range fails the check too.
  auto has = [&](const std::string& l) {
    return std::find(hello.begin(), hello.end(), l) != hello.end();
  };
  EXPECT_TRUE(has("option name Skill type spin default 25 min 0 max 25"));
  EXPECT_TRUE(has("option name Book File type string default <empty>"));
  // The ladder's own controls are not offered to the game.
  for (const std::string& l : hello) EXPECT_EQ(l.find("Skill Level"), std::string::npos) << l;

  ChessPosition position = ChessPosition::Start();
  std::vector<std::string> moves;
  const std::vector<std::string> personalities = {"Aggressive", "Defensive",  "Human",  "Beginner",
                                                  "Endgame",    "Positional", "Active", "Default"};
  // The engine plays both sides. White moves on even plies at skill 12 and Black on odd ones at
  // skill 3. With eight personalities in turn, White gets Aggressive, Human, Endgame and Active,
  // and Black the other four. The loop ends early at mate or stalemate, where no legal move is
  // left.
  for (int ply = 0; ply < 40 && !position.LegalMoves().empty(); ++ply) {
    engine.Push("setoption name Skill value " + std::to_string(ply % 2 ? 3 : 12));
    engine.Push("setoption name Personality value " + personalities[ply % personalities.size()]);
    std::string line = "position startpos";
    if (!moves.empty()) line += " moves";
    for (const std::string& m : moves) line += " " + m;
    engine.Push(line);
    engine.Push("go depth 20");
    std::string move = BestMove();
    // The test has to stop at a bad move: playing on would let the board and the move list drift
    // apart, and every later ply would fail for the wrong reason.
    ASSERT_TRUE(position.IsLegal(move))
        << "ply " << ply << ": '" << move << "' in " << position.Fen();
    position.Play(move);
    moves.push_back(move);
  }
}

TEST_F(KtEngineTest, BookPositionsAreAnsweredFromTheBookUntilBookMovesArePlayed) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("velmora_kt_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // A book with a move no engine would choose shows that the answer came from the book.
  ChessPosition start = ChessPosition::Start();
  BoardState s = start.State();
  ChessPosition afterA3 = start;
  afterA3.Play("a2a3");
  // The key and the encoded move of an entry must come from the same position, the one before the
  // move is played. That is why a2a3 goes with the start and h7h6 with the board after a2a3.
  std::vector<BookEntry> entries = {
      {PolyglotKey(s), EncodeBookMove("a2a3", s), 10, 0},
      {PolyglotKey(afterA3.State()), EncodeBookMove("h7h6", afterA3.State()), 10, 0}};
  // The space in the file name checks that the option's value is read to the end of the line.
  std::string path = (dir / "odd book").string();
  auto written = PolyglotBook::Write(path, entries);
  ASSERT_TRUE(written) << written.error();

  StartEngine();
  engine.Push("setoption name OwnBook value true");
  engine.Push("setoption name Book File value " + path);
  engine.Push("setoption name Skill value 25");
  engine.Push("position startpos");
  engine.Push("go depth 20");
  std::vector<std::string> lines = ReadUntil("bestmove");
  EXPECT_EQ(lines.back(), "bestmove a2a3");
  // The first line read is the book's, which also shows that the options above were accepted
  // without an error line.
  EXPECT_EQ(lines.front(), "info string book move a2a3");
  engine.Push("position startpos moves a2a3");
  engine.Push("go depth 20");
  EXPECT_EQ(BestMove(), "h7h6");
  // One ply of book only: the second position is searched.
  engine.Push("setoption name Book Moves value 1");
  engine.Push("setoption name Skill value 5");
  // No position is sent again, so this search is from the last one, after a2a3. That one ply uses
  // up the limit of 1, although the book still holds h7h6 here.
  engine.Push("go depth 20");
  std::vector<std::string> searched = ReadUntil("bestmove");
  EXPECT_EQ(searched.front().find("book"), std::string::npos);
  EXPECT_TRUE(afterA3.IsLegal(searched.back().substr(9, 4)));
  std::filesystem::remove_all(dir);
}

// A book that knows one move in every position of black's line: against the same white moves,
// the character still plays different games, for it leaves the book early now and then.
TEST_F(KtEngineTest, AOneMoveBookVariesAgainstTheSameReplies) {
  auto dir =
      std::filesystem::temp_directory_path() / ("velmora_kt_line_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<std::string> white = {"e2e4", "g1f3", "f1c4", "d2d3"};
  const std::vector<std::string> black = {"e7e5", "b8c6", "g8f6", "f8c5"};
  std::vector<BookEntry> entries;
  ChessPosition p = ChessPosition::Start();
  // The key is taken between the two moves, with Black to move, so the book holds four positions
  // and none where White is to move.
  for (size_t i = 0; i < white.size(); ++i) {
    p.Play(white[i]);
    entries.push_back({PolyglotKey(p.State()), EncodeBookMove(black[i], p.State()), 10, 0});
    p.Play(black[i]);
  }
  const std::string path = (dir / "line").string();
  auto written = PolyglotBook::Write(path, entries);
  ASSERT_TRUE(written) << written.error();
  // Equal games fall together in the set, so its size is the number of different games.
  std::set<std::vector<std::string>> lines;
  for (unsigned game = 0; game < 10; ++game) {
    // The seed is given at the start, so each game needs an engine of its own, with seeds from 100
    // to 109.
    KtEngine character;
    KtEngine::Settings settings;
    settings.seed = 100 + game;
    character.Start(settings);
    character.Push("setoption name Skill value 10");
    character.Push("setoption name OwnBook value true");
    character.Push("setoption name Book File value " + path);
    std::vector<std::string> moves;
    ChessPosition position = ChessPosition::Start();
    for (size_t i = 0; i < white.size(); ++i) {
      // The same reply every game: the planned move when legal, else the first legal one.
      const std::string w = position.IsLegal(white[i]) ? white[i] : position.LegalMoves().front();
      // Once Black leaves the book the plan may not fit: with a black bishop on b4, the pawn on d2
      // is pinned to its king and d2d3 is illegal.
      position.Play(w);
      moves.push_back(w);
      std::string line = "position startpos moves";
      for (const std::string& m : moves) line += " " + m;
      character.Push(line);
      character.Push("go depth 20");
      std::string reply;
      for (auto deadline = std::chrono::steady_clock::now() + kWait;
           reply.empty() && std::chrono::steady_clock::now() < deadline;) {
        std::optional<std::string> l = character.PullFor(200ms);
        // For "bestmove e7e5 ponder g1f3" the space is at 13, and 13 - 9 gives the four characters
        // of the move. Without a space, npos - 9 is still far longer than the line, so substr
        // stops at its end.
        if (l && l->rfind("bestmove ", 0) == 0) reply = l->substr(9, l->find(' ', 9) - 9);
      }
      ASSERT_TRUE(position.Play(reply)) << reply;
      moves.push_back(reply);
    }
    lines.insert(moves);
    character.Stop();
  }
  // White's moves depend only on the plan and Black's replies, so different games mean different
  // replies. The bound leaves room for games that stay in the book and count as one.
  EXPECT_GE(lines.size(), 6u);
  std::filesystem::remove_all(dir);
}

TEST_F(KtEngineTest, MalformedLinesGetAnErrorEachAndTheEngineGoesOn) {
  StartEngine();
  Sync();
  int pid = engine.EnginePid();
  // Some of these are well formed but cannot be used: a board without kings, a black king in check
  // with White to move, a skill above 25. /dev/zero has no end, so reading it whole would never
  // return.
  const std::vector<std::string> lines = {
      "position fen garbage",
      "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
      "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
      "position startpos moves e2e5",
      "setoption name Hash value abc",
      "setoption name Threads value 0",
      "setoption name Skill value 30",
      "setoption name Skill value high",
      "setoption name Personality value Reckless",
      "setoption name Auto Skill value maybe",
      "setoption name MultiPV value 3",
      "setoption name No Such Option value 1",
      "setoption name",
      "setoption name Book File value /nonexistent/book",
      "setoption name Book File value /dev/zero",
      "go depth deep",
      "go movetime 1e3",
      "go searchmoves e2e5",
      "flip",
  };
  for (const std::string& line : lines) {
    engine.Push(line);
    std::optional<std::string> answer = engine.PullFor(kWait);
    ASSERT_TRUE(answer) << line;
    EXPECT_EQ(answer->rfind("info string error: ", 0), 0u) << line << " -> " << *answer;
  }
  // A search after a refused position is refused too, and says so.
  engine.Push("go");
  std::vector<std::string> refused = ReadUntil("bestmove");
  EXPECT_EQ(refused.back(), "bestmove 0000");
  // Two lines in one push are checked one by one.
  engine.Push("position startpos moves e2e4\nsetoption name Hash value x");
  // The position line ahead of it is valid and silent, so the only answer is the one for Hash. The
  // search below then has to start from that position, after e2e4.
  EXPECT_EQ(engine.PullFor(kWait)->rfind("info string error: ", 0), 0u);
  engine.Push("setoption name Skill value 4");
  engine.Push("go depth 20");
  ChessPosition afterE4 = ChessPosition::Start();
  afterE4.Play("e2e4");
  EXPECT_TRUE(afterE4.IsLegal(BestMove()));
  EXPECT_EQ(engine.EnginePid(), pid) << "the engine process was restarted";
}

TEST_F(KtEngineTest, AnEngineKilledDuringASearchIsRestartedAndTheAnswerArrives) {
  StartEngine();
  Sync();
  int first = engine.EnginePid();
  // kill with pid 0 would signal the test's own process group, so the pid must be positive before
  // it is used.
  ASSERT_GT(first, 0);
  engine.Push("setoption name Hash value 8");
  engine.Push("setoption name Skill value 25");
  engine.Push("position startpos moves d2d4 g8f6");
  // An infinite search does not end by itself, so the engine is still at work when it is killed,
  // and no stop is ever sent to bring the move out.
  engine.Push("go infinite");
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(kill(first, SIGKILL), 0);
  std::string move = BestMove();
  ChessPosition p = ChessPosition::Start();
  p.Play("d2d4");
  p.Play("g8f6");
  EXPECT_TRUE(p.IsLegal(move)) << move;
  EXPECT_NE(engine.EnginePid(), first);
  EXPECT_GT(engine.EnginePid(), 0);

  // Killed while idle: the next command starts it again.
  int second = engine.EnginePid();
  ASSERT_EQ(kill(second, SIGKILL), 0);
  // The pause lets the process die before the next command, so that this is the idle case and not
  // a failure in mid-search.
  std::this_thread::sleep_for(200ms);
  engine.Push("setoption name Skill value 2");
  // The position was sent only to the first process, so the library has to pass it on to the new
  // one for the move to be legal here.
  engine.Push("go depth 20");
  EXPECT_TRUE(p.IsLegal(BestMove()));
  EXPECT_NE(engine.EnginePid(), second);
}

TEST_F(KtEngineTest, WithoutAnEngineRequestsGetTheErrorLineAndSearchesTheNullMove) {
  KtEngine::Settings settings;
  settings.engine = "/nonexistent/velmora-engine";
  StartEngine(settings);
  // The line names the engine that was set and why it cannot run.
  const std::string noEngine =
      "info string error: the engine at /nonexistent/velmora-engine is not working: not found";
  EXPECT_EQ(engine.PullFor(kWait), std::optional<std::string>(noEngine));
  EXPECT_TRUE(SaysNoEngine(noEngine));
  // sizeof counts the closing null character, so one less is the length of the prefix, 19
  // characters.
  EXPECT_EQ(engine.UnavailableReason(), noEngine.substr(sizeof("info string error: ") - 1));
  // Options are kept without a word; each request says once that there is no engine.
  engine.Push("setoption name Skill value 3");
  // All error lines are the same, so a surplus one, say from the option above, shows up as a
  // shift: the pull after the loop would get it in place of the null move. The go command leaves
  // that second line behind for it.
  for (const char* command : {"uci", "isready", "go depth 20"}) {
    engine.Push(command);
    EXPECT_EQ(engine.PullFor(kWait), std::optional<std::string>(noEngine)) << command;
  }
  EXPECT_EQ(engine.PullFor(kWait), std::optional<std::string>("bestmove 0000"));
  EXPECT_FALSE(engine.PullFor(300ms));
}

}  // namespace
}  // namespace kt

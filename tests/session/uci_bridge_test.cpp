/*
 * Tests the road between the game and a UCI engine, from the text commands sent out to the move
 * events coming back. Most tests put UciProvider on a scripted transport: commands land in `sent`,
 * and replies come either from `script`, one per Update(), or straight through MessageReceived().
 * Best moves arrive in `replies` through the subscription that Make() sets up. The remaining tests
 * try the library transport without its library, the real library with a real engine, and the
 * event type that carries the subscriptions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/kt_engine.h"
#include "platform/log.h"
#include "platform/player_notices.h"
#include "session/uci_provider.h"

namespace {

// A transport that records what is sent and replays scripted output lines.
struct ScriptedTransport : Uci::IUciTransport {
  // The provider takes ownership of the transport, so the records live in the test fixture and are
  // reached by pointer; they can still be read after the provider has stopped.
  std::vector<std::string>* sent;
  std::deque<std::string>* script;
  int* starts;
  int* stops;
  ScriptedTransport(std::vector<std::string>* s, std::deque<std::string>* q, int* a, int* b)
      : sent(s), script(q), starts(a), stops(b) {}
  void Start() override { ++*starts; }
  void Stop() override { ++*stops; }
  void Send(const std::string& line) override { sent->push_back(line); }
  // An empty script answers nullopt, which is how the provider learns that no line is waiting in
  // this frame.
  std::optional<std::string> Poll() override {
    if (script->empty()) return std::nullopt;
    std::string line = script->front();
    script->pop_front();
    return line;
  }
};

class UciBridgeTest : public ::testing::Test {
 protected:
  std::vector<std::string> sent;
  PlayerNotices notices;
  std::deque<std::string> script;
  int starts = 0;
  int stops = 0;
  std::function<void()> quit;
  std::vector<Uci::Move> replies;

  // Builds a provider wired to the fixture: the quit callback is kept so that a test can fire it
  // by hand, and best moves are appended to `replies`. The callbacks hold `this`, so the provider
  // must not be used after the fixture is gone.
  std::unique_ptr<UciProvider> Make() {
    UciProviderOptions options;
    options.bookDirectory = "/assets/books";
    options.registerQuit = [this](std::function<void()> f) { quit = std::move(f); };
    options.notices = &notices;
    auto provider = std::make_unique<UciProvider>(
        std::make_unique<ScriptedTransport>(&sent, &script, &starts, &stops), options);
    provider->SubscribeBestMove([this](const Uci::Move& m) { replies.push_back(m); });
    return provider;
  }
};

TEST_F(UciBridgeTest, ConstructionStartsTheEngineSetsSkillZeroAndStopsAtQuit) {
  auto provider = Make();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(sent, (std::vector<std::string>{"setoption name Skill value 0"}));
  ASSERT_TRUE(quit);
  quit();
  EXPECT_EQ(stops, 1);
  provider->Stop();  // a second stop reaches the library no more
  EXPECT_EQ(stops, 1);
}

TEST_F(UciBridgeTest, CommandsAreSentAsBuiltAndKeptInMessageString) {
  auto provider = Make();
  // Drops the skill command sent by the constructor, so that the list below starts with this
  // test's own commands.
  sent.clear();
  // The level is clamped to 0..25: 30 is sent as 25, -3 as 0, and 12 goes through unchanged.
  provider->SetSkillLevel(30);
  provider->SetSkillLevel(-3);
  provider->SetSkillLevel(12);
  provider->SetOption("Hash", "32");
  provider->FindNextMoveFromFen("8/8/8/8/8/8/8/K1k5 w - - 0 1 ");
  // Sends just the search command, with no position before it, which accounts for the second "go
  // depth 20" in a row below.
  provider->FindNextMoveFromLastFen();
  // The word startpos goes out without the "fen" keyword, and a new game asks for no search by
  // itself.
  provider->StartNewGameFromFen("startpos");
  provider->SendMsg("isready");
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "setoption name Skill value 25",
                      "setoption name Skill value 0",
                      "setoption name Skill value 12",
                      "setoption name Hash value 32",
                      "position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 ",
                      "go depth 20",
                      "go depth 20",
                      "position startpos",
                      "isready",
                  }));
  // Holds the last command sent, not the whole history.
  EXPECT_EQ(provider->messageString, "isready");
}

TEST_F(UciBridgeTest, EngineOptionsAreSentInOrderWithTheUnclampedSkillAfterTheClampedOne) {
  auto provider = Make();
  sent.clear();
  provider->SetEngineOptions(30, true, AiPersonality::Active, AiBook::QuickQueen);
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "setoption name Skill value 25",
                      "setoption name Skill value 30",
                      "setoption name Auto Skill value True",
                      "setoption name Personality value Active",
                      "setoption name OwnBook value true",
                      "setoption name Book Moves value 1000",
                      "setoption name Book File value /assets/books/quick_queen",
                  }));
  sent.clear();
  provider->SetEngineOptions(3, false, AiPersonality::Beginner, AiBook::Begginer);
  // Entries 0 and 1 are the two skill commands, so the auto skill and the personality sit at 2 and
  // 3.
  EXPECT_EQ(sent[2], "setoption name Auto Skill value False");
  EXPECT_EQ(sent[3], "setoption name Personality value Beginner");
}

TEST_F(UciBridgeTest, BookNamesAreTheElevenFileNames) {
  // The name is appended to the book directory in the "Book File" option, so a changed spelling
  // here would point the engine at another file.
  const std::vector<std::pair<AiBook, std::string>> cases = {
      {AiBook::Begginer, "begginer"},     {AiBook::Classical, "classical"},
      {AiBook::Positional, "positional"}, {AiBook::Gambit, "gambit"},
      {AiBook::Balanced, "balanced"},     {AiBook::Winger, "winger"},
      {AiBook::Offbeat, "offbeat"},       {AiBook::QuickQueen, "quick_queen"},
      {AiBook::Fpawner, "f-pawner"},      {AiBook::Indian, "indian"},
      {AiBook::Aggressive, "aggressive"}};
  for (const auto& [book, name] : cases) EXPECT_EQ(UciProvider::BookToString(book), name);
}

TEST_F(UciBridgeTest, RepliesBecomeMovesAndOtherLinesAreDropped) {
  struct Case {
    std::string line;
    bool event;
    std::string move;
    // The third word of the reply line: "bestmove e2e4 ponder e7e5" gives "ponder", and a line
    // that ends after the move gives an empty string.
    std::string figure;
  };
  // A null move, "(none)" and a bare "bestmove" carry no playable move and raise no event. The
  // error line mentions bestmove too, but it begins with "info", so it must not be taken for a
  // reply.
  const std::vector<Case> cases = {
      {"bestmove e2e4 ponder e7e5", true, "e2e4", "ponder"},
      {"bestmove e2e4", true, "e2e4", ""},
      {"bestmove e7e8q", true, "e7e8q", ""},
      {"bestmove 0000", false, "", ""},
      {"bestmove (none)", false, "", ""},
      {"bestmove", false, "", ""},
      {"info depth 12 score cp 31 pv e2e4 e7e5", false, "", ""},
      {"info string error: unknown command 'bestmove'", false, "", ""},
      {"readyok", false, "", ""},
  };
  auto provider = Make();
  for (const Case& c : cases) {
    replies.clear();
    provider->MessageReceived(c.line);
    // An ASSERT, because replies[0] is read next and would be out of range if the event had not
    // come.
    ASSERT_EQ(replies.size(), c.event ? 1u : 0u) << c.line;
    if (c.event) {
      EXPECT_EQ(replies[0].whiteBestMove, c.move) << c.line;
      EXPECT_EQ(replies[0].figure, c.figure) << c.line;
      EXPECT_EQ(replies[0].blackBestMove, "") << c.line;
    }
  }
}

TEST_F(UciBridgeTest, EngineErrorsReachTheLogAsErrors) {
  InitLog(LogOptions{.dataDir = {}, .toStderr = false});
  std::vector<LogLine> errors;
  platform::Disposable listener = AddLogListener([&](const LogLine& line) {
    if (line.level == LogLevel::Error) errors.push_back(line);
  });
  auto provider = Make();
  provider->MessageReceived(
      "info string error: no UCI engine found (install stockfish or set the engine path)");
  provider->MessageReceived("info depth 3 score cp 10 pv e2e4");
  // The listener holds `errors` by reference, so it is ended before that vector goes away.
  listener.Dispose();
  ASSERT_EQ(errors.size(), 1u);
  // The "info string " prefix is cut and "engine: " put in front; the ordinary info line adds no
  // error.
  EXPECT_EQ(errors[0].message,
            "engine: error: no UCI engine found (install stockfish or set the engine path)");
  EXPECT_TRUE(replies.empty());
}

// An engine the levels' ratings do not hold for is named once to the player, and kept for the
// gallery's label.
TEST_F(UciBridgeTest, AnUnratedEngineIsNoticedOnceAndNamed) {
  auto provider = Make();
  // Taken after construction, so that Since() returns just the notices raised by the two messages
  // below.
  std::uint64_t cursor = notices.LastId();
  // After the marker comes the engine's name, then a colon and the reason. The name alone is what
  // UnratedWith() returns, while the notice shows both.
  const std::string line = std::string(kt::kUnratedLine) +
                           "GNU Chess 6.2.9: it has no MultiPV option, so the levels "
                           "cannot choose among its moves";
  provider->MessageReceived(line);
  provider->MessageReceived(line);
  std::vector<PlayerNotice> told = notices.Since(cursor);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, NoticeKind::EngineUnrated);
  EXPECT_EQ(told[0].text,
            "The levels are unrated with GNU Chess 6.2.9: it has no MultiPV option, so the levels "
            "cannot choose among its moves");
  EXPECT_EQ(provider->UnratedWith(), "GNU Chess 6.2.9");
  EXPECT_TRUE(replies.empty());
}

TEST_F(UciBridgeTest, EachFrameTakesAtMostOneLineInOrder) {
  auto provider = Make();
  script = {"info depth 1 score cp 20 pv d2d4", "info depth 2 score cp 25 pv e2e4",
            "bestmove e2e4 ponder e7e5", "bestmove d2d4"};
  std::vector<std::string> seen;
  // This event sees info lines as well as replies, so it counts how many lines the frames have
  // consumed.
  provider->Behavior().OnMessageReceived.Add(
      [&](const std::string& line) { seen.push_back(line); });
  provider->Update();
  provider->Update();
  // Two frames took the two info lines; the first bestmove is still queued and needs a third
  // frame.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(replies.empty());
  provider->Update();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].whiteBestMove, "e2e4");
  EXPECT_TRUE(provider->Behavior().uciStringBuilder.empty());
  provider->Update();
  provider->Update();  // nothing left: no event
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[1].whiteBestMove, "d2d4");
  EXPECT_EQ(seen.size(), 4u);
}

TEST(KtLibraryTransportTest, MissingLibraryIsReportedAndCallsDoNothing) {
  Uci::KtLibraryTransport transport("/nonexistent/libkt.so");
  EXPECT_FALSE(transport.Loaded());
  transport.Start();
  transport.Send("uci");
  EXPECT_FALSE(transport.Poll().has_value());
  transport.Stop();
}

}  // namespace

namespace {

// The whole road through the real library and engine: options, a position, one reply.
TEST(UciProviderLibraryTest, AReplyFromTheRealEngineArrivesAsAMoveEvent) {
  std::string library = std::string(VELMORA_BINARY_DIR) + "/lib/libkt.so";
  if (!std::filesystem::exists(library) || !std::filesystem::exists("/usr/games/stockfish"))
    GTEST_SKIP() << "the engine library or stockfish is missing";
  UciProviderOptions options;
  options.bookDirectory = std::string(VELMORA_BINARY_DIR) + "/assets/books";
  UciProvider provider(std::make_unique<Uci::KtLibraryTransport>(library), options);
  std::vector<Uci::Move> replies;
  provider.SubscribeBestMove([&](const Uci::Move& m) { replies.push_back(m); });
  provider.SetEngineOptions(4, true, AiPersonality::Human, AiBook::Indian);
  provider.FindNextMoveFromFen("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1 ");
  // Engine output arrives at its own pace and Update() handles at most one line, so the loop keeps
  // polling. The deadline turns a silent engine into a failed assertion instead of a hang.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (replies.empty() && std::chrono::steady_clock::now() < deadline) {
    provider.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(replies.size(), 1u);
  // The indian book answers 1.d4 with ...Nf6 whenever the book was found.
  if (std::filesystem::exists(options.bookDirectory + "/indian")) {
    // Black is to move here, yet the reply is still found in whiteBestMove.
    EXPECT_EQ(replies[0].whiteBestMove, "g8f6");
  }
  provider.Stop();
}

// A subscription ends when it is disposed, a callback may end its own while it runs, and
// disposing one after its event is gone does nothing.
TEST(UciEventTest, SubscriptionsEndWhenDisposed) {
  std::vector<std::string> seen;
  // Declared outside the block so that it outlives the event it will belong to.
  platform::Disposable late;
  {
    Uci::UciEvent<const std::string&> event;
    platform::Disposable first = event.Add([&](const std::string& s) { seen.push_back("1" + s); });
    // Declared before it is assigned, so that the callback can refer to it and dispose its own
    // subscription.
    platform::Disposable once;
    once = event.Add([&](const std::string& s) {
      seen.push_back("2" + s);
      once.Dispose();
    });
    // "a" reaches both listeners and the second then removes itself, so "b" reaches the first
    // alone. Once that is disposed too, "c" reaches nobody, which leaves 1a, 2a, 1b.
    event.Raise("a");
    event.Raise("b");
    first.Dispose();
    event.Raise("c");
    EXPECT_EQ(event.Count(), 0u);
    late = event.Add([&](const std::string& s) { seen.push_back("3" + s); });
  }
  late.Dispose();
  EXPECT_EQ(seen, (std::vector<std::string>{"1a", "2a", "1b"}));
}

}  // namespace

// Whole games on the composition root against the real engine: a scripted player through the
// pointer path for both colours, and the engine against itself, each ending in a result the
// rules allow. Also the script reader's errors.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/console.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"

namespace {

// Runs frames until `done` or `seconds` of game time; paced while the engine thinks.
bool RunUntil(GameRoot& root, const std::function<bool()>& done, double seconds) {
  // The limit is counted on the loop's own unscaled clock, not on the wall clock.
  const double end = root.Loop().GetTime().unscaledTime + seconds;
  while (root.Loop().GetTime().unscaledTime < end) {
    if (done()) return true;
    root.Loop().Step();
    // The engine needs real time to answer; without the sleep the loop would spin through frames
    // while it thinks.
    if (root.Board().EngineRequestPending())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asked once more, since the last step before the limit may have met the condition.
  return done();
}

// A move on the screen's squares, dragged as a hand does.
void DragMove(GameRoot& root, const ShownMove& m) {
  // Both points are read before the press, because the piece may leave its place once it is held.
  const platform::Vec2 a = root.PieceScreenPoint(m.from);
  const platform::Vec2 b = root.SquareScreenPoint(m.to);
  root.Input().Press(a);
  root.Loop().Step();
  // Moves at a quarter, a half, three quarters and the full way, with a frame after each, so that
  // the game sees a drag and not a jump. The last one already lies on the release point.
  for (int i = 1; i <= 4; ++i) {
    root.Input().MoveTo(a + (b - a) * (static_cast<float>(i) / 4.0f));
    root.Loop().Step();
  }
  root.Input().Release(b);
  root.Loop().Step();
}

// The game's end agrees with the final position.
void ExpectLegalResult(cgChessBoardScript& board) {
  // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
  ASSERT_TRUE(board.Outcome());
  cgBoard& b = board.AbstractBoard();
  // The side to move in the final position. In a checkmate it is the side that lost, so white to
  // move must read "0-1".
  const bool side = b.whiteTurnToMove();
  const std::string& reason = board.EndReason();
  if (reason == "checkmate") {
    EXPECT_TRUE(b.findStrictLegalMoves(side).empty());
    EXPECT_TRUE(b.isChecked(side));
    EXPECT_EQ(board.ResultText(), side ? "0-1" : "1-0");
  } else if (reason == "stalemate") {
    EXPECT_TRUE(b.findStrictLegalMoves(side).empty());
    EXPECT_FALSE(b.isChecked(side));
  } else if (reason == "resignation") {
    // In these tests only the scripted player resigns, through the menu, so a resignation has to
    // be the player's loss.
    EXPECT_EQ(*board.Outcome(), GameOutcome::Lose);
  } else {
    EXPECT_TRUE(reason == "insufficient-material" || reason == "fifty-move" ||
                reason == "threefold-repetition")
        << reason;
    EXPECT_EQ(board.ResultText(), "1/2-1/2");
  }
  // Every recorded move replays legally from the start.
  std::unique_ptr<cgBoard> replay = b.duplicate();
  // The copy is wound back, so the finished game that the other checks read stays as it is.
  replay->revertToStart();
  for (const cgMovePtr& m : b.moves) {
    // The promoted type goes in with the squares, since from and to alone do not tell a queen
    // promotion from a knight's. Each resolved move is then played, so the next one is tested in
    // the position it was made in.
    auto again = cgNotation::ResolveMove(*replay, m->from, m->to, m->PromotedType);
    ASSERT_TRUE(again) << "move " << int(m->from) << "-" << int(m->to);
    replay->move(again);
  }
}

// The parameters are the player's colour and the opponent's level.
class AppEngineGame : public ::testing::TestWithParam<std::tuple<const char*, int>> {
 protected:
  // Stored before the test body builds its GameRoot, so the value is there from the root's start.
  void SetUp() override { platform.Prefs().SetInt("Tutorial", 1); }
  PlatformContext platform;
};

TEST_P(AppEngineGame, ScriptedPlayerAgainstALowLevelEndsInALegalResult) {
  // Turned into a std::string first, as comparing two const char* would compare addresses and not
  // letters.
  const bool black = std::string(std::get<0>(GetParam())) == "black";
  const int level = std::get<1>(GetParam());
  GameRoot root(platform);
  cgMenuScript& menu = root.Menu();
  cgChessBoardScript& board = root.Board();
  OpponentData opponent;
  opponent.Name = "Low";
  opponent.Level = level;
  menu.SetActiveOpponent(opponent);
  if (black)
    menu.SetBlackColorPlayer(false, false);
  else
    menu.SetWhiteColorPlayer(false, false, true);
  menu.Play(false);
  board.TryMoveEngine();
  board.SetEngineMoveDelay(0.1f, 0.3f);
  // A fixed seed for each case, so the player's random numbers repeat from run to run: white at
  // level 0 uses 1234, black at level 2 uses 1234 + 2 + 7 = 1243. The game itself may still differ
  // if the engine answers differently.
  std::mt19937 random(1234u + static_cast<unsigned>(level) + (black ? 7u : 0u));
  // Each pass is one move of the player together with the wait for the engine before it, so the
  // cap is 160 moves by the player, not 160 half-moves.
  for (int ply = 0; ply < 160 && !board.Outcome(); ++ply) {
    // Settled means the game is over, or the player may move with no engine request open, no
    // engine move queued and no animation running. Dragging earlier could grab a piece that is
    // still on its way.
    const bool settled = RunUntil(
        root,
        [&] {
          return board.Outcome() ||
                 (board.playerCanMove() && !board.EngineRequestPending() &&
                  board.QueuedEngineMoves() == 0 && root.Loop().GetTweens().Count() == 0);
        },
        120);
    ASSERT_TRUE(settled) << "the engine did not answer in " << board.AbstractBoard().GetFullFen()
                         << " pending " << board.EngineRequestPending() << " timers "
                         << board.QueuedEngineMoves() << " tweens "
                         << root.Loop().GetTweens().Count();
    // The engine's reply may have ended the game, which leaves the player nothing to pick.
    if (board.Outcome()) break;
    const GameView view = root.Session().View();
    ASSERT_FALSE(view.legal.empty());
    // The check above matters here too: with an empty list the remainder would divide by zero.
    const ShownMove pick = view.legal[random() % view.legal.size()];
    const int before = board.MovesMade();
    DragMove(root, pick);
    // Exactly one more: the drag was accepted, and the engine's reply has not landed within the
    // few frames of the drag. The count is compared before the promotion choice below, so a pawn
    // reaching the last rank has to count as a move while the popup is still open.
    ASSERT_EQ(board.MovesMade(), before + 1)
        << "the pointer path refused " << NameOfSquare(pick.from) << NameOfSquare(pick.to) << " in "
        << view.fen;
    if (root.Promotion().IsOpen()) root.Promotion().OnQueenPress();
  }
  // A game still open after the cap is resigned, so that ExpectLegalResult has an outcome to check
  // in every case.
  if (!board.Outcome()) {
    menu.Pause();
    menu.Resign();
  }
  ExpectLegalResult(board);
  root.Shutdown();
}

// Two colours times two levels make four games.
INSTANTIATE_TEST_SUITE_P(BothColours, AppEngineGame,
                         ::testing::Combine(::testing::Values("white", "black"),
                                            ::testing::Values(0, 2)));

TEST(AppEngineVsEngine, FastLevelsPlayUntilAResultOrTheMoveCap) {
  PlatformContext platform;
  platform.Prefs().SetInt("Tutorial", 1);
  GameRoot root(platform);
  OpponentData opponent;
  opponent.Level = 0;
  root.Menu().SetActiveOpponent(opponent);
  cgChessBoardScript& board = root.Board();
  board.SetEngineMoveDelay(0, 0.05f);
  board.SetFirstMoveGame(PieceColor::White);
  // The game is set up by hand from here to Unpause, since Play is not used to start this
  // engine-against-itself mode.
  root.Menu().flags.ActiveMenu = false;  // as Play leaves it
  root.Ui().ShowScreen(SessionScreen::Gameplay);
  board.Init(false, std::make_shared<cgBoard>(), BoardMode::EngineVsEngine, PieceColor::White, true,
             false);
  board.Unpause();
  // The return value is not used: reaching the time limit is not a failure in itself, the count of
  // moves below decides.
  RunUntil(
      root, [&] { return board.Outcome().has_value() || board.MovesMade() >= 80; }, 600);
  EXPECT_GE(board.MovesMade(), 20) << "both sides kept moving";
  // A game stopped by the cap of 80 moves has no outcome, and ExpectLegalResult would fail on it.
  if (board.Outcome()) ExpectLegalResult(board);
  root.Shutdown();
}

// One faulty script and a fragment that its error must contain; the rest of the message is free.
struct BadScript {
  const char* text;
  const char* error;
};

TEST(AppScriptParse, MalformedLinesAreNamedWithTheirNumber) {
  for (const BadScript& c : {
           BadScript{"move e2e4\nfly away\n", "line 2: unknown command \"fly\""},
           BadScript{"# start\n\nmove e9e4\n", "line 3: move:"},
           BadScript{"new-game green\n", "line 1: new-game: colour must be white or black"},
           BadScript{"new-game white opponent 30\n", "LEVEL must be a whole number 0..25"},
           BadScript{"wait soon\n", "line 1: wait:"},
           BadScript{"promote k\n", "choose q, r, b or n"},
           BadScript{"expect result won\n", "result must be win, loss, draw or none"},
           BadScript{"print log\n", "print log needs N"},
           BadScript{"undo now\n", "line 1: usage: undo"},
           BadScript{"expect popup Warning within soon\n", "within SECONDS must be a number"},
           BadScript{"expect screen Menu within -1\n", "within SECONDS must be a number"},
           BadScript{"expect popup Warning Menu within 3\n", "takes one NAME"},
           BadScript{"expect text within 3\n", "expect text takes a TEXT"},
       }) {
    auto parsed = ScriptRunner::Parse(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
  }
  auto ok = ScriptRunner::Parse(
      "# a comment\nnew-game black opponent 3 pvp  # trailing\n\nexpect fen 8/8/8/8/8/8/8/8 w - - "
      "0 1\n");
  ASSERT_TRUE(ok) << ok.error();
  // Only two of the four lines are commands; the comment and the blank line give none, yet the
  // first command keeps its line number 2.
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[0].line, 2);
  // The word "fen" and the six fields of the position make seven arguments. The position is not
  // rejoined at this stage.
  EXPECT_EQ((*ok)[1].args.size(), 7u);
}

// A headless game without the engine and a script runner over it, writing to `out`.
class AppScriptRun : public ::testing::Test {
 protected:
  static GameRootOptions NoEngine() {
    GameRootOptions options;
    options.startEngine = false;
    return options;
  }
  // The order of these members matters: root is built on platform, and runner on root and out, and
  // they are destroyed in reverse.
  PlatformContext platform;
  GameRoot root{platform, NoEngine()};
  std::ostringstream out;
  // The null window makes this a headless runner, which refuses the commands that need one.
  ScriptRunner runner{root, nullptr, out};
};

// The first two lines pass once the popup opens after half a second; the third waits for a screen
// that never comes, so the whole run fails.
TEST_F(AppScriptRun, ExpectWithinWaitsForTheConditionAndFailsWhenItNeverComes) {
  // The question opens a moment later, as an engine outcome would.
  root.Loop().After(0.5, [this] {
    root.Router().Question().SetData("Warning", "Later", Answer([] {}, "OK"));
    root.Router().Question().Fire();
  });
  auto parsed = ScriptRunner::Parse(
      "expect popup Warning within 5\nexpect text Later within 1\nexpect screen Pause within "
      "0.3\n");
  ASSERT_TRUE(parsed) << parsed.error();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runner.Run(*parsed), ScriptRunner::kFailed);
  // The report leaves out the "within" part of the line.
  EXPECT_NE(out.str().find("line 1: ok expect popup Warning\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("line 2: ok expect text Later\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("line 3: FAIL expect screen: expected Pause, got Menu"),
            std::string::npos)
      << out.str();
  // Measured in real time over the whole run, the two passing lines included, so it is only a
  // lower bound.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300))
      << "the failing one waited its time";
}

TEST_F(AppScriptRun, WindowCommandsNeedTheWindowAndFailTheScript) {
  auto parsed = ScriptRunner::Parse("new-game white pvp\nmove e2e4\nscreenshot a.png\nprint fen\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(runner.Run(*parsed), ScriptRunner::kFailed);
  EXPECT_NE(out.str().find("line 3: error: needs the window"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("line 4"), std::string::npos) << "the script stops at the failure";
}

// A window that draws nothing: the script runner takes the game for a windowed one.
class BlankWindow : public IWindowDriver {
 public:
  // This and the other commands report success without doing anything, so a script cannot fail
  // because of the window.
  Result<Done> Screenshot(const std::string&) override { return Result<Done>::Ok({}); }
  Result<Done> Resize(int, int) override { return Result<Done>::Ok({}); }
  Result<Done> Drag(float, float, float, float) override { return Result<Done>::Ok({}); }
  std::optional<Point> SquareScreenPosition(int) override { return std::nullopt; }
  void RenderFrame() override {}
};

TEST_F(AppScriptRun, TheGameRegistersEveryConsoleCommandOfTheTableAndScriptsTakeTheirs) {
  // Sets compare the names whatever their order, and a failure shows up in both directions: a
  // command without a table row, or a row without a registered command.
  std::set<std::string> registered;
  for (const ConsoleCommandInfo& info : platform.Console().List()) registered.insert(info.name);
  std::set<std::string> declared;
  std::size_t scriptCommands = 0;
  for (const CommandRow& row : CommandTable()) {
    // The window registers its own commands when it opens.
    if (row.In(kInConsole) && !row.In(kNeedsWindow)) declared.insert(row.name);
    if (row.In(kInScript)) ++scriptCommands;
  }
  EXPECT_EQ(registered, declared);
  // Each script command has what runs it: a handler of its own or the console's.
  EXPECT_EQ(ScriptRunner::CommandNames().size(), scriptCommands);
}

TEST_F(AppScriptRun, AConsoleCommandAndItsScriptLineRunTheSameHandler) {
  std::vector<ConsoleArgs> calls;
  // The test registers "board" itself, as no window is open to do so. The handler writes into
  // calls, which is declared earlier and so outlives the handle.
  const auto handle = platform.Console().Register("board", [&calls](const ConsoleArgs& args) {
    calls.push_back(args);
    return args[0] == "Wood" ? Result<Done>::Ok({}) : Result<Done>::Fail("no board " + args[0]);
  });
  ASSERT_TRUE(platform.Console().Run("board Wood"));
  BlankWindow window;
  // A stream of its own keeps `out` empty for the windowless run below, whose whole output is
  // compared.
  std::ostringstream shown;
  ScriptRunner windowed(root, &window, shown);
  auto parsed = ScriptRunner::Parse("board Wood\nboard Glass\n");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(windowed.Run(*parsed), ScriptRunner::kFailed);
  EXPECT_EQ(shown.str(), "line 1: ok board Wood\nline 2: error board: no board Glass\n");
  // One call came from the console and two from the script; the failing "Glass" reached the
  // handler as well.
  EXPECT_EQ(calls, (std::vector<ConsoleArgs>{{"Wood"}, {"Wood"}, {"Glass"}}));

  // Without a window the line is refused before the handler runs.
  parsed = ScriptRunner::Parse("board Wood\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(runner.Run(*parsed), ScriptRunner::kFailed);
  EXPECT_EQ(out.str(), "line 1: error: needs the window (board)\n");
  // Still three: the refused line added no call.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(AppScriptRun, TheEnginesPawnNeverPromotesToAPawn) {
  ASSERT_TRUE(platform.Console().Run("ChangePromotedBotType 3"));
  // The command succeeds but changes nothing: the knight set by 3 stays.
  ASSERT_TRUE(platform.Console().Run("ChangePromotedBotType 1"));
  EXPECT_EQ(root.Board().AbstractBoard().PromotionTypeEnemy(), kKnight);
  auto parsed = ScriptRunner::Parse("new-game white\n");
  ASSERT_TRUE(parsed);
  // The run's result is not checked, as only the promotion type after the new game matters here.
  runner.Run(*parsed);
  EXPECT_EQ(root.Board().AbstractBoard().PromotionTypeEnemy(), kKnight)
      << "the knight chosen before carries over to the next game";
}

}  // namespace

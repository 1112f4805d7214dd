// Engine turns: the position line, the reply delay, refused replies, stale replies, the
// promotion letter, hints and the automatic move, against a scripted engine.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/player_notices.h"
#include "session/saver_board.h"
#include "session_harness.h"

namespace {

using session_test::SessionHarness;

// Runs without an engine, as BuildUciString needs only the board and its record: with no move made
// it yields the bare start position, without the word "moves". Here it ends without a space, while
// the lines the engine receives in the tests below end with one.
TEST(SessionBuildUciString, StartPositionThenEveryMoveInCoordinates) {
  SessionHarness h(false);
  h.NewGame(BoardMode::PlayerVsPlayer, PieceColor::White);
  EXPECT_EQ(h.board->BuildUciString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The line takes in the moves with a special form: d7d5 e5d6 is an en passant capture, and e8g8
  // and e1g1 are castlings, each written as the king's two-square move.
  for (const char* m :
       {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "e7d6", "g1f3", "f8e7", "f1c4", "e8g8", "e1g1"})
    ASSERT_TRUE(h.Play(m)) << m;
  EXPECT_EQ(h.board->BuildUciString(),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4 g8f6 e4e5 d7d5 "
            "e5d6 e7d6 g1f3 f8e7 f1c4 e8g8 e1g1");
}

TEST(SessionBuildUciString, PlayerOnBlackSendsTheGameAsPlayedAndMapsTheRepliesBack) {
  // The engine must see an ordinary game with white moving first (its opening book knows
  // those), and its replies land on the abstract board the player's pieces stand on.
  SessionHarness h;
  // Tells the first request from the second by the word "moves". Both answers are white moves as
  // seen in the played game, not on the abstract board.
  h.engineLines->pick = [](const std::string& position) {
    return position.find(" moves ") == std::string::npos ? "d2d4" : "c2c4";
  };
  // Must come before NewGame, because the engine is on move at once there and its first reply
  // already takes this delay. Equal bounds leave no random part.
  h.board->SetEngineMoveDelay(0.1f, 0.1f);
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::Black);
  ASSERT_EQ(h.engineLines->positions.size(), 1u);
  EXPECT_EQ(h.engineLines->positions[0],
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ");
  h.Run(0.5);
  ASSERT_EQ(h.board->MovesMade(), 1);
  // White's d2d4 is the abstract black pawn's d7d5.
  EXPECT_EQ(h.board->AbstractBoard().GetFullFen(),
            "rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2");
  // The player's knight (abstract g1) answers g8f6 as played.
  h.Drag("g1", "f3");
  // The drag is drawn on the abstract board, so g1f3 has to reach the engine as g8f6: the file
  // stays and the rank r becomes 9 - r.
  ASSERT_EQ(h.board->MovesMade(), 2);
  ASSERT_EQ(h.engineLines->positions.size(), 2u);
  EXPECT_EQ(h.engineLines->positions[1],
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves d2d4 g8f6 ");
}

// The given position stays the base of the line, with its en passant square d6, its clocks 7 and
// 40 and its side to move. After e5d6 the move is appended and the position itself is not
// rewritten.
TEST(SessionBuildUciString, SetUpPositionsKeepTheirSideAndClocks) {
  SessionHarness k(false);
  k.NewGameFromFen(BoardMode::PlayerVsPlayer, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 40");
  EXPECT_EQ(k.board->BuildUciString(), "4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 40");
  k.Play("e5d6");
  EXPECT_EQ(k.board->BuildUciString(), "4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 40 moves e5d6");
}

// The request goes out as soon as the player has moved; the delay holds back only the playing of
// the reply. During that time the board takes no input.
TEST(SessionEngineTurn, ReplyIsPlayedAfterTheDelayAndTheTurnReturns) {
  SessionHarness h;
  h.engineLines->pick = [](const std::string&) { return "e7e5"; };
  h.board->SetEngineMoveDelay(2.0f, 2.0f);
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  h.Drag("e2", "e4");
  ASSERT_EQ(h.engineLines->Requests(), 1u);
  EXPECT_EQ(h.engineLines->positions.back(),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4 ");
  // 1.5 s is short of the 2 s delay; the later 1.0 s carries the clock past it.
  h.Run(1.5);
  EXPECT_EQ(h.board->MovesMade(), 1) << "the reply waits for its delay";
  h.Drag("d2", "d4");
  EXPECT_EQ(h.board->MovesMade(), 1) << "no input while the engine is to move";
  h.Run(1.0);
  EXPECT_EQ(h.board->MovesMade(), 2);
  EXPECT_TRUE(h.board->WhiteTurnToMove());
  EXPECT_EQ(h.board->PieceColor_(), PieceColor::White);
  EXPECT_FALSE(h.board->Effects().thinking.IsPlaying());
}

// An empty pick makes the scripted engine send nothing, so the request is still open when the
// player resigns. The answer arrives only after that.
TEST(SessionEngineTurn, ReplyAfterAResignationIsNotPlayed) {
  SessionHarness h;
  h.engineLines->pick = [](const std::string&) { return std::string(); };
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  h.Drag("e2", "e4");
  h.board->Loose();
  h.engineLines->Hold("e7e5");
  h.engineLines->Release();
  // Far longer than the harness's delay of 0.2 to 0.4 s, so a move that is missing here was
  // refused and is not merely late.
  h.Run(6);
  EXPECT_EQ(h.board->MovesMade(), 1);
  EXPECT_FALSE(h.board->EngineRequestPending());
}

// The limit is exclusive: 4.5 s shows no indicator and 4.6 s does. 4.5 has an exact float value,
// so the comparison at the edge is reliable.
TEST(SessionEngineTurn, ThinkingIndicatorOnlyForLongDelays) {
  for (float delay : {4.5f, 4.6f}) {
    SessionHarness h;
    h.engineLines->pick = [](const std::string&) { return "e7e5"; };
    h.board->SetEngineMoveDelay(delay, delay);
    h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
    h.Drag("e2", "e4");
    h.Frames(3);
    EXPECT_EQ(h.board->Effects().thinking.IsPlaying(), delay > 4.5f) << delay;
  }
}

// Follows one turn through the whole failure path: three refused replies, the question to the
// player, a retry that fails and a retry that succeeds. A second game then covers recovery within
// the automatic requests.
TEST(SessionEngineTurn, RefusedRepliesAreAskedAgainTwiceThenThePlayerIsAsked) {
  SessionHarness h;
  int replies = 0;
  h.engineLines->pick = [&](const std::string&) {
    ++replies;
    return std::string("e2e4");  // a white move: never legal for black here
  };
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  h.Drag("d2", "d4");
  h.Run(5);
  EXPECT_EQ(replies, 3) << "one request and two more";
  EXPECT_EQ(h.board->MovesMade(), 1);
  // Only the player's d2d4 shows in the placement, so the refused replies left no trace on the
  // board.
  EXPECT_EQ(h.Placement(), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR/");
  EXPECT_FALSE(h.board->EngineRequestPending());
  ASSERT_EQ(h.ui.engineFailures.size(), 1u);
  EXPECT_EQ(h.ui.engineFailures[0],
            "The engine answered \"e2e4\", which is not a legal move here.");
  // Trying again asks once; a reply that is still refused brings the question straight back.
  h.ui.tryAgain();
  h.Run(2);
  // A retry by the player allows one request, not a new round of three, so the count goes from 3
  // to 4.
  EXPECT_EQ(replies, 4);
  EXPECT_EQ(h.ui.engineFailures.size(), 2u);
  // Once the engine answers, its move is played.
  h.engineLines->pick = [](const std::string&) { return std::string("e7e5"); };
  // The fake screen replaces its stored callback at each failure, so this is the one handed over
  // with the second question.
  h.ui.tryAgain();
  h.Run(2);
  EXPECT_EQ(h.board->MovesMade(), 2);
  EXPECT_EQ(h.ui.engineFailures.size(), 2u);

  // A reply that is no move at all, and one that is legal on the second try.
  SessionHarness k;
  std::vector<std::string> answers = {"zz99", "a7a6"};
  k.engineLines->pick = [&](const std::string&) {
    std::string a = answers.front();
    // The last answer is kept for any further request, so front() never reads an empty list.
    if (answers.size() > 1) answers.erase(answers.begin());
    return a;
  };
  k.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  k.Drag("d2", "d4");
  k.Run(3);
  EXPECT_EQ(k.board->MovesMade(), 2);
  EXPECT_EQ(k.board->AbstractBoard().moves.back()->from, session_test::Sq("a7"));
}

// Two requests are open at once and their answers arrive together, in the order asked. Exactly one
// may be played, and it has to be the later one.
TEST(SessionEngineTurn, ALaterReplyReplacesOneStillWaitingForItsDelay) {
  SessionHarness h;
  h.engineLines->pick = [](const std::string&) { return std::string(); };
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  h.Drag("e2", "e4");
  h.board->TryMoveEngine();  // the player continues a paused game: asked again
  ASSERT_EQ(h.engineLines->Requests(), 2u);
  h.engineLines->Hold("e7e5");  // the answer to the first request, overtaken
  h.engineLines->Hold("c7c5");
  // Both answers become readable together, so the second comes in while the first is still waiting
  // for its delay of at least 0.2 s.
  h.engineLines->Release();
  h.Run(2);
  ASSERT_EQ(h.board->MovesMade(), 2);
  EXPECT_EQ(h.board->AbstractBoard().moves.back()->from, session_test::Sq("c7"));
}

// Expected codes are negative because the promoting side is black. The letter n gives -3, a reply
// without a letter gives -5, and with the console override the same n gives -2.
TEST(SessionEngineTurn, PromotionLetterIsHonouredUnlessTheDebugPieceIsSet) {
  const char* fen = "8/8/8/8/8/5K2/p7/7k w - - 0 1";
  struct Case {
    const char* reply;
    bool overrideToRook;
    int expected;
  };
  for (const Case& c :
       {Case{"a2a1n", false, -3}, Case{"a2a1", false, -5}, Case{"a2a1n", true, -2}}) {
    SessionHarness h;
    h.engineLines->pick = [&](const std::string&) { return std::string(c.reply); };
    // Each case has a harness with its own platform and console, so the override set for the last
    // case can't reach the others.
    if (c.overrideToRook) h.platform.Console().Run("ChangePromotedBotType 2");
    h.NewGameFromFen(BoardMode::PlayerVsEngine, fen);
    // White is to move in the position; this king move only hands the turn to the engine, which
    // then promotes on a1.
    h.Drag("f3", "f2");
    ASSERT_TRUE(h.WaitEngine()) << c.reply;
    EXPECT_EQ(h.board->AbstractBoard().At(session_test::Sq("a1")), c.expected) << c.reply;
    // The abstract board and the scene hold the piece separately, so a promotion that changed only
    // one of them would pass the check above and fail here.
    cgChessPieceScript* piece = h.board->_getPieceOn("a1");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Code(), c.expected) << "the scene piece shows the same kind";
  }
}

// While the player is still choosing a piece, the final position isn't known, so a reply given
// then can't count. The choice has to lead to a new request that carries the chosen letter.
TEST(SessionEngineTurn, ReplyWhilePromotionPopupIsOpenIsDroppedAndAskedAgainAfterTheChoice) {
  SessionHarness h;
  std::vector<std::string> lines;
  h.engineLines->pick = [&](const std::string& position) {
    lines.push_back(position);
    return std::string("h8g8");
  };
  h.NewGameFromFen(BoardMode::PlayerVsEngine, "7k/1P6/8/8/8/8/R7/K7 w - - 0 1");
  h.Drag("b7", "b8");
  ASSERT_TRUE(h.promotion->IsOpen());
  // Time enough for a reply and its delay; the count stays at 1, which is the pawn move itself.
  h.Run(2);
  EXPECT_EQ(h.board->MovesMade(), 1) << "dropped while the popup waits";
  h.promotion->OnKnightPress();
  EXPECT_FALSE(h.promotion->IsOpen());
  ASSERT_TRUE(h.WaitEngine());
  EXPECT_EQ(h.board->MovesMade(), 2);
  // Only the last request is compared, as one made before the choice can't know the knight. The
  // letter is lower case although the piece is white.
  EXPECT_EQ(lines.back(), "7k/1P6/8/8/8/8/R7/K7 w - - 0 1 moves b7b8n ");
  EXPECT_EQ(h.board->AbstractBoard().At(session_test::Sq("b8")), 3);
}

// What stands over the board while the engine, on white, gives its first reply.
struct HeldBack {
  // Serves both as the suffix of the test's name and as the text printed for a failing case.
  const char* name;
  // Raises the obstacle when `up` is true and clears it when false.
  std::function<void(SessionHarness&, bool up)> set;
};

// Found by gtest through the argument's namespace; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const HeldBack& c, std::ostream* os) {
  *os << c.name;
}

class SessionHeldBackReply : public ::testing::TestWithParam<HeldBack> {};

// The engine plays white, so starting the game already asks it for a move. That reply falls under
// the obstacle and is dropped, and a second request may come only after the obstacle has gone.
TEST_P(SessionHeldBackReply, TheEngineIsAskedAgainOnceNothingHoldsItsTurnBack) {
  SessionHarness h;
  h.engineLines->pick = [](const std::string&) { return "e2e4"; };
  // Set before the game starts, so that the very first reply meets the obstacle.
  GetParam().set(h, true);
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::Black);
  h.Run(2);
  ASSERT_EQ(h.engineLines->Requests(), 1u);
  EXPECT_EQ(h.board->MovesMade(), 0) << "the reply is dropped while it is up";
  EXPECT_FALSE(h.board->EngineRequestPending());
  h.Run(2);
  EXPECT_EQ(h.engineLines->Requests(), 1u) << "not asked again while it stays up";
  // This only changes a field of a fake and calls nothing on the board, so the board has to notice
  // by itself, while frames run, that its turn is free again.
  GetParam().set(h, false);
  h.Run(2);
  EXPECT_EQ(h.engineLines->Requests(), 2u);
  EXPECT_EQ(h.board->MovesMade(), 1) << "the engine's first move is played";
  h.Run(2);
  EXPECT_EQ(h.engineLines->Requests(), 2u) << "and asked once only";
}

// The first three causes are read from the fake screens and the last from the menu's flags. gtest
// builds test names from the case names, so these must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Causes, SessionHeldBackReply,
    ::testing::Values(HeldBack{"KnockOutTree",
                               [](SessionHarness& h, bool up) {
                                 h.ui.popup = up ? SessionPopup::KnockOutTree : SessionPopup::None;
                               }},
                      HeldBack{"SwissTable",
                               [](SessionHarness& h, bool up) {
                                 h.ui.popup = up ? SessionPopup::SwissTable : SessionPopup::None;
                               }},
                      HeldBack{"Tutorial", [](SessionHarness& h, bool up) { h.ui.tutorial = up; }},
                      HeldBack{"Menu",
                               [](SessionHarness& h, bool up) { h.menu.flags.ActiveMenu = up; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A hint uses the same engine and the same kind of position line as a turn, but its answer ends as
// two marked squares and a callback. The move count and the side to move must stay as they were.
TEST(SessionHint, ShowsTheSuggestionWithoutPlayingIt) {
  SessionHarness h;
  std::vector<std::string> positions;
  h.engineLines->pick = [&](const std::string& p) {
    positions.push_back(p);
    return std::string("g1f3");
  };
  h.NewGame(BoardMode::PlayerVsEngine, PieceColor::White);
  bool called = false;
  h.board->Hint([&] { called = true; });
  h.Run(0.5);
  EXPECT_TRUE(called);
  EXPECT_EQ(h.board->MovesMade(), 0);
  EXPECT_TRUE(h.board->WhiteTurnToMove());
  // Stops the test when there is no suggestion, since the next line dereferences it.
  ASSERT_TRUE(h.board->LastSuggestion());
  EXPECT_EQ(h.board->LastSuggestion()->first, session_test::Sq("g1"));
  const platform::Vec4 green{0.34f, 0.86f, 0.32f, 0.8f};
  EXPECT_EQ(h.board->_getSquareOnName("f3")->CurrentColor(), green);
  EXPECT_EQ(h.board->_getSquareOnName("g1")->CurrentColor(), green);
  EXPECT_EQ(h.menu.restores, 1) << "the opponent's engine settings come back";
  EXPECT_EQ(positions[0], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ");
}

TEST(SessionEngineVsEngine, BothSidesMoveUntilTheGameEnds) {
  SessionHarness h;
  // Fool's mate, one move per request.
  std::vector<std::string> script = {"f2f3", "e7e5", "g2g4", "d8h4"};
  std::size_t next = 0;
  h.engineLines->pick = [&](const std::string&) {
    // Once the script is used up the engine falls silent, so a request too many could not add a
    // fifth move.
    return next < script.size() ? script[next++] : std::string();
  };
  h.NewGame(BoardMode::EngineVsEngine, PieceColor::White, nullptr, true);
  // Ends as soon as there is an outcome; the 30 s of virtual time only bound a game that gets
  // stuck.
  h.loop.RunUntil([&] { return h.board->Outcome().has_value(); }, 30);
  EXPECT_EQ(h.board->MovesMade(), 4);
  EXPECT_EQ(h.board->ResultText(), "0-1");
  EXPECT_EQ(h.board->EndReason(), "checkmate");
}

}  // namespace

namespace {

// Built without screens, the controller still tells the player when the engine gives no move
// (as a notice), and the board counts as the game's screen, so the game in progress is stored.
TEST(SessionWithoutScreens, EngineFailureBecomesANoticeAndTheGameIsStored) {
  PlatformContext platform;
  platform::FrameLoop loop;
  platform::Scene scene{"cgBoard"};
  auto engine = std::make_unique<session_test::ScriptedEngine>();
  // The null move of the UCI protocol. It is reported as no move at all, not with the text for an
  // illegal one.
  engine->pick = [](const std::string&) { return std::string("0000"); };
  UciProviderOptions options;
  options.bookDirectory = "/nonexistent/velmora-books";
  UciProvider provider(std::move(engine), options);
  // Replies reach the board only when the provider is updated, so it is pumped each frame here, as
  // the harness does elsewhere.
  auto pump = loop.OnUpdate([&] { provider.Update(); });
  // Only the engine is filled in; the screens, menu, records and sound stay at their defaults.
  SessionServices services;
  services.engine = &provider;
  cgChessBoardScript board(platform, loop, scene, scene.CreateObject("Board"), services);
  board.SetEngineMoveDelay(0.2f, 0.4f);
  board.Init(false, std::make_shared<cgBoard>(), BoardMode::PlayerVsEngine, PieceColor::White,
             false, false);
  board.Unpause();
  // Squares count from a8 along the ranks: e2 is (8 - 2) * 8 + 4 = 52 and e4 is (8 - 4) * 8 + 4 =
  // 36.
  ASSERT_TRUE(board.PlayerMove(52, 36));  // e2e4
  loop.RunFor(3);
  // Reading from 0 takes in all notices since the platform was made, so the single entry also
  // shows that the repeated requests post nothing of their own.
  std::uint64_t cursor = 0;
  const std::vector<PlayerNotice> told = platform.Notices().Since(cursor);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, NoticeKind::EngineFailed);
  EXPECT_EQ(told[0].text, "The engine gave no move.");
  // Removes anything stored during the game, so the key found below can only come from this
  // SaveBoard call.
  platform.Prefs().DeleteKey(SaverBoard::Board);
  board.SaveBoard();
  EXPECT_TRUE(platform.Prefs().HasKey(SaverBoard::Board));
  // The callback holds the provider by reference, so it is ended while the provider still exists.
  pump.Dispose();
}

}  // namespace

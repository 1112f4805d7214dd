// The menu steps shared by the script runner and the screens, and the results they show, all
// without a window.
#include <gtest/gtest.h>

#include "app/game_root.h"
#include "app/play_actions.h"
#include "game_root_fixture.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"
#include "session/played_game.h"
#include "session/saver_board.h"

namespace {

// Drives the play:: functions on a root without a window and reads the effects back from the
// board, the menu, the library and the preferences store. Moves for both sides come from Play, so
// a test scripts the opponent's replies as well. Games go from StartGame through moves to a
// take-back, resignation or mate, and then back to the menu or on to another game. The end effects
// and the take-back lock run on loop time, so where RunFor stands decides what a check sees. The
// store links a game to the root built after a restart.
class PlayActionsTest : public GameRootTest {
 protected:
  void StartWhite() {
    play::NewGameChoice choice;
    choice.level = 2;
    play::StartGame(*root, choice);
  }
  // A restart on the same store, continuing the stored game.
  void RestartAndContinue() {
    // Opening the menu leaves the running game in the store, and the new root has nothing else to
    // continue from.
    play::OpenMainMenu(*root);
    // The old root goes before the new one is built. Assigning straight from make_unique would
    // have both alive on the same platform for a moment.
    root.reset();
    GameRootOptions options;
    options.startEngine = false;
    options.analytics = &analytics;
    root = std::make_unique<GameRoot>(platform, options);
    // A failed ASSERT only returns from this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(play::ContinueGame(*root));
  }
};

TEST_F(PlayActionsTest, StartGameSetsSideModeAndLevelAndDropsTheStoredGame) {
  struct Case {
    PieceColor colour;
    std::optional<int> level;
    bool pvp;
    BoardMode mode;
    int expectedLevel;
  };
  // The rows run in order on one root and are not independent. Level 40 is held to kMaxLevel, and
  // the two rows without a level expect kMaxLevel only because they follow it.
  const Case cases[] = {
      {PieceColor::White, 4, false, BoardMode::PlayerVsEngine, 4},
      {PieceColor::Black, 12, false, BoardMode::PlayerVsEngine, 12},
      // Out of range levels are held to the offered ones.
      {PieceColor::White, 40, false, BoardMode::PlayerVsEngine, play::kMaxLevel},
      // No level keeps the opponent of the previous game.
      {PieceColor::White, std::nullopt, false, BoardMode::PlayerVsEngine, play::kMaxLevel},
      {PieceColor::Black, std::nullopt, true, BoardMode::PlayerVsPlayer, play::kMaxLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << static_cast<int>(c.colour) << " level "
                                    << c.level.value_or(-1) << " pvp " << c.pvp);
    // Planted anew in each round, so the HasStoredGame check below cannot pass merely because the
    // key was empty.
    platform.Prefs().SetString(SaverBoard::Board, "left from an earlier game");
    play::StartGame(*root, {c.colour, c.level, c.pvp});
    EXPECT_EQ(root->Board().Mode(), c.mode);
    EXPECT_EQ(root->Board().FirstMoveInCurrentGame(), c.colour);
    EXPECT_EQ(root->Menu().activeOpponent.Level, c.expectedLevel);
    EXPECT_FALSE(root->Menu().flags.ActiveMenu);
    EXPECT_TRUE(root->Ui().IsScreenShown(SessionScreen::Gameplay));
    EXPECT_FALSE(play::HasStoredGame(*root));
    EXPECT_EQ(root->Board().MovesMade(), 0);
  }
}

TEST_F(PlayActionsTest, ContinueNeedsAStoredGameAndBringsItBackAfterTheMenu) {
  EXPECT_FALSE(play::ContinueGame(*root));
  EXPECT_TRUE(root->Menu().flags.ActiveMenu) << "nothing stored: the menu stays";

  StartWhite();
  for (const char* m : {"e2e4", "e7e5", "g1f3"}) Play(m);
  // The move count alone would not notice a wrong position, so the FEN is compared too.
  const std::string fen = root->Board().AbstractBoard().GetFullFen();
  play::OpenMainMenu(*root);
  EXPECT_TRUE(root->Menu().flags.ActiveMenu);
  ASSERT_TRUE(play::HasStoredGame(*root));
  ASSERT_TRUE(play::ContinueGame(*root));
  EXPECT_FALSE(root->Menu().flags.ActiveMenu);
  EXPECT_EQ(root->Board().MovesMade(), 3);
  EXPECT_EQ(root->Board().AbstractBoard().GetFullFen(), fen);
}

// The stored game is played on at its own opponent's level, not at the level of whoever the
// gallery shows after a restart.
TEST_F(PlayActionsTest, AContinuedGameKeepsTheLevelItWasBegunWith) {
  // Two different levels are needed: a level taken from one fixed gallery opponent could match at
  // most one of them.
  for (int level : {4, 17}) {
    SCOPED_TRACE(level);
    play::StartGame(*root, {PieceColor::White, level, false});
    for (const char* m : {"e2e4", "e7e5"}) Play(m);
    // The gallery picks its last opponent again after the restart.
    ASSERT_NO_FATAL_FAILURE(RestartAndContinue());
    EXPECT_EQ(root->Board().MovesMade(), 2);
    EXPECT_EQ(root->Menu().activeOpponent.Level, level);
    play::OpenMainMenu(*root);
  }
}

// A take-back marks the game's rating row, also when the game is finished after a restart; the
// next game starts unmarked.
TEST_F(PlayActionsTest, ATakeBackBeforeARestartStillMarksTheRatedGame) {
  StartWhite();
  for (const char* m : {"e2e4", "e7e5"}) Play(m);
  ASSERT_TRUE(play::TakeBack(*root));
  for (const char* m : {"d2d4", "d7d5"}) Play(m);
  ASSERT_NO_FATAL_FAILURE(RestartAndContinue());
  // The menu belongs to the new root, so the mark can only have come back with the continued game.
  EXPECT_TRUE(root->Menu().assistedGame);
  ASSERT_TRUE(play::Resign(*root));
  root->Loop().RunFor(5);
  ASSERT_EQ(root->Library().List().size(), 1u);
  EXPECT_EQ(root->Library().AssistedRatedGames(), 1);

  StartWhite();
  for (const char* m : {"e2e4", "e7e5"}) Play(m);
  ASSERT_TRUE(play::Resign(*root));
  root->Loop().RunFor(5);
  ASSERT_EQ(root->Library().List().size(), 2u);
  // The total covers both games. A mark carried over from the first game would make it 2.
  EXPECT_EQ(root->Library().AssistedRatedGames(), 1) << "the second game had no help";
}

TEST_F(PlayActionsTest, TakeBackFollowsTheMenuLockAndEndsWithTheGame) {
  StartWhite();
  EXPECT_FALSE(play::TakeBackAvailable(*root)) << "no move yet";
  for (const char* m : {"e2e4", "e7e5"}) Play(m);
  EXPECT_TRUE(play::TakeBackAvailable(*root));
  ASSERT_TRUE(play::TakeBack(*root));
  // One take-back undoes the player's move and the reply, 2 - 2 = 0, so the player is on turn
  // again.
  EXPECT_EQ(root->Board().MovesMade(), 0);
  Play("d2d4");
  EXPECT_FALSE(play::TakeBackAvailable(*root)) << "the lock of the last take-back";
  // Loop time releases the lock; the new move above did not.
  root->Loop().RunFor(0.6);
  EXPECT_TRUE(play::TakeBackAvailable(*root));

  ASSERT_TRUE(play::Resign(*root));
  EXPECT_FALSE(play::TakeBackAvailable(*root));
  EXPECT_FALSE(play::TakeBack(*root));
  // The refused take-back left d2d4 on the board.
  EXPECT_EQ(root->Board().MovesMade(), 1);
}

TEST_F(PlayActionsTest, HintOnlyOnThePlayersTurnOfARunningGame) {
  StartWhite();
  // PlayerMayAskHint looks at the turn and the running game, while HintAvailable also needs the
  // hint button to be interactable. The two part only while the button is off.
  EXPECT_TRUE(play::PlayerMayAskHint(*root));
  EXPECT_TRUE(play::HintAvailable(*root));
  Play("e2e4");
  EXPECT_FALSE(play::PlayerMayAskHint(*root)) << "the engine's turn";
  EXPECT_FALSE(play::HintAvailable(*root));
  Play("e7e5");
  EXPECT_TRUE(play::HintAvailable(*root));
  root->Menu().HintButtonInteractable = false;  // a suggestion on its way
  EXPECT_TRUE(play::PlayerMayAskHint(*root));
  EXPECT_FALSE(play::HintAvailable(*root));
  // Switched back on so that the last check fails because of the resignation and not because of
  // the button.
  root->Menu().HintButtonInteractable = true;
  play::Resign(*root);
  EXPECT_FALSE(play::HintAvailable(*root));
}

TEST_F(PlayActionsTest, ResignEndsOnceAndTheFinishedGameLeavesForAFreshMenu) {
  StartWhite();
  for (const char* m : {"f2f3", "e7e5"}) Play(m);
  EXPECT_FALSE(play::LeaveFinishedGame(*root)) << "the game is still running";
  ASSERT_TRUE(play::Resign(*root));
  EXPECT_FALSE(play::Resign(*root)) << "the game is over already";
  const play::GameResult result = play::CurrentResult(*root);
  EXPECT_EQ(result.outcome, GameOutcome::Lose);
  EXPECT_EQ(result.reason, "resignation");
  // The score is written White first, so a loss as White reads 0-1.
  EXPECT_EQ(result.score, "0-1");
  EXPECT_STREQ(play::OutcomeWord(result.outcome), "loss");

  // No loop time is needed after a resignation, unlike after a checkmate, where the end effects
  // hold this call back.
  ASSERT_TRUE(play::LeaveFinishedGame(*root));
  EXPECT_TRUE(root->Menu().flags.ActiveMenu);
  EXPECT_FALSE(play::HasStoredGame(*root));
  // The result is read from the current board, so the fresh one has no outcome.
  EXPECT_FALSE(play::CurrentResult(*root).outcome);
  EXPECT_EQ(root->Board().MovesMade(), 0);
  EXPECT_STREQ(play::OutcomeWord(std::nullopt), "none");
}

TEST_F(PlayActionsTest, AfterCheckmateTheMenuWaitsForTheEndScreenAndKeepsNothingToContinue) {
  StartWhite();
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) Play(m);
  const play::GameResult result = play::CurrentResult(*root);
  EXPECT_EQ(result.outcome, GameOutcome::Lose);
  EXPECT_EQ(result.reason, "checkmate");
  EXPECT_EQ(result.score, "0-1");
  // While the end effects play, a fresh board would be stored over the finished game as one
  // to continue.
  EXPECT_FALSE(play::LeaveFinishedGame(*root));
  // Three seconds of loop time let the end effects finish, after which the same call succeeds.
  root->Loop().RunFor(3.0);
  ASSERT_TRUE(play::LeaveFinishedGame(*root));
  EXPECT_TRUE(root->Menu().flags.ActiveMenu);
  EXPECT_FALSE(play::HasStoredGame(*root));
  EXPECT_FALSE(play::ContinueGame(*root));
}

TEST_F(PlayActionsTest, PromoteAnswersOnlyAnOpenPopup) {
  EXPECT_FALSE(play::Promote(*root, 'q'));
  // Player against player, with the eight moves leaving White on turn and a pawn on b7 ready to
  // take on a8.
  play::StartGame(*root, {PieceColor::White, std::nullopt, true});
  for (const char* m : {"a2a4", "h7h5", "a4a5", "h5h4", "a5a6", "h4h3", "a6b7", "h3g2"}) Play(m);
  // The popup opens for a pawn the player carries to the last rank.
  const platform::Vec2 from = root->PieceScreenPoint(9);  // b7
  const platform::Vec2 to = root->SquareScreenPoint(0);   // a8
  root->Input().Press({from.x, from.y});
  root->Loop().Step();
  // The drag takes six frames: i = 3 is halfway and i = 6 lies exactly on a8. It starts at 1
  // because the press already happened at the starting point.
  for (int i = 1; i <= 6; ++i) {
    const float t = static_cast<float>(i) / 6;
    root->Input().MoveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    root->Loop().Step();
  }
  root->Input().Release({to.x, to.y});
  root->Loop().RunFor(0.5);
  ASSERT_TRUE(root->Promotion().IsOpen());
  // A letter that is no promotion piece is refused and leaves the popup open, so the choice can
  // still be made.
  EXPECT_FALSE(play::Promote(*root, 'x'));
  EXPECT_TRUE(root->Promotion().IsOpen());
  EXPECT_TRUE(play::Promote(*root, 'n'));
  EXPECT_FALSE(root->Promotion().IsOpen());
  root->Loop().RunFor(0.5);
  // A FEN starts with the eighth rank, and with no empty squares there it takes exactly 8
  // characters. The capital N is the new white knight on a8, where the black rook stood.
  EXPECT_EQ(root->Board().AbstractBoard().GetFullFen().substr(0, 8), "Nnbqkbnr");
}

TEST_F(PlayActionsTest, AGameAsBlackIsReportedAsPlayedOnTheScreen) {
  // The player has the abstract white side drawn as black: the abstract moves f7f6 e2e4 g7g5
  // d1h5 are 1. f3 e5 2. g4 Qh4# on the screen, a win for Black.
  play::StartGame(*root, {PieceColor::Black, 2, false});
  // Files stay and rank r is shown as 9 - r, so f7f6 reads as f2f3 and d1h5 as d8h4. The first
  // move is therefore the engine's, as the shown White.
  for (const char* m : {"f7f6", "e2e4", "g7g5", "d1h5"}) Play(m);
  const play::GameResult result = play::CurrentResult(*root);
  EXPECT_EQ(result.outcome, GameOutcome::Win);
  EXPECT_EQ(result.reason, "checkmate");
  // The outcome is the player's view and the score is White first, so a win as Black is 0-1.
  EXPECT_EQ(result.score, "0-1");
  const PlayedResult shown = CurrentPlayedResult(root->Board());
  EXPECT_EQ(shown.Headline(), "You won!");
  // The escaped bytes are the UTF-8 middle dot. The space after them also ends the hex escape,
  // which would otherwise swallow the digit 0.
  EXPECT_EQ(shown.Detail(), "Checkmate \xC2\xB7 0-1");
  const std::string pgn = play::GamePgn(*root);
  EXPECT_NE(pgn.find("[White \"Engine\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Black \"Player\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Result \"0-1\"]"), std::string::npos) << pgn;
  EXPECT_EQ(pgn.find("SetUp"), std::string::npos) << "a game from the start needs no FEN";
  EXPECT_NE(pgn.find("1. f3 e5 2. g4 Qh4# 0-1"), std::string::npos) << pgn;
}

TEST_F(PlayActionsTest, AResignationAsBlackGivesWhiteThePoint) {
  play::StartGame(*root, {PieceColor::Black, 2, false});
  for (const char* m : {"e7e5", "d2d4"}) Play(m);
  ASSERT_TRUE(play::Resign(*root));
  const play::GameResult result = play::CurrentResult(*root);
  EXPECT_EQ(result.outcome, GameOutcome::Lose);
  EXPECT_EQ(result.score, "1-0");
  // The abstract e7e5 d2d4 turns into e4 d5, and the move text closes with the same score as the
  // result.
  EXPECT_NE(play::GamePgn(*root).find("1. e4 d5 1-0"), std::string::npos) << play::GamePgn(*root);
}

TEST_F(PlayActionsTest, TakeBackWorksAgainInTheGameAfterAResignation) {
  play::StartGame(*root, {PieceColor::Black, 2, false});
  for (const char* m : {"e7e5", "d2d4"}) Play(m);
  ASSERT_TRUE(play::Resign(*root));
  EXPECT_FALSE(play::TakeBackAvailable(*root));
  root->Loop().RunFor(3.0);
  ASSERT_TRUE(play::LeaveFinishedGame(*root));
  play::StartGame(*root, {PieceColor::White, 2, false});
  for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6"}) Play(m);
  // Longer than the 0.6 seconds after which the take-back lock is seen released in the earlier
  // test.
  root->Loop().RunFor(1.0);
  EXPECT_TRUE(play::TakeBackAvailable(*root));
  ASSERT_TRUE(play::TakeBack(*root));
  // Four moves less one pair leave e2e4 e7e5.
  EXPECT_EQ(root->Board().MovesMade(), 2);
}

TEST(PlayedResultTexts, FollowTheOutcomeReasonAndScore) {
  struct Case {
    PlayedResult result;
    const char* headline;
    const char* detail;
  };
  // The headline depends on the outcome alone. The detail turns the reason's hyphens into spaces,
  // capitalises its first letter and joins it to the score; an empty reason drops the separator
  // too, and a result with nothing set gives two empty texts.
  const Case cases[] = {
      {{GameOutcome::Win, "checkmate", "0-1"}, "You won!", "Checkmate \xC2\xB7 0-1"},
      {{GameOutcome::Lose, "resignation", "0-1"}, "You lost!", "Resignation \xC2\xB7 0-1"},
      {{GameOutcome::Draw, "threefold-repetition", "1/2-1/2"},
       "It's a draw!",
       "Threefold repetition \xC2\xB7 1/2-1/2"},
      {{GameOutcome::Draw, "", "1/2-1/2"}, "It's a draw!", "1/2-1/2"},
      {{std::nullopt, "", ""}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.Headline(), c.headline);
    EXPECT_EQ(c.result.Detail(), c.detail);
  }
}

}  // namespace

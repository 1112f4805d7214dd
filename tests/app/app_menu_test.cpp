// The menu controller over the composition root: take-back counts and lock, pause and
// continue, the colour choice and the stored game's continue.
#include <gtest/gtest.h>

#include "app/game_root.h"
#include "game_root_fixture.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"
#include "session/saver_board.h"

namespace {

using AppMenuTest = GameRootTest;

TEST_F(AppMenuTest, TakeBackRemovesTwoHalfMovesWithWhiteToMoveOneOtherwiseAndLocksForHalfASecond) {
  cgMenuScript& menu = root->Menu();
  // Both colours are moved by hand, so no engine reply alters the counts.
  menu.SetWhiteAndBlackColorPlayer();
  menu.Play(false);
  for (const char* m : {"e2e4", "e7e5", "g1f3"}) Play(m);
  // Three half-moves are played and black is to move, so only g1f3 goes and two remain.
  menu.RevertLastMove();  // black to move: one
  EXPECT_EQ(root->Board().MovesMade(), 2);
  // No frame has run since the first call, so no game time has passed and the lock still holds.
  menu.RevertLastMove();  // within 0.5 s: ignored
  EXPECT_EQ(root->Board().MovesMade(), 2);
  EXPECT_FALSE(root->Ui().undoInteractable) << "the button is locked for 0.3 s";
  // 0.6 s is past both the button's 0.3 s and the take-back's 0.5 s.
  root->Loop().RunFor(0.6);
  EXPECT_TRUE(root->Ui().undoInteractable);
  // Taking both e7e5 and e2e4 leaves white to move again, at the starting position.
  menu.RevertLastMove();  // white to move: two
  EXPECT_EQ(root->Board().MovesMade(), 0);
  EXPECT_EQ(root->Board().AbstractBoard().GetFullFen(),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(AppMenuTest, PauseStopsInputAndContinueReopensTheGame) {
  cgMenuScript& menu = root->Menu();
  menu.SetWhiteAndBlackColorPlayer();
  menu.Play(false);
  // A pause has to show in three places, the menu's flag, the board and the screen, and Continue
  // has to undo all of them.
  menu.Pause();
  EXPECT_TRUE(menu.flags.IsPaused);
  EXPECT_TRUE(root->Board().IsPaused());
  EXPECT_TRUE(root->Ui().IsScreenShown(SessionScreen::Pause));
  menu.Continue();
  EXPECT_FALSE(menu.flags.IsPaused);
  EXPECT_FALSE(menu.flags.ActiveMenu);
  EXPECT_FALSE(root->Board().IsPaused());
  EXPECT_TRUE(root->Ui().IsScreenShown(SessionScreen::Gameplay));
}

TEST_F(AppMenuTest, EveryCompletedMoveIsStoredAndContinueRestoresIt) {
  cgMenuScript& menu = root->Menu();
  menu.SetWhiteAndBlackColorPlayer();
  menu.Play(false);
  // Starting a game stores nothing; the key appears with the moves.
  EXPECT_FALSE(platform.Prefs().HasKey(SaverBoard::Board));
  for (const char* m : {"e2e4", "d7d5", "e4d5"}) Play(m);
  ASSERT_TRUE(platform.Prefs().HasKey(SaverBoard::Board));
  const std::string fen = root->Board().AbstractBoard().GetFullFen();
  menu.OpenMainPanel();
  // True continues the stored game, where false above started a new one.
  menu.Play(true);
  // The three moves come back along with the position, so take-back still has a history to work
  // on.
  EXPECT_EQ(root->Board().MovesMade(), 3);
  EXPECT_EQ(root->Board().AbstractBoard().GetFullFen(), fen);
  // The pawn taken by e4d5 is restored too, though a FEN does not list captured pieces.
  EXPECT_EQ(root->Board().DeadPieces().size(), 1u);
  // A finished game is not kept.
  root->Menu().Pause();
  // Pausing alone keeps the stored game, so its removal below comes from the resignation.
  EXPECT_TRUE(platform.Prefs().HasKey(SaverBoard::Board));
  root->Menu().Resign();
  EXPECT_TRUE(root->Board().IsGameOver());
  EXPECT_FALSE(platform.Prefs().HasKey(SaverBoard::Board))
      << platform.Prefs().GetString(SaverBoard::Board);
}

TEST_F(AppMenuTest, BlackChoiceTurnsTheBoardAndLetsTheComputerSideOpen) {
  cgMenuScript& menu = root->Menu();
  menu.SetBlackColorPlayer(false, false);
  menu.Play(false);
  EXPECT_EQ(root->Board().Mode(), BoardMode::PlayerVsEngine);
  EXPECT_EQ(root->Board().FirstMoveGame(), PieceColor::Black);
  EXPECT_FALSE(root->Board().WhiteTurnToMove());
  EXPECT_EQ(root->Board().CurrentColor(), PieceColor::Black);
  // Black moves first and the player may not move yet: the opening belongs to the computer.
  EXPECT_FALSE(root->Board().playerCanMove());
}

TEST_F(AppMenuTest, SuggestionWhenThePlayerMayNotMoveLeavesNothingPaused) {
  cgMenuScript& menu = root->Menu();
  menu.SetWhiteColorPlayer(false, false, true);
  menu.Play(false);
  // Changed after Play, so the game has begun normally and only the player's right to move is
  // gone.
  root->Board().SetMode(BoardMode::EngineVsPlayer);  // white is the computer's now
  menu.SuggestMove();
  EXPECT_FALSE(root->Board().IsPaused());
  EXPECT_FALSE(root->Board().Effects().thinkingPlayer.IsPlaying());
  // A refused suggestion must leave take-back and the hint button usable, as no later answer would
  // come to unlock them.
  EXPECT_TRUE(menu._canRevert);
  EXPECT_TRUE(menu.HintButtonInteractable);
}

}  // namespace

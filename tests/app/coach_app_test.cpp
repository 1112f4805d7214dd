// The coach in a game against the real engine: a piece left en prise holds the reply and is
// explained; taking it back lets the player try again, and a sound move is answered at once.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "app/keyboard_play.h"
#include "app/script_runner.h"
#include "app/ui/warning.h"
#include "game_root_fixture.h"
#include "session/player_toggles.h"

namespace {

int Square(const char* s) {
  return ('8' - s[1]) * 8 + (s[0] - 'a');
}

class CoachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.Prefs().SetInt("Tutorial", 1);
    platform.Prefs().SetInt("FirstOpen", 1);
    toggles::Set(platform.Prefs(), toggles::kCoach, true);
    root = std::make_unique<GameRoot>(platform, GameRootOptions{});
    root->Loop().RunFrames(3);
  }
  // A game from a position where the player's knight can step into a pawn's capture.
  void StartFromPosition() {
    ASSERT_TRUE(root->Menu().PlayFromPosition("4k3/ppp5/8/4p3/8/3N4/PPP5/4K3 w - - 0 1"));
    Press("NewGame/_continue");
    Press("PreGameCustomize/Play");
    ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::Gameplay);
  }
  void Press(const std::string& id) {
    auto pressed = root->Router().Press(id);
    ASSERT_TRUE(pressed) << id << ": " << pressed.error();
    root->Loop().RunFor(0.2);
  }
  void Play(const char* from, const char* to) {
    ASSERT_TRUE(root->Keyboard().PlaySquares(Square(from), Square(to))) << from << to;
  }
  // Runs the loop in real time until `done` or 20 s.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      root->Loop().Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // Script mode's answer (the runner ends the loop: the last step of a test).
  std::string PrintCoach() {
    std::ostringstream out;
    ScriptRunner runner(*root, nullptr, out);
    runner.Run(*ScriptRunner::Parse("print coach\n"));
    return out.str();
  }
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

TEST_F(CoachTest, APieceLeftEnPriseIsExplainedBeforeTheReplyAndCanBeTakenBack) {
  StartFromPosition();
  Play("d3", "f4");
  ASSERT_TRUE(RunUntil([&] { return root->Router().QuestionShown(); }))
      << "last remark: " << root->Coach().LastRemark().text;
  EXPECT_EQ(root->Coach().LastRemark().kind, CoachKind::EnPrise);
  EXPECT_EQ(root->Router().Question().BodyLabel(), "Your knight on f4 can be taken for nothing.");
  EXPECT_EQ(root->Board().MovesMade(), 1) << "the engine waits for the player's answer";

  Press("Warning/FirstAnswer");  // TAKE BACK
  EXPECT_EQ(root->Board().MovesMade(), 0);
  EXPECT_TRUE(root->Board().playerCanMove());

  // A move that keeps the knight is answered by the engine without a word.
  Play("d3", "c5");
  ASSERT_TRUE(RunUntil([&] { return root->Board().MovesMade() == 2; }));
  EXPECT_FALSE(root->Router().QuestionShown());
  EXPECT_EQ(root->Coach().LastRemark().kind, CoachKind::None);
  EXPECT_EQ(PrintCoach(), "line 1: coach none\n");
}

TEST_F(CoachTest, PlayOnLetsTheEngineAnswerAndTheCoachIsSilentWhenOff) {
  StartFromPosition();
  Play("d3", "f4");
  ASSERT_TRUE(RunUntil([&] { return root->Router().QuestionShown(); }));
  Press("Warning/ThirdAnswer");  // PLAY ON
  ASSERT_TRUE(RunUntil([&] { return root->Board().MovesMade() == 2; }));

  toggles::Set(root->Platform().Prefs(), toggles::kCoach, false);
  ASSERT_TRUE(root->Board().playerCanMove());
  Play("e1", "e2");
  ASSERT_TRUE(RunUntil([&] { return root->Board().MovesMade() == 4; }));
  EXPECT_FALSE(root->Router().QuestionShown());
  EXPECT_EQ(PrintCoach(), "line 1: coach en-prise\tYour knight on f4 can be taken for nothing.\n");
}

// Off by default, but on for a new player's first game: one begun before the first-game
// tutorial was done, with no game finished yet; the player's own choice wins.
TEST(CoachSetting, OnForANewPlayersFirstGameOnly) {
  PlatformContext platform;
  GameRootOptions options;
  options.startEngine = false;
  {
    GameRoot newPlayer(platform, options);
    EXPECT_TRUE(newPlayer.Coach().Enabled());
    LibraryGame game;
    game.opponent = "Pip";
    ASSERT_TRUE(newPlayer.Library().Add(game));
    EXPECT_FALSE(newPlayer.Coach().Enabled()) << "after the first game";
  }
  PlatformContext returningPlayer;
  returningPlayer.Prefs().SetInt("Tutorial", 1);
  GameRoot returning(returningPlayer, options);
  EXPECT_FALSE(returning.Coach().Enabled());
  toggles::Set(returningPlayer.Prefs(), toggles::kCoach, true);
  EXPECT_TRUE(returning.Coach().Enabled());

  PlatformContext decliningPlayer;
  toggles::Set(decliningPlayer.Prefs(), toggles::kCoach, false);
  GameRoot declined(decliningPlayer, options);
  EXPECT_FALSE(declined.Coach().Enabled()) << "the player turned it off before the first game";
}

}  // namespace

// The profile in the running game: the login popup, the trip to the photo scene and back to the
// popup and screen the player left, and the script's profile commands.
#include <gtest/gtest.h>

#include <sstream>

#include "../platform/core_temp_dir.h"
#include "../profile/profile_test_images.h"
#include "app/game_root.h"
#include "app/player_profile.h"
#include "app/script_runner.h"
#include "app/ui/router.h"
#include "app/ui/warning.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "profile/picture_loader.h"
#include "profile/portrait_file.h"

namespace {

// Each test runs the real game root without the engine, on a data folder of its own, so prefs and
// portrait files can't carry over from one test to the next.
class AppProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder has to be set before the root is built on this platform, because the
    // portrait is later looked for under dir.path().
    platform.UseDataDir(dir.path());
    GameRootOptions options;
    options.startEngine = false;
    root = std::make_unique<GameRoot>(platform, options);
  }
  // An empty state machine hands back a null state, which becomes PopupType::None so that tests
  // can compare one value in both cases.
  PopupType CurrentPopup() {
    IPopup* p = root->PopupStateMachine().CurrentState();
    return p ? p->Type() : PopupType::None;
  }
  // Runs a script without a window and returns what it printed. The exit code goes to status when
  // the caller passes one, which the refusal test needs.
  std::string RunScript(const std::string& text, int* status = nullptr) {
    std::ostringstream out;
    ScriptRunner runner(*root, nullptr, out);
    auto parsed = ScriptRunner::Parse(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    const int rc = runner.Run(*parsed);
    if (status) *status = rc;
    return out.str();
  }
  // Members are destroyed in reverse order: the root goes first, then the platform it was built
  // on, then the folder. Keep this order when adding members.
  CoreTempDir dir;
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

TEST_F(AppProfileTest, PlayInTheLoginPopupStoresFirstOpenAndClosesAllPopups) {
  PlayerProfile& profile = root->Profile();
  ui::Router& router = root->Router();
  router.Popups().Fire(PopupType::Login);
  EXPECT_EQ(CurrentPopup(), PopupType::Login);
  EXPECT_EQ(profile.LoginNameField().Text(), "PLAYER");
  // The field as the screen declares it: each character through the name rule.
  ASSERT_TRUE(router.Set("Login/_inputName", "rook 5!").ok());
  // Of the seven characters in "rook 5!" the space and the exclamation mark are dropped, which
  // leaves "rook5".
  EXPECT_EQ(profile.LoginNameField().Text(), "rook5");
  ASSERT_TRUE(router.Press("Login/_play").ok());
  root->Loop().RunFrames(1);
  EXPECT_EQ(platform.Prefs().GetInt("FirstOpen"), 1);
  EXPECT_EQ(CurrentPopup(), PopupType::None);
  // The field keeps the case as typed, while the stored name is upper case: "rook5" becomes
  // "ROOK5".
  EXPECT_EQ(profile.Names().Name(), "ROOK5");
}

TEST_F(AppProfileTest, CancelledPickReturnsToTheLoginPopupWithThePortraitUnchanged) {
  PlayerProfile& profile = root->Profile();
  ui::Router& router = root->Router();
  // The ASSERT inside leaves just this lambda, not the test, so the checks after a failed press
  // still run. Two frames follow a press so that scene and popup changes are done before the next
  // check.
  auto press = [&](const char* id) {
    auto pressed = router.Press(id);
    ASSERT_TRUE(pressed.ok()) << id << ": " << pressed.error();
    root->Loop().RunFrames(2);
  };
  // A known screen and popup are set up first, because the way back is compared with exactly this
  // pair.
  router.Views().Fire(UIViewState::Menu);
  router.Popups().Fire(PopupType::Login);
  press("Login/_iconButton");
  ASSERT_TRUE(router.QuestionShown());
  EXPECT_EQ(router.Question().TitleLabel(), "CHOOSE");
  EXPECT_EQ(router.Question().AnswerButton(0).Label(), "UPLOAD IMAGE");
  EXPECT_EQ(router.Question().AnswerButton(1).Label(), "TAKE A PHOTO");
  press("Warning/FirstAnswer");
  EXPECT_EQ(profile.ActiveScene(), GameScene::Photo);
  EXPECT_EQ(CurrentPopup(), PopupType::FileChooser);
  // The trip to the photo scene keeps the popup and the screen to return to in these two fields.
  // After the cancel the popup field is back to None, so a later visit to the menu doesn't reopen
  // the login popup.
  EXPECT_EQ(root->Menu().StartOptionPopup, PopupType::Login);
  EXPECT_EQ(root->Menu().StartOptionState, UIViewState::Menu);

  press("FileChooser/_cancel");
  EXPECT_EQ(profile.ActiveScene(), GameScene::Board);
  EXPECT_EQ(CurrentPopup(), PopupType::Login);
  EXPECT_EQ(router.CurrentScreen(), UIViewState::Menu);
  EXPECT_EQ(root->Menu().StartOptionPopup, PopupType::None);
  EXPECT_TRUE(profile.Photos().ShowsDefault());
  // A cancelled pick must not leave a portrait file on disk, not just keep the default picture on
  // show.
  EXPECT_FALSE(std::filesystem::exists(PortraitFile(dir.path())));
  EXPECT_FALSE(router.QuestionShown());
}

TEST_F(AppProfileTest, EscapeInTheChooserCancelsThePick) {
  ui::Router& router = root->Router();
  router.Popups().Fire(PopupType::Login);
  // Goes straight to the chooser, without the question about upload or camera that the icon button
  // asks first.
  root->Profile().Photos().LoadFromGallery();
  ASSERT_EQ(CurrentPopup(), PopupType::FileChooser);
  EXPECT_TRUE(router.Key("Escape"));
  root->Loop().RunFrames(2);
  EXPECT_EQ(root->Profile().ActiveScene(), GameScene::Board);
  EXPECT_FALSE(root->Profile().PickerOpen());
  EXPECT_EQ(CurrentPopup(), PopupType::Login);
}

TEST_F(AppProfileTest, NoCameraShowsTheAlertOverTheLoginPopup) {
  // The alert depends on the hardware, so the test can run just where no camera is found.
  if (V4l2CameraProvider().HasCamera()) GTEST_SKIP() << "this machine has a camera";
  ui::Router& router = root->Router();
  router.Popups().Fire(PopupType::Login);
  ASSERT_TRUE(router.Press("Login/_takePhoto").ok());
  root->Loop().RunFrames(1);
  // The alert uses the question popup, which is tracked apart from the popup state machine. That
  // is why the login popup still counts as current underneath it.
  ASSERT_TRUE(router.QuestionShown());
  EXPECT_EQ(router.Question().TitleLabel(), "No camera was found.");
  EXPECT_EQ(CurrentPopup(), PopupType::Login);
  EXPECT_EQ(root->Profile().ActiveScene(), GameScene::Board);
}

TEST_F(AppProfileTest, PickedPictureReplacesThePortraitEverywhere) {
  PlayerProfile& profile = root->Profile();
  // The icon is registered before the picture is picked, so the test shows that icons already on
  // screen get the new portrait too.
  Icon pauseIcon;
  profile.Photos().AddIcon(pauseIcon);
  ASSERT_TRUE(SavePictureFile(PatternImage(400, 300), dir / "me.png"));
  profile.Photos().LoadFromGallery();
  // Answers the picker directly with a path, in place of pressing through the chooser.
  profile.AnswerPicker({"", {dir / "me.png"}});
  EXPECT_FALSE(profile.Photos().ShowsDefault());
  ASSERT_TRUE(pauseIcon.CurrentSprite());
  // The 400x300 source ends up 256 wide, so the icon shows the scaled portrait and not the picked
  // file.
  EXPECT_EQ(pauseIcon.CurrentSprite()->texture->width, 256);
  // Both sides are dereferenced to compare the pictures themselves: the one on show must equal the
  // one read back from the saved file.
  EXPECT_EQ(*pauseIcon.CurrentSprite()->texture, *LoadPicture(PortraitFile(dir.path())));
}

TEST_F(AppProfileTest, ScriptTypesThroughTheFilterAndReportsTheProfile) {
  ASSERT_TRUE(SavePictureFile(PatternImage(400, 300), dir / "me.png"));
  // The report prefixes a result with the line number of its command, so adding or moving a line
  // here changes the numbers expected below.
  const std::string out = RunScript(
      "print profile\n"
      "type Login/_inputName knight7\n"
      "print profile\n"
      "type Login/_inputName queen 9!\n"
      "type Login/_inputName abcdefghijklmnop\n"
      "photo " +
      (dir / "me.png").string() +
      "\n"
      "photo " +
      (dir / "missing.png").string() +
      "\n"
      "photo camera\n"
      "print profile\n");
  EXPECT_NE(out.find("line 1: profile\tPLAYER\t0\tdefault\n"), std::string::npos) << out;
  // Typing replaces the old text: "PLAYER" is gone and the field holds just "knight7".
  EXPECT_NE(out.find("line 2: ok type Login/_inputName: 7 of 7 accepted, field \"knight7\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("line 3: profile\tKNIGHT7\t0\tdefault\n"), std::string::npos) << out;
  EXPECT_NE(out.find("line 4: ok type Login/_inputName: 6 of 8 accepted, field \"queen9\""),
            std::string::npos)
      << out;
  // Sixteen letters, a to p, are typed and fourteen fit, so the field ends at n.
  EXPECT_NE(out.find("14 of 16 accepted, field \"abcdefghijklmn\""), std::string::npos) << out;
  EXPECT_NE(out.find("line 6: ok photo " + (dir / "me.png").string() + ": portrait 256x256"),
            std::string::npos)
      << out;
  // A file that can't be read raises an alert, yet the command itself reports ok and the script
  // goes on. The match stops after "no such file" and leaves the rest of the message open.
  EXPECT_NE(out.find("line 7: ok photo " + (dir / "missing.png").string() +
                     ": alert \"Load Image\" / \"Error: no such file"),
            std::string::npos)
      << out;
  if (!V4l2CameraProvider().HasCamera()) {
    EXPECT_NE(out.find("line 8: ok photo camera: alert \"No camera was found.\""),
              std::string::npos)
        << out;
  }
  EXPECT_NE(out.find("line 9: profile\tABCDEFGHIJKLMN\t0\t256x256\n"), std::string::npos) << out;
}

TEST_F(AppProfileTest, ScriptRefusesAnUnknownField) {
  int status = 0;
  const std::string out = RunScript("type Nowhere/_field abc\n", &status);
  EXPECT_EQ(status, ScriptRunner::kFailed);
  EXPECT_NE(out.find("error type Nowhere/_field: no text field"), std::string::npos) << out;
}

}  // namespace

// The game's sounds through the composition root on the null mixer: what a game, the menu and
// the script command ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/script_runner.h"
#include "app/ui/screens/customize_view.h"
#include "game_root_fixture.h"

namespace {

using presentation::SoundType;
using presentation::TypeEnvironment;

// A script that fails or doesn't parse fails the test here, so the tests below need not look at a
// status.
class AppSoundTest : public GameRootTest {
 protected:
  std::string RunScript(const char* text) {
    std::ostringstream out;
    ScriptRunner runner(*root, nullptr, out);
    auto parsed = ScriptRunner::Parse(text);
    EXPECT_TRUE(parsed) << parsed.error();
    if (parsed) {
      EXPECT_EQ(runner.Run(*parsed), ScriptRunner::kOk) << out.str();
    }
    return out.str();
  }
};

TEST_F(AppSoundTest, TheStartSoundFollowsTwoFramesAfterTheMenuAndItsMusic) {
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_office") << "the menu plays the Room music";
  // A reference to the live list: the sounds added by the frames below show up in it without
  // asking again.
  const auto& recent = root->Sound().RecentSounds();
  EXPECT_EQ(std::count(recent.begin(), recent.end(), SoundType::GameStart), 0);
  // Three frames cover the delay of two, and the count of one then shows that the sound isn't
  // repeated.
  root->Loop().RunFrames(3);
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.back(), SoundType::GameStart);
  EXPECT_EQ(std::count(recent.begin(), recent.end(), SoundType::GameStart), 1);
}

TEST_F(AppSoundTest, PrintSoundNamesTheLastSoundsAndTheMusic) {
  // The three moves give one sound each, in order, and the last one, e4d5, takes a pawn and so
  // gives Capture.
  const std::string out =
      RunScript("new-game white pvp\nmove e2e4\nmove d7d5\nmove e4d5\nprint sound\nquit\n");
  EXPECT_NE(out.find("GameStart MoveOpponent MoveSelf Capture music _office"), std::string::npos)
      << out;
}

TEST_F(AppSoundTest, PrintSoundTakesNoArgument) {
  // The extra word is refused while parsing, before a runner exists.
  auto parsed = ScriptRunner::Parse("print sound loud\n");
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().find("print sound takes no more arguments"), std::string::npos);
}

TEST_F(AppSoundTest, MenuMusicThenTheGameRoomsClip) {
  // A scene that shows the library whatever is asked of it.
  struct LibraryOnScreen : ui::HeadlessScene {
    std::optional<int> ShownRoom() const override {
      return static_cast<int>(TypeEnvironment::Library);
    }
  } scene;
  // The scene is a local object, so it is detached by Dispose() while it still exists.
  platform::Disposable attached = root->AttachScene(scene);
  root->Menu().OpenMainPanel();
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_office");
  // Leaving the menu switches to the clip of the room the scene reports, here the library.
  root->Menu().Play(false);
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_generalLibrary");
  root->Menu().OpenMainPanel();
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_office") << "back at the menu";
  attached.Dispose();
}

TEST_F(AppSoundTest, TheSettingsPopupsSlidersSetTheMixerLevels) {
  const auto& recent = root->Sound().RecentSounds();
  // The count is taken beforehand because clicks may already be in the list. The button adds one
  // and the two sliders add none.
  const auto clicksBefore = std::count(recent.begin(), recent.end(), SoundType::Click);
  RunScript("press Menu/_settings\nset Settings/VolumeMuisc 1\nset Settings/VolumeFX 0.1\nquit\n");
  // The mixer level is 20 * log10(slider): 1 gives 0 dB and 0.1 gives -20 dB.
  EXPECT_NEAR(*root->AudioMixer().GetFloat("musicVol"), 0.0f, 0.01);
  EXPECT_NEAR(*root->AudioMixer().GetFloat("fxVol"), -20.0f, 0.01);
  // The fallback of -1 lies outside the slider's range, so a value that was not stored can't pass.
  EXPECT_FLOAT_EQ(platform.Prefs().GetFloat("MusicVolume", -1), 1.0f);
  EXPECT_EQ(std::count(recent.begin(), recent.end(), SoundType::Click), clicksBefore + 1)
      << "the settings button clicked";
}

TEST_F(AppSoundTest, TheChosenRoomsMusicPlaysInTheGame) {
  RunScript("press Menu/OpenCustomizationPanel\nquit\n");
  auto* customize = root->Router().ScreenAs<ui::CustomizeView>(UIViewState::Customize);
  ASSERT_NE(customize, nullptr);
  // No scene is attached in this test, so the clip follows the room chosen here. The menu still
  // plays its own music until the game starts.
  customize->Room().Choose(static_cast<int>(TypeEnvironment::ConferenceHall));
  root->Menu().OpenMainPanel();
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_office");
  root->Menu().Play(false);
  EXPECT_EQ(root->Sound().PlayingMusicClip(), "_concertHall");
}

TEST_F(AppSoundTest, ButtonsReachTheClickSound) {
  root->ClickSound().Click();
  ASSERT_FALSE(root->Sound().RecentSounds().empty());
  EXPECT_EQ(root->Sound().RecentSounds().back(), SoundType::Click);
}

// One slider position with its results. The value is first held between 0.0001 and 10 and then
// turned into decibels: 9.5 gives 20 * log10(9.5) = 19.554, while 12 is cut to 10 and gives 20.
struct SliderCase {
  float moved;   // what the slider reports
  float stored;  // what is kept under the key
  float dB;      // the level the mixer gets
};

class VolumeSliderTest : public AppSoundTest, public ::testing::WithParamInterface<SliderCase> {};

// Music and effects must treat the same position alike, under separate keys and mixer parameters.
TEST_P(VolumeSliderTest, SliderSetsTheLevelAndStoresItsValue) {
  root->Menu().SetVolumeMusic(GetParam().moved);
  root->Menu().SetVolumeFX(GetParam().moved);
  EXPECT_FLOAT_EQ(platform.Prefs().GetFloat("MusicVolume", -1), GetParam().stored);
  EXPECT_FLOAT_EQ(platform.Prefs().GetFloat("SoundVolume", -1), GetParam().stored);
  EXPECT_NEAR(*root->AudioMixer().GetFloat("musicVol"), GetParam().dB, 0.01);
  EXPECT_NEAR(*root->AudioMixer().GetFloat("fxVol"), GetParam().dB, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sliders, VolumeSliderTest,
                         ::testing::Values(SliderCase{9.5f, 9.5f, 19.554f},
                                           SliderCase{1.0f, 1.0f, 0.0f},
                                           // The range keeps above 0: the bottom is silence.
                                           SliderCase{0.0f, 0.0001f, -80.0f},
                                           SliderCase{12.0f, 10.0f, 20.0f}));

TEST_F(AppSoundTest, TheStoredVolumesApplyAtStart) {
  // The fixture's root has already started, so the volumes are stored now and a second root on the
  // same platform reads them at its own start.
  platform.Prefs().SetFloat("MusicVolume", 2.0f);
  platform.Prefs().SetFloat("SoundVolume", 0.5f);
  GameRootOptions options;
  options.startEngine = false;
  GameRoot fresh(platform, options);
  fresh.Loop().RunFrames(3);
  // VolMusic and VolFX hold decibels: doubling gives about +6.02 and halving about -6.02. The
  // menu's VolumeMuisc keeps the plain slider value of 2.
  EXPECT_NEAR(fresh.Sound().VolMusic, 6.02f, 0.01);
  EXPECT_NEAR(fresh.Sound().VolFX, -6.02f, 0.01);
  EXPECT_FLOAT_EQ(fresh.Menu().VolumeMuisc, 2.0f);
}

}  // namespace

// Every screen fits the window: at 1280x720 and 1600x900 the buttons a player needs lie inside
// the window, and a button stays where it was when a line comes and goes around it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "window_test_options.h"

namespace {

struct LayoutCase {
  const char* name;
  // Script lines that bring the screen up.
  std::string setup;
  // Widgets whose rectangle must lie inside the window.
  std::vector<std::string> inside;
  // A widget that must not move while `change` runs (none when empty): presses of widget ids,
  // or "ID=VALUE" to set one.
  std::string steady;
  std::vector<std::string> change;
};

struct Size {
  int width, height;
};

class ScreenLayoutGl : public ::testing::TestWithParam<std::tuple<LayoutCase, Size>> {};

// A game the player lost to fool's mate, in the library.
const std::string kFinishedGame =
    "new-game white pvp\nmove f2f3\nmove e7e5\nmove g2g4\nmove d8h4\nwait 4\n"
    "expect screen GameOver\npress GameOver/MainMenuButton\nexpect screen Menu\n";

TEST_P(ScreenLayoutGl, TheButtonsLieInsideTheWindow) {
  const auto& [c, size] = GetParam();
  PlatformContext platform;
  platform.Prefs().SetInt("Tutorial", 1);
  // Exports land in a folder of the test's own.
  const std::filesystem::path documents =
      std::filesystem::temp_directory_path() / ("velmora-layout-" + std::to_string(::getpid()));
  std::filesystem::create_directories(documents);
  setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  GameRoot root(platform, TestRootOptions(size.width, size.height));
  const WindowAppOptions windowOptions = TestWindowOptions(root, size.width, size.height);
  std::ostringstream out;
  const int status = RunWindowed(root, windowOptions, [&](IWindowDriver& window) {
    ScriptRunner runner(root, &window, out);
    for (int i = 0; i < 6; ++i) window.RenderFrame();
    auto run = [&](const std::string& script) {
      auto parsed = ScriptRunner::Parse(script);
      EXPECT_TRUE(parsed) << parsed.error();
      return parsed && runner.Run(*parsed) == 0;
    };
    if (!run(c.setup + "wait 0.5\n")) return 2;
    for (int i = 0; i < 3; ++i) window.RenderFrame();
    ui::Router& router = root.Router();
    const ui::Rect before = c.steady.empty() ? ui::Rect{} : router.DrawnRect(c.steady);
    // The script's end ended the loop's run: the change goes to the widgets directly, then
    // frames are drawn.
    for (const std::string& step : c.change) {
      const std::size_t eq = step.find('=');
      const auto done = eq == std::string::npos
                            ? router.Press(step)
                            : router.Set(step.substr(0, eq), step.substr(eq + 1));
      EXPECT_TRUE(done.ok()) << step << ": " << done.error();
      for (int i = 0; i < 2; ++i) window.RenderFrame();
    }
    for (const std::string& id : c.inside) {
      const ui::Rect r = router.DrawnRect(id);
      EXPECT_FALSE(r.Empty()) << id << " is not drawn";
      EXPECT_GE(r.x0, 0) << id;
      EXPECT_GE(r.y0, 0) << id;
      EXPECT_LE(r.x1, size.width) << id;
      EXPECT_LE(r.y1, size.height) << id;
    }
    if (!c.steady.empty()) {
      const ui::Rect after = router.DrawnRect(c.steady);
      EXPECT_FALSE(before.Empty()) << c.steady;
      EXPECT_FLOAT_EQ(after.x0, before.x0) << c.steady;
      EXPECT_FLOAT_EQ(after.y0, before.y0) << c.steady;
    }
    return 0;
  });
  EXPECT_EQ(status, 0) << out.str();
  std::filesystem::remove_all(documents);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenLayoutGl,
    ::testing::Combine(
        ::testing::Values(
            LayoutCase{"MenuWithContinueGame",
                       "new-game white pvp\nmove e2e4\npress Gameplay/Pause\n"
                       "press Pause/OpenMenu\nexpect screen Menu\n",
                       {"Menu/ContinueButton", "Menu/_about", "Menu/Quit"},
                       "",
                       {}},
            LayoutCase{"SettingsWithSpeakMovesOn",
                       "press Menu/_settings\n",
                       {"Settings/SpeakMoves", "Settings/Back"},
                       "Settings/SpeakMoves",
                       {"Settings/SpeakMoves=True"}},
            LayoutCase{"LibraryAfterAnExport",
                       kFinishedGame + "press Menu/_library\nset Library/Games 0\n",
                       {"Library/Games", "Library/Back", "Library/Status"},
                       "Library/Back",
                       {"Library/Export", "FileChooser/_saveHere"}},
            LayoutCase{"GameOverPanel",
                       "new-game white pvp\nmove f2f3\nmove e7e5\nmove g2g4\nmove d8h4\nwait 4\n"
                       "expect screen GameOver\n",
                       {"GameOver/ResetButton", "GameOver/MainMenuButton"},
                       "",
                       {}},
            LayoutCase{"PauseScreen",
                       "new-game white pvp\npress Gameplay/Pause\n",
                       {"Pause/Continue", "Pause/OpenMenu"},
                       "",
                       {}},
            LayoutCase{
                "AboutPopup", "press Menu/_about\n", {"About/_rateGame", "About/Back"}, "", {}},
            LayoutCase{"ProfilePopup",
                       "press Menu/_profile\n",
                       {"Login/_inputName", "Login/NameRule", "Login/_play"},
                       "",
                       {}}),
        ::testing::Values(Size{1280, 720}, Size{1600, 900})),
    [](const ::testing::TestParamInfo<std::tuple<LayoutCase, Size>>& info) {
      const Size size = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) + "At" + std::to_string(size.width) + "x" +
             std::to_string(size.height);
    });

}  // namespace

// Who owns a key in the real window: a table of (screen, keys) -> effect. During a game the
// board has the arrows, Space and Return, and no button wears the keyboard's frame; on menus
// and popups the arrows move the frame between the widgets of the panel in front.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_root.h"
#include "app/keyboard_play.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "window_test_options.h"

namespace {

struct KeyCase {
  const char* name;
  // Script lines that bring the screen up (a game without its engine: "new-game white pvp").
  std::string setup;
  bool tutorialSeen = true;
  std::vector<std::string> keys;
  // What follows.
  std::string screen;
  // The widget id prefix of the framed widget; empty: none is framed.
  std::string framed;
  std::optional<int> lifted;
  bool tutorialUp = false;
};

KeyCase Case(const char* name, std::string setup, bool tutorialSeen, std::vector<std::string> keys,
             std::string screen, std::string framed, std::optional<int> lifted = std::nullopt,
             bool tutorialUp = false) {
  return {
      name,   std::move(setup), tutorialSeen, std::move(keys), std::move(screen), std::move(framed),
      lifted, tutorialUp};
}

std::string Framed(ui::Router& router) {
  for (const ui::Widget& w : router.VisibleWidgets(false))
    if (w.focused) return w.id;
  return "";
}

class KeyboardFocusGl : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardFocusGl, TheKeyGoesWhereItBelongs) {
  const KeyCase& c = GetParam();
  PlatformContext platform;
  if (c.tutorialSeen) platform.Prefs().SetInt("Tutorial", 1);
  GameRoot root(platform, TestRootOptions(1280, 720));
  const WindowAppOptions windowOptions = TestWindowOptions(root, 1280, 720);
  std::ostringstream out;
  const int status = RunWindowed(root, windowOptions, [&](IWindowDriver& window) {
    ScriptRunner runner(root, &window, out);
    // The panels settle over the window's first frames.
    for (int i = 0; i < 6; ++i) window.RenderFrame();
    // The keys as a player presses them, in the same script (its end ends the loop's run).
    std::string script = c.setup;
    for (const std::string& key : c.keys) script += "key " + key + "\n";
    auto parsed = ScriptRunner::Parse(script);
    EXPECT_TRUE(parsed) << parsed.error();
    if (!parsed || runner.Run(*parsed) != 0) return 2;
    for (int i = 0; i < 3; ++i) window.RenderFrame();
    ui::Router& router = root.Router();
    EXPECT_EQ(UIViewStateName(router.CurrentScreen()), c.screen);
    const std::string framed = Framed(router);
    if (c.framed.empty())
      EXPECT_EQ(framed, "") << "no widget wears the keyboard's frame";
    else
      EXPECT_EQ(framed.rfind(c.framed, 0), 0u) << "framed: \"" << framed << "\"";
    EXPECT_EQ(root.UiServices().keyboard->Lifted(), c.lifted);
    EXPECT_EQ(root.UiServices().sessionUi->tutorialShowing, c.tutorialUp);
    return 0;
  });
  EXPECT_EQ(status, 0) << out.str();
}

const std::string kGame = "new-game white pvp\nexpect screen Gameplay\n";
// The first game from the menu, its tutorial up.
const std::string kFirstGame =
    "press Menu/OpenNewGamePanel\npress NewGame/_continue\npress PreGameCustomize/PlayWhite\n"
    "press PreGameCustomize/Play\nexpect screen Gameplay\n";

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardFocusGl,
    ::testing::Values(
        Case("MenuDownFramesAMenuButton", "", true, {"Down"}, "Menu", "Menu/"),
        // The first button framed is NEW GAME; the next screen starts with no frame.
        Case("MenuSpacePressesTheFramedButton", "", true, {"Down", "Space"}, "NewGame", ""),
        Case("MenuReturnPressesTheFramedButton", "", true, {"Down", "Return"}, "NewGame", ""),
        Case("GameHomeThenSpaceLiftsAPieceAndFramesNothing", kGame, true, {"Home", "Space"},
             "Gameplay", "", 52),
        Case("GameArrowsMoveTheCursorOnly", kGame, true, {"Up", "Down", "Left"}, "Gameplay", ""),
        Case("GameSpaceTwicePutsThePieceBack", kGame, true, {"Space", "Space"}, "Gameplay", ""),
        Case("GameEscapePauses", kGame, true, {"Escape"}, "Pause", ""),
        Case("PauseDownFramesAPauseButton", kGame + "press Gameplay/Pause\n", true, {"Down"},
             "Pause", "Pause/"),
        Case("TutorialEscapeClosesItWithoutPausing", kFirstGame, false, {"Escape"}, "Gameplay", ""),
        Case("TutorialSpaceClosesItAndLiftsNothing", kFirstGame, false, {"Space"}, "Gameplay", ""),
        Case("TutorialArrowsLeaveItUp", kFirstGame, false, {"Down", "Right"}, "Gameplay", "",
             std::nullopt, true),
        Case("GalleryRightTurnsTheStripAndFramesNothing", "press Menu/OpenNewGamePanel\n", true,
             {"Right"}, "NewGame", ""),
        Case("GalleryDownFramesAButton", "press Menu/OpenNewGamePanel\n", true, {"Right", "Down"},
             "NewGame", "NewGame/"),
        Case("SettingsOverTheMenuTakeTheKeys", "press Menu/_settings\n", true, {"Down"}, "Menu",
             "Settings/"),
        Case("TheQuestionOverAGameTakesTheKeys",
             kGame + "press Gameplay/Pause\npress Pause/_resignButton\n", true, {"Down"}, "Pause",
             "Warning/")),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace

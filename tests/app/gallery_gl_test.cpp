// The opponent gallery in a real window: a card picked by a real click shows its opponent in
// the detail panel, the arrow key moves on, and the pick becomes the game's opponent.
#include <gtest/gtest.h>

#include <sstream>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/prefs.h"

namespace {

TEST(GalleryGl, AClickOnACardShowsItsOpponent) {
  PlatformContext platform;
  GameRootOptions options;
  options.clock = platform::ClockMode::Virtual;
  options.startEngine = false;
  GameRoot root(platform, options);
  ASSERT_GE(root.Catalogue().Opponents.size(), 4u);
  const OpponentData& third = root.Catalogue().Opponents[2];
  const OpponentData& fourth = root.Catalogue().Opponents[3];
  WindowAppOptions windowOptions;
  windowOptions.width = 1600;
  windowOptions.height = 900;
  windowOptions.drawUi = [&root] { root.DrawScreens(); };
  windowOptions.onKey = [&root](const std::string& key) { return root.Router().Key(key); };
  std::ostringstream out;
  const int status = RunWindowed(root, windowOptions, [&](IWindowDriver& window) {
    ScriptRunner runner(root, &window, out);
    const std::string script =
        "wait 0.5\n"
        "press Menu/OpenNewGamePanel\n"
        "expect screen NewGame\n"
        "press NewGame/Card2\n"
        "expect text " +
        third.Name + "\nexpect text " + third.Description +
        "\n"
        "key Right\n"
        "expect text " +
        fourth.Name +
        "\n"
        "press NewGame/_continue\n"
        "expect screen PreGameCustomize\n";
    auto parsed = ScriptRunner::Parse(script);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? runner.Run(*parsed) : 2;
  });
  EXPECT_EQ(status, 0) << out.str();
  EXPECT_EQ(root.Menu().activeOpponent.Name, fourth.Name);
  EXPECT_EQ(root.Gallery().NumberActiveOpponent, 3);
}

}  // namespace

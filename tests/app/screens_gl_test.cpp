// The screens in a real window: a game from the main menu to its end and back, every press a
// real click at the button's drawn place, and the pictures looked at loosely (the menu's gold
// title and panel are on screen; the game leaves the board free of panels in its middle).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"

namespace {

std::filesystem::path Shot(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("velmora_screens_" + name + "_" + std::to_string(::getpid()) + ".png");
}

// Share of the pixels in a window region whose colour is near the theme's gold.
double GoldShare(const platform::Image& image, int x0, int y0, int x1, int y1) {
  int gold = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = image.At(x, y);
      ++all;
      if (std::abs(p[0] - 0xD7) < 40 && std::abs(p[1] - 0xBB) < 40 && std::abs(p[2] - 0x75) < 45)
        ++gold;
    }
  return all ? static_cast<double>(gold) / all : 0;
}

TEST(ScreensGl, AGameFromTheMenuToItsEndByRealClicks) {
  PlatformContext platform;
  GameRootOptions options;
  options.clock = platform::ClockMode::Virtual;
  GameRoot root(platform, options);
  WindowAppOptions windowOptions;
  windowOptions.width = 1600;
  windowOptions.height = 900;
  windowOptions.drawUi = [&root] { root.DrawScreens(); };
  const auto menuShot = Shot("menu");
  const auto gameShot = Shot("game");
  std::ostringstream out;
  const int status = RunWindowed(root, windowOptions, [&](IWindowDriver& window) {
    ScriptRunner runner(root, &window, out);
    const std::string script = "screenshot " + menuShot.string() +
                               "\n"
                               "press Menu/OpenNewGamePanel\n"
                               "expect screen NewGame\n"
                               "press NewGame/_continue\n"
                               "expect screen PreGameCustomize\n"
                               "press PreGameCustomize/PlayWhite\n"
                               "press PreGameCustomize/Play\n"
                               "expect screen Gameplay\n"
                               "press Gameplay/CloseTutorial\n"
                               "move e2e4\n"
                               "screenshot " +
                               gameShot.string() +
                               "\n"
                               "press Gameplay/Pause\n"
                               "expect screen Pause\n"
                               "press Pause/_resignButton\n"
                               "expect popup Warning\n"
                               "press Warning/FirstAnswer\n"
                               "wait 4\n"
                               "expect screen GameOver\n"
                               "expect text You lost!\n"
                               "press GameOver/MainMenuButton\n"
                               "expect screen Menu\n";
    auto parsed = ScriptRunner::Parse(script);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? runner.Run(*parsed) : 2;
  });
  EXPECT_EQ(status, 0) << out.str();

  const platform::Image menu = platform::LoadImage(menuShot.string()).ValueOr({});
  ASSERT_FALSE(menu.Empty());
  // The menu panel stands at the left with its gold title and button.
  EXPECT_GT(GoldShare(menu, 100, 100, 500, 350), 0.03);
  const platform::Image game = platform::LoadImage(gameShot.string()).ValueOr({});
  ASSERT_FALSE(game.Empty());
  // No panel over the board's middle: no gold there beyond the board's own colours.
  EXPECT_LT(GoldShare(game, 600, 350, 1000, 550), 0.5);
  if (!std::getenv("VELMORA_KEEP_SHOTS")) {
    std::filesystem::remove(menuShot);
    std::filesystem::remove(gameShot);
  }
}

}  // namespace

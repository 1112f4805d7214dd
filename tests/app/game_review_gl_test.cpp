// The engine review in a real window: after a game with a blunder (2. g4?? Qh4#), the evaluation
// graph and its red blunder mark are on screen, with the list of marked moves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/game_root.h"
#include "app/keyboard_play.h"
#include "app/play_actions.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"

namespace {

TEST(GameReviewGl, TheGraphAndItsMarksAreDrawn) {
  PlatformContext platform;
  platform.Prefs().SetInt("Tutorial", 1);
  platform.Prefs().SetInt("FirstOpen", 1);
  GameRootOptions options;
  options.clock = platform::ClockMode::Virtual;
  options.startEngine = false;
  GameRoot root(platform, options);
  WindowAppOptions windowOptions;
  windowOptions.width = 1600;
  windowOptions.height = 900;
  windowOptions.drawUi = [&root] { root.DrawScreens(); };
  const auto shot = std::filesystem::temp_directory_path() /
                    ("velmora_review_" + std::to_string(::getpid()) + ".png");
  // The game is played before the window opens, through the drag path of the keyboard.
  play::NewGameChoice choice;
  choice.playerVsPlayer = true;
  play::StartGame(root, choice);
  root.Loop().RunFor(0.5);
  auto square = [](const char* s) { return ('8' - s[1]) * 8 + (s[0] - 'a'); };
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) {
    ASSERT_TRUE(root.Keyboard().PlaySquares(square(m), square(m + 2))) << m;
    root.Loop().RunFor(0.2);
  }
  std::ostringstream out;
  ui::Rect graph, marks;
  const int status = RunWindowed(root, windowOptions, [&](IWindowDriver& window) {
    ScriptRunner runner(root, &window, out);
    auto parsed = ScriptRunner::Parse(
        "wait 3\nexpect screen GameOver\npress GameOver/AnalyseGame\n"
        // The engine looks at the game on a thread, in wall time, however busy the machine.
        "expect screen GameReview\nexpect text Evaluation over within 120\nwait 1\nscreenshot " +
        shot.string() + "\n");
    EXPECT_TRUE(parsed) << parsed.error();
    const int result = parsed ? runner.Run(*parsed) : 2;
    graph = root.Router().DrawnRect("GameReview/Graph");
    marks = root.Router().DrawnRect("GameReview/Marks");
    return result;
  });
  ASSERT_EQ(status, 0) << out.str();
  EXPECT_FALSE(graph.Empty());
  EXPECT_FALSE(marks.Empty());

  const platform::Image image = platform::LoadImage(shot.string()).ValueOr({});
  ASSERT_FALSE(image.Empty());
  // The blunder's red dot and white's light area lie in the graph below its caption.
  int red = 0, light = 0;
  // The caption is only as wide as its text; the graph spans the panel below it.
  const int x0 = static_cast<int>(graph.x0), x1 = std::min(image.width, x0 + 400);
  const int y0 = static_cast<int>(graph.y1), y1 = std::min(image.height, y0 + 220);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = image.At(x, y);
      if (p[0] > 190 && p[1] < 90 && p[2] < 80) ++red;
      if (p[0] > 210 && p[1] > 205 && p[2] > 190) ++light;
    }
  EXPECT_GT(red, 10) << "no blunder mark in the graph";
  EXPECT_GT(light, 500) << "no graph area";
  if (!std::getenv("VELMORA_KEEP_SHOTS")) std::filesystem::remove(shot);
}

}  // namespace

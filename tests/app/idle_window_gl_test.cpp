// A window left alone, with no input event at all: what the screen shows keeps up with the
// game (the loading bar gives way to the menu, a question comes up whole, the tournament clock
// counts, a fade runs out), as a fresh frame would draw it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/game_root.h"
#include "app/tournament_actions.h"
#include "app/startup_loader.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"

namespace {

std::filesystem::path Shot(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("velmora_idle_" + name + "_" + std::to_string(::getpid()) + ".png");
}

// The largest difference of one colour channel between the two pictures (255 when their
// sizes differ), and the mean difference over all channels.
struct Difference {
  int largest = 0;
  double mean = 0;
};

Difference Compare(const std::filesystem::path& a, const std::filesystem::path& b) {
  const platform::Image x = platform::LoadImage(a.string()).ValueOr({});
  const platform::Image y = platform::LoadImage(b.string()).ValueOr({});
  if (x.Empty() || x.width != y.width || x.height != y.height) return {255, 255};
  Difference d;
  double sum = 0;
  for (std::size_t i = 0; i < x.rgba.size(); ++i) {
    const int delta = std::abs(int(x.rgba[i]) - int(y.rgba[i]));
    d.largest = std::max(d.largest, delta);
    sum += delta;
  }
  d.mean = sum / static_cast<double>(x.rgba.size());
  return d;
}

// What the screen shows now against what a new frame draws: the same picture.
void ExpectShownIsCurrent(IWindowDriver& window, const std::string& name) {
  const auto shown = Shot(name + "_shown");
  const auto fresh = Shot(name + "_fresh");
  ASSERT_EQ(window.SaveShownFrame(shown.string()).error(), "");
  ASSERT_EQ(window.Screenshot(fresh.string()).error(), "");
  const Difference d = Compare(shown, fresh);
  EXPECT_LT(d.mean, 1.0) << name << ": the screen shows an old frame (" << shown << ")";
  if (d.mean >= 1.0) return;  // both kept for a look
  std::filesystem::remove(shown);
  std::filesystem::remove(fresh);
}

TEST(IdleWindowGl, WithNoInputTheMenuComesUpAndQuestionsFadesAndTheClockAreDrawnWhole) {
  PlatformContext platform;
  platform.Prefs().SetInt("FirstOpen", 1);
  platform.Prefs().SetInt("Tutorial", 1);
  platform.Prefs().SetInt("TutorialTournament", 1);
  GameRootOptions options;
  options.startEngine = false;
  options.clock = platform::ClockMode::Real;
  options.viewportWidth = 960;
  options.viewportHeight = 600;
  GameRoot root(platform, options);
  StartupLoader loader(root.Loop(), root.Router());
  WindowAppOptions wo = GameWindowOptions(root);
  wo.width = 960;
  wo.height = 600;
  wo.vsync = false;
  wo.msaa = 0;
  const int rc = RunWindowed(root, wo, [&](IWindowDriver& window) {
    window.KeepShownFrames();
    // The loading bar, then the menu, within three seconds and with nothing touched.
    window.Idle(3.0);
    EXPECT_TRUE(loader.Done());
    EXPECT_EQ(root.Router().CurrentScreen(), UIViewState::Menu);
    EXPECT_EQ(root.Router().CurrentPopup(), PopupType::None);
    ExpectShownIsCurrent(window, "menu");

    // A question over the menu, opened by the game itself, comes up whole.
    Warning& question = root.Router().Question();
    question.SetData("Warning", "Are you sure you want to resign?", Answer([] {}, "Yes"),
                     Answer([] {}, "No"));
    question.Fire();
    window.Idle(1.5);
    ExpectShownIsCurrent(window, "question");
    question.Close();

    // The black-out fade runs to its end by itself.
    root.Router().PlayBlackOut();
    window.Idle(1.0);
    ExpectShownIsCurrent(window, "fade");

    // A tournament game's clock is drawn as it counts.
    const Result<Done> started = play::StartTournamentGame(root);
    EXPECT_TRUE(started) << started.error();
    window.Idle(3.5);
    ExpectShownIsCurrent(window, "clock");
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();
}

}  // namespace

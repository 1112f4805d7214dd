// The profile's screens in the real window: the login popup shows the portrait, and the file
// chooser fills in thumbnails made on its worker while it keeps drawing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "../platform/core_temp_dir.h"
#include "../profile/profile_test_images.h"
#include "app/game_root.h"
#include "app/player_profile.h"
#include "app/ui/popups/login_view.h"
#include "app/ui/router.h"
#include "app/window_app.h"
#include "platform/paths.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"

namespace {

// Runs one windowed session from start to end: it writes four pictures and a folder to a temporary
// directory, opens the login popup, goes through the gallery to the chooser and picks a picture.
// The checks run in a callback that draws its own frames, and the value it returns becomes the
// window run's result. Each later step leans on the one before: the chooser must be open on the
// test's folder before thumbnails can be waited for, and only a picked picture replaces the
// default portrait.
TEST(ProfileScreensGl, LoginShowsThePortraitAndTheChooserItsThumbnails) {
  // Declared before the platform and the root, so it is destroyed after both of them.
  CoreTempDir dir;
  PlatformContext platform;
  platform.UseDataDir(dir.path());
  platform.Prefs().SetInt("Tutorial", 1);
  std::filesystem::create_directories(dir / "pictures" / "holiday");
  // The digit's character code sets the third argument: p0 gives 48 * 40 = 1920, p1 gives 1960, so
  // no two pictures are made from the same value.
  for (const char* name : {"p0.png", "p1.png", "p2.png", "p3.png"})
    ASSERT_TRUE(SavePictureFile(PatternImage(320, 240, name[1] * 40), dir / "pictures" / name));
  GameRootOptions options;
  options.startEngine = false;
  options.viewportWidth = 1280;
  options.viewportHeight = 720;
  GameRoot root(platform, options);
  WindowAppOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.vsync = false;
  wo.drawUi = [&root] { root.DrawScreens(); };
  const auto shot = [&](const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("velmora_profile_" + name + "_" + std::to_string(::getpid()) + ".png");
  };
  std::vector<std::filesystem::path> shots;
  const int rc = RunWindowed(root, wo, [&](IWindowDriver& window) {
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        root.Loop().Step();
        window.RenderFrame();
      }
    };
    ui::Router& router = root.Router();
    router.Popups().Fire(PopupType::Login);
    frames(3);
    EXPECT_NE(ui::PortraitTexture(root.UiServices()), 0u) << "the default portrait is shown";
    shots.push_back(shot("login"));
    EXPECT_EQ(window.Screenshot(shots.back().string()).error(), "");

    PlayerProfile& profile = root.Profile();
    profile.Photos().LoadFromGallery();
    EXPECT_EQ(router.CurrentPopup(), PopupType::FileChooser);
    EXPECT_TRUE(profile.Chooser().Open(dir / "pictures").ok());
    // The thumbnails come from the worker while frames go on.
    for (int i = 0; i < 300; ++i) {
      frames(1);
      bool all = true;
      // Folders are skipped, since waiting for a thumbnail of one could use up all 300 rounds.
      for (const ChooserEntry& e : profile.Chooser().Entries())
        if (!e.folder && !profile.Chooser().Thumbnail(e.path)) all = false;
      if (all) break;
      usleep(10000);
    }
    frames(2);
    for (const ChooserEntry& e : profile.Chooser().Entries())
      if (!e.folder) {
        EXPECT_NE(profile.Chooser().Thumbnail(e.path), nullptr) << e.name;
      }
    shots.push_back(shot("chooser"));
    EXPECT_EQ(window.Screenshot(shots.back().string()).error(), "");

    auto pressed = router.Press("FileChooser/_entry2");  // p1.png, after the folder and p0
    EXPECT_TRUE(pressed.ok()) << pressed.error();
    frames(3);
    EXPECT_EQ(router.CurrentPopup(), PopupType::Login);
    EXPECT_FALSE(profile.Photos().ShowsDefault());
    shots.push_back(shot("login_portrait"));
    EXPECT_EQ(window.Screenshot(shots.back().string()).error(), "");
    return 0;
  });
  EXPECT_EQ(rc, 0);
  // The existence check comes before the removal and also runs when the pictures are kept.
  for (const auto& s : shots) {
    EXPECT_TRUE(std::filesystem::exists(s)) << s;
    if (!std::getenv("VELMORA_KEEP_SHOTS")) std::filesystem::remove(s);
  }
  root.Shutdown();
}

}  // namespace

// Every room draws in a real window with the board on its table, and no two rooms look alike.
#include <gtest/gtest.h>

#include "platform/prefs.h"

#include <array>

#include "platform/render/renderer.h"
#include "platform/render/scene_draw.h"
#include "platform/render/window.h"
#include "presentation/camera_rotate.h"
#include "presentation/demo_board.h"
#include "presentation/standard_assets.h"

using namespace presentation;
using platform::Vec3;

namespace {

// Builds one scene with a board, pieces and a camera, then opens the rooms one at a time, renders
// each and reads the picture back. Each picture is reduced to twelve mean colours, which serve
// first as a brightness check and then, once the loop is done, to compare every pair of rooms.
// Scene, camera and renderer are shared by the whole run, so each pass must close the other rooms
// before it draws.
TEST(RoomsGl, EveryRoomShowsTheBoardAndLooksItsOwn) {
  platform::WindowOptions wo;
  wo.width = 320;
  wo.height = 180;
  wo.vsync = false;
  wo.resizable = false;
  auto made = platform::Window::Create(wo);
  ASSERT_TRUE(made) << made.error();
  auto window = std::move(*made);
  // The renderer comes after the window because its OpenGL calls need the window's context; being
  // declared later, it is also destroyed first.
  platform::Renderer renderer;
  ASSERT_EQ(renderer.Init().error(), "");
  AssetCatalog catalog;
  StandardAssets assets(catalog);
  platform::Scene scene;
  DemoBoard demo = BuildDemoBoard(scene);
  PlaceDemoPieces(demo, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  CustomizationObjects objects =
      BuildCustomizationObjects(assets, scene, *demo.root, demo.squares, demo.holders);
  objects.boards[static_cast<int>(TypeBoard::Plastic)]->Fire();
  objects.sets[static_cast<int>(TypeBoard::Plastic)]->Fire(Dimension::ThreeD, PieceColor::White);
  platform::SceneObject& cam = scene.CreateObject("Camera");
  auto& camera = cam.AddComponent<platform::Camera>();
  camera.SetViewport(320, 180);
  std::unique_ptr<PrefsStore> store = PrefsStore::InMemory();
  auto& rig = cam.AddComponent<CameraRotate>(*store);
  // The rig's camera, its transform and the viewpoints are filled in before Initialize and
  // RotateTo use the rig.
  rig._camera = &camera;
  rig.cameraTransform = &cam;
  PlaceDefaultViewpoints(rig, scene, Vec3(0));
  rig.Initialize();
  rig.RotateTo(CameraState::White, true);

  // A 4 x 3 grid of mean colours over the picture's upper part (the room behind the board).
  using Signature = std::array<platform::Vec3, 12>;
  std::vector<Signature> signatures;
  for (int r = 0; r < kTypeEnvironmentCount; ++r) {
    Environment* room = objects.rooms[static_cast<std::size_t>(r)];
    // The sink is set before Fire so that the lighting the room sends while opening reaches the
    // renderer.
    room->skySink = [&](const platform::Lighting& l) { renderer.SetLighting(l); };
    for (Environment* other : objects.rooms)
      if (other != room) other->Close();
    room->Fire();
    // Syncing follows Fire, so assets the room has just brought in can reach the renderer before
    // the draw.
    ASSERT_EQ(catalog.Sync(renderer).error(), "");
    std::vector<platform::DrawItem> items;
    platform::CollectDrawItems(scene, items);
    renderer.Render(platform::ViewOf(camera), items, window->DrawableWidth(),
                    window->DrawableHeight());
    // Pixels are read before the swap, since the back buffer's contents are undefined afterwards.
    const platform::Image shot = window->ReadPixels();
    window->Swap();
    Signature sig{};
    for (int gy = 0; gy < 3; ++gy)
      for (int gx = 0; gx < 4; ++gx) {
        // A cell is 80 by 15 pixels, so the grid spans the full 320 width and the first 45 of 180
        // rows. Cell gx 1, gy 2 covers x 80 to 159 and y 30 to 44 and lands at index 9.
        platform::Vec3 sum(0);
        for (int y = gy * 15; y < gy * 15 + 15; ++y)
          for (int x = gx * 80; x < gx * 80 + 80; ++x) sum += platform::Vec3(shot.Get(x, y));
        sig[static_cast<std::size_t>(gy * 4 + gx)] = sum / (15.0f * 80.0f);
      }
    float brightness = 0;
    // Dividing by 3 channels and 12 cells makes this a mean on the scale of one channel.
    for (const auto& c : sig) brightness += (c.r + c.g + c.b) / 3 / 12;
    EXPECT_GT(brightness, 0.04f) << TypeEnvironmentName(room->Type) << " is dark";
    // The board's light and dark squares in the middle of the picture.
    const platform::Vec4 centre = shot.Get(160, 120);
    EXPECT_GT(centre.r + centre.g + centre.b, 0.3f) << TypeEnvironmentName(room->Type);
    signatures.push_back(sig);
  }
  // Starting b at a + 1 compares each pair once and never a room with itself.
  for (std::size_t a = 0; a < signatures.size(); ++a)
    for (std::size_t b = a + 1; b < signatures.size(); ++b) {
      // This is the mean colour distance per cell: a shift of 0.02 in every channel gives about
      // 0.035 and passes, 0.01 gives about 0.017 and fails.
      float difference = 0;
      for (std::size_t i = 0; i < 12; ++i)
        difference += glm::length(signatures[a][i] - signatures[b][i]) / 12;
      EXPECT_GT(difference, 0.03f) << TypeEnvironmentName(static_cast<TypeEnvironment>(a)) << " vs "
                                   << TypeEnvironmentName(static_cast<TypeEnvironment>(b));
    }
}

}  // namespace

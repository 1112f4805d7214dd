// velmora-render-bench: draws a room with the board and all 32 pieces for N frames and prints
// the frame-time median and 99th percentile, the CPU time per frame and the time from start to
// the first drawn frame.
#include <CLI/CLI.hpp>

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_draw.h"
#include "platform/render/window.h"
#include "platform/scene.h"
#include "presentation/camera_rotate.h"
#include "presentation/demo_board.h"
#include "presentation/standard_assets.h"

using namespace platform;
using namespace presentation;

namespace {

// Builds a chess scene, draws it for a set number of frames and reports where the time went. The
// run goes in stages: window and renderer, scene objects, upload through the catalog, camera, then
// the frame loop, with a clock reading after each of the first three. Within the loop the scene is
// changed, collected into draw items, rendered, swapped and waited for; wall time covers all of
// that, while thread CPU time stops after the render call. The first frame is reported apart, and
// the others feed the percentiles.
double ThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Sums the CPU time of all threads in the process, so its difference over a span can exceed the
// wall time when several threads are busy.
double ProcessCpu() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Nearest-rank percentile. The vector is taken by value, so sorting leaves the caller's samples in
// order. With 299 samples, p = 0.99 gives 0.99 * 298 + 0.5 = 295.52, so index 295. Empty input, as
// after a run of a single frame, gives 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before option parsing, so the first-frame figure covers the whole of main up to that
  // frame.
  const auto start = std::chrono::steady_clock::now();
  CLI::App app{"Velmora Chess renderer benchmark"};
  int width = 1920, height = 1080, frames = 300, msaa = 4;
  bool shadows = true, moving = true, orbit = false, redraw = false;
  std::string room = "Library", board = "Wood", pieces = "Wood", view = "white", screenshot;
  app.add_option("--width", width);
  app.add_option("--height", height);
  app.add_option("--frames", frames);
  app.add_option("--msaa", msaa, "multisample count (0 = none)");
  app.add_option("--shadows", shadows, "shadow map on (1) or off (0)");
  app.add_option("--moving", moving, "move a piece every frame, so the shadow map is redrawn");
  app.add_option("--orbit", orbit, "turn the camera every frame (everything is redrawn)");
  app.add_option("--redraw", redraw,
                 "draw every frame in full and sharp, as the first one after the camera rests");
  app.add_option("--room", room);
  app.add_option("--board", board);
  app.add_option("--pieces", pieces);
  app.add_option("--view", view, "white, black or 2d");
  app.add_option("--screenshot", screenshot, "PNG of the last frame");
  CLI11_PARSE(app, argc, argv);
  const auto roomType = ParseTypeEnvironment(room);
  const auto boardType = ParseTypeBoard(board);
  const auto setType = ParseTypeBoard(pieces);
  // Checked before a window is opened, so a mistyped name ends the run early with code 2.
  if (!roomType || !boardType || !setType) {
    std::fprintf(stderr, "unknown room, board or piece set\n");
    return 2;
  }

  WindowOptions options;
  options.width = width;
  options.height = height;
  // With vsync on, Swap could wait for the display, and the frame times would show its refresh
  // rate instead of the drawing cost.
  options.vsync = false;
  options.resizable = false;
  auto made = Window::Create(options);
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().c_str());
    return 1;
  }
  // Declared before the renderer, so it is destroyed after it.
  const std::unique_ptr<Window> window = std::move(*made);
  Renderer renderer;
  if (const Result<Done> ready = renderer.Init(); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().c_str());
    return 1;
  }
  RenderOptions ro;
  ro.shadows = shadows;
  ro.msaaSamples = msaa;
  renderer.SetOptions(ro);

  const auto windowReady = std::chrono::steady_clock::now();
  AssetCatalog catalog;
  StandardAssets assets(catalog);
  Scene scene("bench");
  DemoBoard demo = BuildDemoBoard(scene);
  // Only "2d" and "black" are tested for; any other view text gives the white side in 3D.
  const bool twoD = view == "2d";
  PlaceDemoPieces(demo, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R", twoD);
  CustomizationObjects objects =
      BuildCustomizationObjects(assets, scene, *demo.root, demo.squares, demo.holders);
  // Installed before this room's Fire below, so lighting sent during that call reaches the
  // renderer. The lambda holds the renderer by reference.
  objects.rooms[static_cast<std::size_t>(*roomType)]->skySink = [&](const Lighting& l) {
    renderer.SetLighting(l);
  };
  objects.boards[static_cast<std::size_t>(*boardType)]->Fire();
  objects.boards[static_cast<std::size_t>(*boardType)]->RotateMarkup(
      view == "black" ? PieceColor::Black : PieceColor::White);
  objects.sets[static_cast<std::size_t>(*setType)]->Fire(
      twoD ? Dimension::TwoD : Dimension::ThreeD,
      view == "black" ? PieceColor::Black : PieceColor::White);
  objects.rooms[static_cast<std::size_t>(*roomType)]->Fire();
  const auto built = std::chrono::steady_clock::now();
  if (const Result<Done> synced = catalog.Sync(renderer); !synced) {
    std::fprintf(stderr, "%s\n", synced.error().c_str());
    return 1;
  }
  const auto synced = std::chrono::steady_clock::now();

  SceneObject& cameraObject = scene.CreateObject("Camera");
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.SetViewport(static_cast<float>(window->DrawableWidth()),
                     static_cast<float>(window->DrawableHeight()));
  // The game's camera at its viewpoints.
  const std::unique_ptr<PrefsStore> prefs = PrefsStore::InMemory();
  // The board shown for the side asked for.
  struct Side : presentation::StillCameraBoard {
    PieceColor side;
    explicit Side(PieceColor s) : side(s) {}
    PieceColor FirstMoveColor() const override { return side; }
  } const side(view == "black" ? PieceColor::Black : PieceColor::White);
  auto& rig = cameraObject.AddComponent<CameraRotate>(*prefs, side);
  rig._camera = &camera;
  rig.cameraTransform = &cameraObject;
  PlaceDefaultViewpoints(rig, scene, Vec3(0));
  rig.Initialize();
  rig.RotateTo(twoD              ? CameraState::TwoD
               : view == "black" ? CameraState::Black
                                 : CameraState::White,
               true);

  std::vector<DrawItem> items;
  std::vector<double> frameMs, cpuMs;
  double firstFrame = 0;
  // Read after set-up, so loading is left out, but the first frame is included, unlike in the
  // percentile samples.
  const double cpuStart = ProcessCpu();
  SDL_Event event;
  for (int f = 0; f < frames; ++f) {
    // Empties the event queue and ignores what it held, so a close request does not cut the run
    // short. This happens before t0 and is not part of the frame time.
    while (SDL_PollEvent(&event)) {
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpu();
    // Multiplying by (1, 0, 1) clears the old height before the new one is added, so the hops do
    // not pile up. The height is 0.15 at f = 10, 0.285 at f = 19 and 0 again at f = 20.
    if (moving && !twoD) {
      // A knight hops in place, so casters change every frame.
      demo.pieces[1]->SetLocalPosition(demo.pieces[1]->LocalPosition() * Vec3(1, 0, 1) +
                                       Vec3(0, 0.3f * static_cast<float>(f % 20) / 20.0f, 0));
    }
    // Turns the camera's offset from the pivot c and its rotation by the same half degree, so its
    // distance and its view of the pivot stay the same. A full circle takes 720 frames; the
    // default 300 cover 150 degrees.
    if (orbit && !twoD) {
      const Vec3 c(0, -0.65f, 0);
      const Quat turn = glm::angleAxis(glm::radians(0.5f), Vec3(0, 1, 0));
      cameraObject.SetPosition(c + turn * (cameraObject.Position() - c));
      cameraObject.SetRotation(turn * cameraObject.Rotation());
    }
    items.clear();
    CollectDrawItems(scene, items);
    if (redraw) renderer.Invalidate();
    renderer.Render(ViewOf(camera), items, window->DrawableWidth(), window->DrawableHeight());
    // Read before the screenshot, swap and glFinish, so the CPU samples hold only the scene
    // changes, the collecting and the Render call.
    const double c1 = ThreadCpu();
    // Taken before Swap, after which the back buffer's contents are undefined. The capture and the
    // PNG writing count towards the last frame's wall time, and a failed save is printed without
    // changing the exit code.
    if (f == frames - 1 && !screenshot.empty()) {
      Image shot = window->ReadPixels();
      if (auto saved = SavePng(shot, screenshot); !saved)
        std::fprintf(stderr, "%s\n", saved.error().c_str());
    }
    window->Swap();
    // Blocks until the GL commands issued so far are complete, so t1 includes the GPU's work and
    // no frame's load spills into the next sample.
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    // Measured from program start, not from t0, and kept out of the samples: 300 frames give 299
    // of them.
    if (f == 0)
      firstFrame = std::chrono::duration<double>(t1 - start).count();
    else {
      frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      cpuMs.push_back((c1 - c0) * 1000);
    }
  }
  // The max keeps the division valid when --frames is 0 or negative and the loop never runs.
  const double processCpuPerFrame = (ProcessCpu() - cpuStart) * 1000 / std::max(1, frames);
  std::printf("renderer:            %s\n", window->RendererName().c_str());
  // Prints the drawable size and the renderer's own sample count, which need not equal the values
  // asked for on the command line.
  std::printf("size:                %dx%d, msaa %d, shadows %s\n", window->DrawableWidth(),
              window->DrawableHeight(), renderer.MsaaSamples(), shadows ? "on" : "off");
  std::printf(
      "scene:               %s room, %s board, %s pieces, %s view, %d draws, %d triangles\n",
      room.c_str(), board.c_str(), pieces.c_str(), view.c_str(), renderer.LastStats().drawCalls,
      renderer.LastStats().triangles);
  // The three stages do not add up to the total: camera set-up and the first frame itself come
  // after the upload. Stages of 100, 50 and 200 ms with a total of 420 ms leave 70 ms for those.
  std::printf(
      "first frame:         %.0f ms after start (window %.0f ms, scene %.0f ms, textures and "
      "upload %.0f ms)\n",
      firstFrame * 1000, std::chrono::duration<double, std::milli>(windowReady - start).count(),
      std::chrono::duration<double, std::milli>(built - windowReady).count(),
      std::chrono::duration<double, std::milli>(synced - built).count());
  std::printf("frame time p50:      %.2f ms\n", Percentile(frameMs, 0.5));
  std::printf("frame time p99:      %.2f ms\n", Percentile(frameMs, 0.99));
  std::printf("main-thread CPU p50: %.2f ms per frame\n", Percentile(cpuMs, 0.5));
  std::printf("process CPU:         %.2f ms per frame (all threads, GL included)\n",
              processCpuPerFrame);
  return 0;
}

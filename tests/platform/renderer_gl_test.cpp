// The renderer in a real window: colours reach the screen, the shadow map darkens what lies
// under a caster only when switched on, transparency blends, and read-backs become PNGs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "platform/render/renderer.h"
#include "platform/render/window.h"

using namespace platform;

namespace {

// A flat square in the plane y = 0, with half as half its side. The corners run counterclockwise
// seen from above, so both triangles face the same way as the normal (0, 1, 0).
MeshData Quad(float half) {
  MeshData m;
  m.vertices = {{{-half, 0, -half}, {0, 1, 0}, {0, 0}},
                {{-half, 0, half}, {0, 1, 0}, {0, 1}},
                {{half, 0, half}, {0, 1, 0}, {1, 1}},
                {{half, 0, -half}, {0, 1, 0}, {1, 0}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

MeshData Cube(float half) {
  MeshData m;
  // Each face gets four vertices of its own, 24 in all, because a corner shared between faces
  // could carry only one normal.
  const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& normal : n) {
    // u must not be parallel to the normal, or the cross product below would be zero. The two y
    // faces therefore take the x axis and the other four take y.
    const Vec3 u = std::abs(normal.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 v = glm::cross(normal, u);
    // Taken before the face's vertices are added, so base is the index of its first corner: 0, 4,
    // 8 and so on.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int k = 0; k < 4; ++k) {
      // k walks the corners (-1,-1), (1,-1), (1,1), (-1,1) in the u, v plane. As u x v equals the
      // normal, this order is counterclockwise from outside. The same a and b serve as texture
      // coordinates, which thus run from -1 to 1.
      const float a = (k == 1 || k == 2) ? 1.0f : -1.0f, b = (k >= 2) ? 1.0f : -1.0f;
      m.vertices.push_back({(normal + u * a + v * b) * half, normal, {a, b}});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

// A dense mesh: a ball of many thin bands.
MeshData Ball(float radius, int rings, int segments) {
  MeshData m;
  // Both loops include their end value: the last column repeats the first one's positions with
  // texture coordinate 1, which closes the seam. 24 rings and 48 segments give 25 * 49 = 1225
  // vertices.
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      // theta runs from the top pole (0) to the bottom pole (pi), phi once round the y axis.
      const float theta = glm::pi<float>() * r / rings, phi = glm::two_pi<float>() * s / segments;
      const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                   std::sin(theta) * std::sin(phi));
      m.vertices.push_back({n * radius, n, {float(s) / segments, float(r) / rings}});
    }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // A row holds segments + 1 vertices, so b lies directly below a in the next row. With 48
      // segments, r = 1 and s = 2 give a = 51 and b = 100. Each cell adds two triangles, also at
      // the poles, where one of them has no area.
      const auto a = static_cast<std::uint32_t>(r * (segments + 1) + s), b = a + segments + 1;
      m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  return m;
}

// Opens a 320 x 240 window for each test and aims a camera at the origin from above and in front.
// The tests change the camera or the renderer's state freely, since nothing is carried over to the
// next test.
class RendererGl : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions options;
    options.width = 320;
    options.height = 240;
    options.vsync = false;
    options.resizable = false;
    auto made = Window::Create(options);
    // A fatal failure here also keeps the test body from running, so no test touches a null
    // window.
    ASSERT_TRUE(made) << made.error();
    window = std::move(*made);
    // Must come after the window is made, because OpenGL calls need a context to work on.
    ASSERT_EQ(renderer.Init().error(), "");
    // The view looks 45 degrees downwards at the origin, so the pixel (160, 120) shows the world's
    // origin. Tests that read the centre pixel rely on this.
    camera.position = Vec3(0, 6, 6);
    camera.view = glm::lookAt(camera.position, Vec3(0), Vec3(0, 1, 0));
    camera.projection = glm::perspective(glm::radians(50.0f), 320.0f / 240.0f, 0.1f, 100.0f);
  }
  Vec4 Pixel(const Image& image, int x, int y) { return image.Get(x, y); }
  // Draws one frame and returns what it put in the window. The pixels are read before the swap,
  // since the content of the back buffer is undefined afterwards.
  Image Draw(const std::vector<DrawItem>& items) {
    renderer.Render(camera, items, window->DrawableWidth(), window->DrawableHeight());
    Image shot = window->ReadPixels();
    window->Swap();
    return shot;
  }

  // Declared before the renderer and so destroyed after it.
  std::unique_ptr<Window> window;
  Renderer renderer;
  CameraView camera;
};

TEST_F(RendererGl, UnlitColourAndSkyReachTheScreen) {
  Material red;
  red.baseColor = Vec4(1, 0, 0, 1);
  red.unlit = true;
  const int quad = renderer.AddMesh(Quad(1), "quad");
  const int mat = renderer.AddMaterial(red, "red");
  EXPECT_EQ(renderer.FindMesh("quad"), quad);
  EXPECT_EQ(renderer.FindMaterial("red"), mat);
  EXPECT_EQ(renderer.FindMesh("none"), -1);
  Lighting lighting;
  // One colour for all three parts of the sky makes the corner's expected value independent of the
  // view direction.
  lighting.skyTop = lighting.skyHorizon = lighting.skyBottom = Vec3(0, 0, 0.5f);
  renderer.SetLighting(lighting);
  DrawItem item{quad, mat, Mat4(1.0f), Vec4(1), 0, false};
  const Image shot = Draw({item});
  const Vec4 centre = Pixel(shot, 160, 120);
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_LT(centre.g, 0.1f);
  // The quad reaches only one unit from the centre, so this pixel shows sky.
  const Vec4 corner = Pixel(shot, 2, 2);
  EXPECT_LT(corner.r, 0.1f);
  EXPECT_GT(corner.b, 0.3f);
}

TEST_F(RendererGl, ShadowMapDarkensTheFloorUnderACasterOnlyWhenOn) {
  Material grey;
  grey.baseColor = Vec4(0.6f, 0.6f, 0.6f, 1);
  grey.roughness = 1;
  const int floor = renderer.AddMesh(Quad(4));
  const int cube = renderer.AddMesh(Cube(0.5f));
  const int mat = renderer.AddMaterial(grey);
  Lighting lighting;
  // The vector points from the scene towards the light: with +y the shadow falls straight down.
  lighting.keyDirection = Vec3(0, 1, 0);
  lighting.shadowRadius = 5;
  renderer.SetLighting(lighting);
  // The cube floats above the floor's centre, out of the camera's way; straight-down light
  // puts its shadow under it.
  const Mat4 up = glm::translate(Mat4(1.0f), Vec3(0, 1.5f, -2.5f));
  std::vector<DrawItem> items = {{floor, mat, Mat4(1.0f), Vec4(1), 0, true},
                                 {cube, mat, up, Vec4(1), 0, true}};
  // Both points lie on the floor. The first is directly below the cube; the line of sight to it
  // passes the cube's front at a height of about 0.35, under its bottom at 1.0, so the floor is
  // seen and not the cube. The second is well clear of the shadow.
  const Vec3 shadowPoint(0, 0, -2.5f), litPoint(2.5f, 0, 1.0f);
  // Projects a world point to a pixel. y is flipped because image rows count downwards: the origin
  // has ndc (0, 0) and lands on (160, 120).
  auto screen = [&](const Vec3& p) {
    const Vec4 clip = camera.projection * camera.view * Vec4(p, 1);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec2((ndc.x * 0.5f + 0.5f) * 320, (0.5f - ndc.y * 0.5f) * 240);
  };
  const Vec2 s = screen(shadowPoint), l = screen(litPoint);

  RenderOptions on;
  on.shadows = true;
  renderer.SetOptions(on);
  Image withShadow = Draw(items);
  EXPECT_TRUE(renderer.LastStats().shadowPass);
  const float dark = Pixel(withShadow, int(s.x), int(s.y)).g;
  const float lit = Pixel(withShadow, int(l.x), int(l.y)).g;
  // Shadow and light are compared within one frame, so the check needs no absolute brightness.
  EXPECT_LT(dark, lit * 0.8f) << dark << " vs " << lit;

  RenderOptions off = on;
  off.shadows = false;
  renderer.SetOptions(off);
  Image noShadow = Draw(items);
  EXPECT_FALSE(renderer.LastStats().shadowPass);
  // The same pixel must brighten once the pass is off, which rules out that the spot is dark for
  // another reason.
  EXPECT_GT(Pixel(noShadow, int(s.x), int(s.y)).g, dark * 1.2f);
}

TEST_F(RendererGl, TransparentMaterialBlendsOverWhatLiesBehind) {
  Material blue, glass;
  blue.baseColor = Vec4(0, 0, 1, 1);
  blue.unlit = true;
  glass.baseColor = Vec4(1, 0, 0, 0.5f);
  glass.unlit = true;
  glass.blend = BlendMode::Transparent;
  const int quad = renderer.AddMesh(Quad(1));
  const int b = renderer.AddMaterial(blue), g = renderer.AddMaterial(glass);
  const Mat4 above = glm::translate(Mat4(1.0f), Vec3(0, 0.5f, 0));
  // The glass comes first in the list although it lies in front. The blue shows through only if
  // opaque items are drawn before transparent ones, whatever the list order. Half red over blue
  // gives about (0.5, 0, 0.5), hence the limits of 0.4.
  const Image shot =
      Draw({{quad, g, above, Vec4(1), 0, false}, {quad, b, Mat4(1.0f), Vec4(1), 0, false}});
  const Vec4 c = Pixel(shot, 160, 120);
  EXPECT_GT(c.r, 0.4f);
  EXPECT_GT(c.b, 0.4f);
}

// Mean absolute difference of two images, 0..1.
float Difference(const Image& a, const Image& b) {
  double sum = 0;
  // Both images must have the same size and not be empty: the length of a bounds the loop and is
  // the divisor below.
  for (std::size_t i = 0; i < a.rgba.size(); ++i)
    sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
  // The mean runs over all bytes, alpha included. If one channel of four differs by 51 everywhere,
  // the result is 51 / 255 / 4 = 0.05.
  return static_cast<float>(sum / (a.rgba.size() * 255.0));
}

TEST_F(RendererGl, PartialRedrawOfAMovedObjectMatchesAFullRedraw) {
  Material grey, red;
  grey.baseColor = Vec4(0.6f, 0.6f, 0.6f, 1);
  red.baseColor = Vec4(0.8f, 0.1f, 0.1f, 1);
  const int floor = renderer.AddMesh(Quad(4));
  const int cube = renderer.AddMesh(Cube(0.4f));
  const int g = renderer.AddMaterial(grey), r = renderer.AddMaterial(red);
  Lighting lighting;
  lighting.shadowRadius = 5;
  renderer.SetLighting(lighting);
  auto scene = [&](float x) {
    return std::vector<DrawItem>{
        {floor, g, Mat4(1.0f), Vec4(1), 0, true},
        {cube, r, glm::translate(Mat4(1.0f), Vec3(x, 0.4f, 0)), Vec4(1), 0, true}};
  };
  Draw(scene(-1.5f));
  // The first frame has no earlier one to keep parts of, so the whole window is drawn.
  EXPECT_EQ(renderer.LastStats().redrawnPixels, 320 * 240);
  const Image moved = Draw(scene(1.0f));
  // Only the cube's old and new places (with their shadows) were drawn again.
  EXPECT_GT(renderer.LastStats().redrawnPixels, 0);
  EXPECT_LT(renderer.LastStats().redrawnPixels, 320 * 240);
  const Image still = Draw(scene(1.0f));
  // Dropping the kept frame forces a complete redraw, which serves as the reference for the
  // partial ones.
  renderer.Invalidate();
  const Image full = Draw(scene(1.0f));
  EXPECT_EQ(renderer.LastStats().redrawnPixels, 320 * 240);
  EXPECT_LT(Difference(moved, full), 0.01f);
  EXPECT_LT(Difference(still, full), 0.002f);
  // Nothing changed: nothing is drawn, the kept frame is shown again.
  const Image same = Draw(scene(1.0f));
  EXPECT_EQ(renderer.LastStats().redrawnPixels, 0);
  EXPECT_LT(Difference(same, full), 0.002f);
}

TEST_F(RendererGl, AMovingCameraDrawsLighterFramesAndSharpensOnceItRests) {
  Material grey, red;
  grey.baseColor = Vec4(0.6f, 0.6f, 0.6f, 1);
  red.baseColor = Vec4(0.8f, 0.1f, 0.1f, 1);
  const int floor = renderer.AddMesh(Quad(4));
  const int ball = renderer.AddMesh(Ball(0.8f, 24, 48));
  const int g = renderer.AddMaterial(grey), r = renderer.AddMaterial(red);
  Lighting lighting;
  lighting.shadowRadius = 5;
  renderer.SetLighting(lighting);
  const std::vector<DrawItem> items = {
      {floor, g, Mat4(1.0f), Vec4(1), 0, true},
      {ball, r, glm::translate(Mat4(1.0f), Vec3(0, 0.8f, 0)), Vec4(1), 0, true}};
  Draw(items);
  const int fullTriangles = renderer.LastStats().triangles;
  // Two triangles for the floor and 2304 for the ball, 2306 in all: the resting camera gets the
  // meshes at full detail.
  EXPECT_EQ(fullTriangles, 2 + 24 * 48 * 2);
  EXPECT_FALSE(renderer.NeedsRefinement());
  // The camera turns a little each frame: every frame is drawn again, coarser and lighter.
  Image moving;
  for (int step = 1; step <= 3; ++step) {
    // The angle is measured from the starting place, not from the last step, so the camera stands
    // at 4, 8 and 12 degrees and keeps its distance from the origin.
    const Quat turn = glm::angleAxis(glm::radians(4.0f * step), Vec3(0, 1, 0));
    camera.position = turn * Vec3(0, 6, 6);
    camera.view = glm::lookAt(camera.position, Vec3(0), Vec3(0, 1, 0));
    moving = Draw(items);
    EXPECT_EQ(renderer.LastStats().redrawnPixels, 320 * 240);
    // In whole numbers the limit is 2306 * 3 / 4 = 1729 triangles.
    EXPECT_LT(renderer.LastStats().triangles, fullTriangles * 3 / 4);
    EXPECT_TRUE(renderer.NeedsRefinement());
  }
  // It rests: the full frame is drawn again (on a software rasteriser a band at a time, each
  // shown over the last coarse frame), as sharp as one drawn from nothing.
  std::vector<Image> resting;
  // The cap of 8 frames turns a refinement that never finishes into a failure instead of an
  // endless loop. The checks below then ask for at most 4.
  do {
    resting.push_back(Draw(items));
    EXPECT_LE(renderer.LastStats().triangles, fullTriangles);
  } while (renderer.NeedsRefinement() && resting.size() < 8);
  EXPECT_FALSE(renderer.NeedsRefinement());
  EXPECT_LE(resting.size(), 4u);
  renderer.Invalidate();
  const Image full = Draw(items);
  EXPECT_LT(Difference(resting.back(), full), 0.002f);
  // The moving frame may be coarse but must still show the same view, and the next check demands
  // that resting really improved it.
  EXPECT_LT(Difference(moving, full), 0.03f);
  EXPECT_GT(Difference(moving, full), Difference(resting.back(), full));
  // No frame on the way shows the view from before the move.
  for (const Image& step : resting) EXPECT_LE(Difference(step, full), Difference(moving, full));
}

TEST_F(RendererGl, ReadBackSavesAPngOfTheWindowSize) {
  const Image shot = Draw({});
  // The process id keeps test runs that share the temporary directory from overwriting each
  // other's file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("velmora_shot_" + std::to_string(::getpid()) + ".png");
  auto saved = SavePng(shot, path.string());
  ASSERT_TRUE(saved) << saved.error();
  // A failed load yields an empty image, which the size checks below then report.
  const Image back = LoadImage(path.string()).ValueOr({});
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.height, 240);
  std::filesystem::remove(path);
  // The directory does not exist, so saving must fail, and the message must name the path that was
  // asked for.
  saved = SavePng(shot, "/nonexistent-dir/x.png");
  EXPECT_FALSE(saved);
  EXPECT_NE(saved.error().find("/nonexistent-dir/x.png"), std::string::npos) << saved.error();
}

}  // namespace

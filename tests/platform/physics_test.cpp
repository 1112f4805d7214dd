#include "platform/physics.h"

#include <gtest/gtest.h>

#include "board_scene.h"

using namespace platform;
using testboard::BoardScene;
using testboard::SquareCenter;

namespace {
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Raycast, EveryPointOfEverySquareHitsThatSquareFromThePlayersViewAndFromAbove) {
  BoardScene b;
  // The centre and points near the four corners of each square.
  const Vec3 offsets[] = {
      {0, 0, 0}, {0.42f, 0, 0.42f}, {-0.42f, 0, 0.42f}, {0.42f, 0, -0.42f}, {-0.42f, 0, -0.42f}};
  for (bool top : {false, true}) {
    top ? b.UseTopView() : b.UsePlayerView();
    for (int sq = 0; sq < 64; ++sq) {
      for (const Vec3& off : offsets) {
        const Vec2 screen = b.ScreenOf(SquareCenter(sq) + off);
        ASSERT_GE(screen.x, 0);
        ASSERT_LT(screen.x, 1280);
        ASSERT_GE(screen.y, 0);
        ASSERT_LT(screen.y, 720);
        auto hit = Raycast(b.scene, b.camera->ScreenPointToRay(screen), 100);
        ASSERT_TRUE(hit) << testboard::SquareName(sq) << (top ? " top" : " player");
        EXPECT_EQ(hit->object, b.squares[sq])
            << testboard::SquareName(sq) << " hit " << hit->object->Name() << (top ? " top" : "");
        ExpectNear(hit->point, SquareCenter(sq) + off);
      }
    }
  }
}

TEST(Raycast, TheNearestColliderWinsAndInactiveOnesAreSkipped) {
  BoardScene b;
  // A piece on e2 (square 52) with a sphere head on a box body, as two colliders.
  SceneObject& piece = b.scene.CreateObject("WhitePawn");
  piece.SetPosition(SquareCenter(52));
  auto& body = piece.AddComponent<BoxCollider>();
  body.size = Vec3(0.6f, 1, 0.6f);
  body.center = Vec3(0, 0.5f, 0);
  auto& head = piece.AddComponent<SphereCollider>();
  head.center = Vec3(0, 1.2f, 0);
  head.radius = 0.3f;

  const Vec2 at = b.ScreenOf(SquareCenter(52) + Vec3(0, 0.5f, 0));
  const Ray ray = b.camera->ScreenPointToRay(at);
  auto hit = Raycast(b.scene, ray);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &piece);
  EXPECT_EQ(hit->collider, &body);
  // The ray goes on through the piece to the board: every hit, nearest first.
  auto all = RaycastAll(b.scene, ray);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0].object, &piece);
  EXPECT_LE(all[0].distance, all[1].distance);

  piece.SetActive(false);
  EXPECT_NE(Raycast(b.scene, ray)->object, &piece);
  piece.SetActive(true);
  body.SetEnabled(false);
  head.SetEnabled(false);
  EXPECT_NE(Raycast(b.scene, ray)->object, &piece);
  body.SetEnabled(true);

  // Reach and layers.
  EXPECT_FALSE(Raycast(b.scene, ray, hit->distance * 0.5f));
  piece.SetLayer(3);
  EXPECT_NE(Raycast(b.scene, ray, kInfinity, ~(1u << 3))->object, &piece);
  EXPECT_EQ(Raycast(b.scene, ray, kInfinity, 1u << 3)->object, &piece);
}

TEST(Colliders, TurnAndScaleWithTheirObject) {
  Scene scene;
  SceneObject& o = scene.CreateObject("box");
  auto& box = o.AddComponent<BoxCollider>();
  o.SetEulerAngles(Vec3(0, 45, 0));
  // Down the x axis toward the box from +X: a turned unit box reaches out to sqrt(0.5).
  const Ray along{Vec3(5, 0, 0), Vec3(-1, 0, 0)};
  EXPECT_NEAR(*box.Intersect(along, 100), 5 - std::sqrt(0.5f), 1e-4f);
  // A ray that passes a corner of the unturned box misses the turned one.
  const Ray corner{Vec3(5, 0, 0.45f), Vec3(-1, 0, 0)};
  o.SetEulerAngles(Vec3(0));
  EXPECT_TRUE(box.Intersect(corner, 100));
  o.SetEulerAngles(Vec3(0, 45, 0));
  o.SetLocalPosition(Vec3(0, 0, -0.3f));
  EXPECT_FALSE(box.Intersect(corner, 100));

  o.SetEulerAngles(Vec3(0));
  o.SetLocalPosition(Vec3(0));
  o.SetLocalScale(Vec3(4, 1, 1));
  EXPECT_NEAR(*box.Intersect(along, 100), 3, 1e-4f);
  EXPECT_FALSE(box.Intersect(Ray{Vec3(0), Vec3(1, 0, 0)}, 100)) << "starting inside";
  o.SetLocalScale(Vec3(0, 1, 1));
  EXPECT_FALSE(box.Intersect(along, 100)) << "flattened";

  SceneObject& s = scene.CreateObject("sphere");
  auto& sphere = s.AddComponent<SphereCollider>();
  s.SetLocalPosition(Vec3(0, 10, 0));
  s.SetLocalScale(Vec3(1, 3, 1));
  const Ray down{Vec3(0, 20, 0), Vec3(0, -1, 0)};
  EXPECT_NEAR(*sphere.Intersect(down, 100), 10 - 1.5f, 1e-4f);
  EXPECT_FALSE(sphere.Intersect(Ray{Vec3(0, 20, 0), Vec3(0, 1, 0)}, 100)) << "behind";
  EXPECT_FALSE(sphere.Intersect(Ray{Vec3(2, 20, 0), Vec3(0, -1, 0)}, 100)) << "beside";
}

TEST(Camera, ScreenRaysAndScreenPointsAgree) {
  BoardScene b;
  for (bool top : {false, true}) {
    top ? b.UseTopView() : b.UsePlayerView();
    // The screen centre looks straight ahead.
    const Ray centre = b.camera->ScreenPointToRay(Vec2(640, 360));
    ExpectNear(centre.direction, b.cameraObject->Forward());
    // Top-left is up and to the left of the view.
    const Ray corner = b.camera->ScreenPointToRay(Vec2(0, 0));
    // Perspective rays fan out; orthographic ones are parallel and start apart.
    const Vec3 spread = top ? corner.origin - centre.origin : corner.direction - centre.direction;
    EXPECT_LT(glm::dot(spread, b.cameraObject->Right()), 0);
    EXPECT_GT(glm::dot(spread, b.cameraObject->Up()), 0);
    // A world point projects back to the pixel whose ray passes through it.
    const Vec3 world(1.3f, 0.7f, -2.1f);
    const Vec3 screen = *b.camera->WorldToScreenPoint(world);
    const Ray back = b.camera->ScreenPointToRay(Vec2(screen));
    const Vec3 closest = back.At(glm::dot(world - back.origin, back.direction));
    ExpectNear(closest, world, 2e-3f);
  }
  b.UsePlayerView();
  // Seen from white's side a8 is far left, h1 near right; screen y grows downwards.
  const Vec2 a8 = b.ScreenOfSquare(0), h1 = b.ScreenOfSquare(63);
  EXPECT_LT(a8.x, h1.x);
  EXPECT_LT(a8.y, h1.y);
  EXPECT_FALSE(b.camera->WorldToScreenPoint(Vec3(0, 9, 20))) << "behind the camera";
  b.camera->SetViewport(0, 0);  // a minimised window keeps the last size
  EXPECT_EQ(b.camera->Viewport(), Vec2(1280, 720));
}

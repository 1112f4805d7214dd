/*
 * Checks easing curves and tweens by running a FrameLoop for a known time and comparing the values
 * written to scene objects or plain floats. A tween is started through Tweens, configured by
 * chained calls on the returned handle, and then advanced by the loop's frames. Tweens are keyed
 * on a target, which lets KillTarget stop or complete them as a group. The tests also cover when
 * the start value is read, what completion callbacks may do, and what happens when the target is
 * gone.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/scene.h"

using namespace platform;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation (q and -q are the same).
void ExpectSameRotation(const Quat& a, const Quat& b) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

// Members initialise in the order written, and that order matters: the object references need the
// scene, and tweens needs the loop.
struct Fixture {
  FrameLoop loop;
  Scene scene;
  SceneObject& parent = scene.CreateObject("parent");
  SceneObject& object = parent.CreateChild("object");
  Renderable& renderable = object.AddComponent<Renderable>();
  Tweens& tweens = loop.GetTweens();
  Fixture() {
    // The parent is moved and scaled so that world and local values differ. World (1, 2, 3) is
    // local (-4.5, 1, 1.5) here, so a tween that mixed up the two spaces would miss its target.
    parent.SetLocalPosition(Vec3(10, 0, 0));
    parent.SetLocalScale(Vec3(2));
  }
};

}  // namespace

TEST(Ease, CurvesStartAtZeroEndAtOneAndBendAsNamed) {
  struct Case {
    Ease ease;
    float half;
  };
  // Each Out value is one minus its In value, as in InBack -0.0877 and OutBack 1.0877, and the
  // InOut curves pass through 0.5. InSine at half is 1 - cos(45°) = 0.29289.
  const Case cases[] = {
      {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},     {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},   {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f}, {Ease::InSine, 0.29289f},  {Ease::OutSine, 0.70711f},
      {Ease::InOutSine, 0.5f},  {Ease::InBack, -0.08770f}, {Ease::OutBack, 1.08770f},
      {Ease::InOutBack, 0.5f},
  };
  for (const Case& c : cases) {
    const int id = static_cast<int>(c.ease);
    EXPECT_NEAR(Evaluate(c.ease, 0), 0, 1e-5f) << id;
    EXPECT_NEAR(Evaluate(c.ease, 1), 1, 1e-5f) << id;
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-4f) << id;
    EXPECT_NEAR(Evaluate(c.ease, 2), 1, 1e-5f) << id << " clamps past the end";
  }
  // The in-out back curve overshoots on both sides.
  EXPECT_LT(Evaluate(Ease::InOutBack, 0.1f), 0);
  EXPECT_GT(Evaluate(Ease::InOutBack, 0.9f), 1);
}

TEST(Tween, EveryKindEndsExactlyOnItsTargetAndCompletesOnce) {
  struct Case {
    std::string name;
    std::function<Tween(Fixture&)> start;
    std::function<void(Fixture&)> check;
  };
  // Shared by the lambdas of the "float" case, which capture it by reference, so it is set back to
  // 3 before each run.
  float value = 3;
  const Case cases[] = {
      {"move (world)", [](Fixture& f) { return f.tweens.Move(f.object, Vec3(1, 2, 3), 0.3f); },
       [](Fixture& f) { ExpectNear(f.object.Position(), Vec3(1, 2, 3)); }},
      {"local move", [](Fixture& f) { return f.tweens.LocalMove(f.object, Vec3(1, 2, 3), 0.3f); },
       [](Fixture& f) { ExpectNear(f.object.LocalPosition(), Vec3(1, 2, 3)); }},
      {"rotate",
       [](Fixture& f) {
         return f.tweens.Rotate(f.object, QuatFromEuler({0, 90, 0}), 0.3f);
       },
       [](Fixture& f) {
         ExpectSameRotation(f.object.Rotation(), QuatFromEuler({0, 90, 0}));
       }},
      {"local rotate euler",
       [](Fixture& f) { return f.tweens.LocalRotateEuler(f.object, Vec3(30, 200, 0), 0.3f); },
       [](Fixture& f) {
         ExpectSameRotation(f.object.LocalRotation(), QuatFromEuler({30, 200, 0}));
       }},
      {"scale", [](Fixture& f) { return f.tweens.Scale(f.object, Vec3(0.5f), 0.3f); },
       [](Fixture& f) { ExpectNear(f.object.LocalScale(), Vec3(0.5f)); }},
      {"fade", [](Fixture& f) { return f.tweens.Fade(f.renderable, 0.25f, 0.3f); },
       [](Fixture& f) { EXPECT_FLOAT_EQ(f.renderable.color.a, 0.25f); }},
      {"color", [](Fixture& f) { return f.tweens.Color(f.renderable, Vec4(1, 0, 1, 0.5f), 0.3f); },
       [](Fixture& f) { EXPECT_EQ(f.renderable.color, Vec4(1, 0, 1, 0.5f)); }},
      {"float",
       [&](Fixture& f) {
         // The address serves as the target key; the getter supplies the start value and the
         // setter receives each new one.
         return f.tweens.Float(
             &value, [&] { return value; }, [&](float v) { value = v; }, -7, 0.3f);
       },
       [&](Fixture&) { EXPECT_FLOAT_EQ(value, -7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OutBack goes beyond its target on the way, so landing on it shows that the last write is the
    // end value itself.
    for (Ease ease : {Ease::Linear, Ease::OutBack, Ease::InOutSine}) {
      Fixture f;
      value = 3;
      int completed = 0;
      Tween t = c.start(f).SetEase(ease).OnComplete([&] { ++completed; });
      // 0.2 s is inside the 0.3 s duration and the next 0.2 s passes its end, so completion has to
      // fall in the second run.
      f.loop.RunFor(0.2);
      EXPECT_TRUE(t.IsActive());
      EXPECT_EQ(completed, 0);
      f.loop.RunFor(0.2);
      c.check(f);
      EXPECT_EQ(completed, 1);
      EXPECT_FALSE(t.IsActive());
      EXPECT_TRUE(t.IsComplete());
      EXPECT_EQ(f.tweens.Count(), 0u);
    }
  }
}

TEST(Tween, ProgressesAlongItsCurve) {
  Fixture f;
  f.object.SetPosition(Vec3(0));
  f.tweens.Move(f.object, Vec3(6, 0, 0), 1);
  f.loop.RunFrames(30);
  // Thirty frames are half a second, so the linear tween is at 6 * 0.5 = 3.
  ExpectNear(f.object.Position(), Vec3(3, 0, 0));
  f.object.SetPosition(Vec3(0));
  // KillAll leaves the object where it is. Had it completed the old tween, x would be 6 and the
  // InQuad tween would be at 6 - 2 * 0.25 = 5.5 instead of 4 * 0.25 = 1.
  f.tweens.KillAll();
  f.tweens.Move(f.object, Vec3(4, 0, 0), 1).SetEase(Ease::InQuad);
  f.loop.RunFrames(30);
  ExpectNear(f.object.Position(), Vec3(1, 0, 0));
}

TEST(Tween, DelayWaitsAndTakesTheStartValueWhenItStarts) {
  Fixture f;
  f.object.SetLocalPosition(Vec3(0));
  f.tweens.LocalMove(f.object, Vec3(10, 0, 0), 1).SetDelay(0.5f);
  f.loop.RunFor(0.4);
  ExpectNear(f.object.LocalPosition(), Vec3(0));
  f.object.SetLocalPosition(Vec3(4, 0, 0));  // moved by someone else while waiting
  f.loop.RunFor(0.1);
  f.loop.RunFor(0.5);
  // Half a second into the move, with the start read as the delay ended: 4 + (10 - 4) * 0.5 = 7. A
  // start value taken at creation would give 5.
  ExpectNear(f.object.LocalPosition(), Vec3(7, 0, 0), 0.05f);
}

TEST(Tween, KillStopsWhereItIsOrJumpsToTheEnd) {
  Fixture f;
  f.object.SetLocalPosition(Vec3(0));
  int completed = 0;
  Tween t = f.tweens.LocalMove(f.object, Vec3(8, 0, 0), 1).OnComplete([&] { ++completed; });
  f.loop.RunFor(0.5);
  // A plain Kill leaves the object half way, at 8 * 0.5 = 4, and does not run OnComplete.
  t.Kill();
  f.loop.RunFor(1);
  ExpectNear(f.object.LocalPosition(), Vec3(4, 0, 0));
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(t.IsComplete());
  t.Kill(true);  // already killed: nothing happens
  EXPECT_EQ(completed, 0);

  Tween u = f.tweens.LocalMove(f.object, Vec3(0, 5, 0), 1).OnComplete([&] { ++completed; });
  f.loop.RunFor(0.25);
  // Writes the end value and runs OnComplete within the call, without waiting for a frame. Further
  // Kill or Complete calls on the finished tween do nothing.
  u.Kill(true);
  ExpectNear(f.object.LocalPosition(), Vec3(0, 5, 0));
  EXPECT_EQ(completed, 1);
  u.Kill(true);
  u.Complete();
  EXPECT_EQ(completed, 1);

  // Completing a tween that is still in its delay still lands on the end value.
  Tween w =
      f.tweens.LocalMove(f.object, Vec3(1, 1, 1), 1).SetDelay(5).OnComplete([&] { ++completed; });
  f.loop.RunFor(1);
  w.Kill(true);
  ExpectNear(f.object.LocalPosition(), Vec3(1, 1, 1));
  EXPECT_EQ(completed, 2);
}

TEST(Tween, KillTargetStopsOnlyThatTargetsTweens) {
  Fixture f;
  SceneObject& other = f.scene.CreateObject("other");
  f.object.SetLocalPosition(Vec3(0));
  int completed = 0;
  f.tweens.LocalMove(f.object, Vec3(0, 1, 0), 0.2f).OnComplete([&] { ++completed; });
  f.tweens.LocalMove(f.object, Vec3(2, 0, 0), 1).SetDelay(0.1f).OnComplete([&] { ++completed; });
  f.tweens.Fade(f.renderable, 0, 1);  // keyed on the renderable, not the object
  f.tweens.LocalMove(other, Vec3(9, 0, 0), 1);
  f.loop.RunFor(0.05);
  // The second move is still in its delay, but it is counted and completed as well. It was made
  // later, so its end (2, 0, 0) is written last and replaces (0, 1, 0).
  EXPECT_EQ(f.tweens.KillTarget(&f.object, /*complete=*/true), 2u);
  EXPECT_EQ(completed, 2);
  // Both ran to their ends, in the order they were made.
  ExpectNear(f.object.LocalPosition(), Vec3(2, 0, 0));
  EXPECT_EQ(f.tweens.Count(&f.renderable), 1u);
  EXPECT_EQ(f.tweens.Count(&other), 1u);
  EXPECT_EQ(f.tweens.KillTarget(&f.object), 0u);
  EXPECT_EQ(f.tweens.KillTarget(&other), 1u);
  f.loop.RunFor(1);
  EXPECT_LT(other.LocalPosition().x, 9);
}

TEST(Tween, CompletionMayKillOrChainOnTheSameTarget) {
  // A piece that first lifts, then glides: the second leg starts from the first one's end.
  Fixture f;
  f.object.SetLocalPosition(Vec3(0));
  std::vector<std::string> steps;
  // Declared first so that its own completion callback can reach it by reference.
  Tween lift;
  lift = f.tweens.LocalMove(f.object, Vec3(0, 1, 0), 0.1f).OnComplete([&] {
    steps.push_back("lifted");
    // The tween is already completing, so neither this nor KillTarget may run the callback again;
    // a second run would add another "lifted". The tween made after them has to survive.
    lift.Kill(true);
    f.tweens.KillTarget(&f.object, true);
    f.tweens.LocalMove(f.object, Vec3(3, 1, 0), 0.2f).OnComplete([&] {
      steps.push_back("placed");
    });
  });
  f.loop.RunFor(0.1);
  EXPECT_EQ(steps, (std::vector<std::string>{"lifted"}));
  f.loop.RunFor(0.1);
  EXPECT_GT(f.object.LocalPosition().x, 0.5f);
  EXPECT_NEAR(f.object.LocalPosition().y, 1, 1e-5f);
  f.loop.RunFor(0.2);
  EXPECT_EQ(steps, (std::vector<std::string>{"lifted", "placed"}));
  ExpectNear(f.object.LocalPosition(), Vec3(3, 1, 0));
}

TEST(Tween, ATweenOfADestroyedObjectStopsSilently) {
  Fixture f;
  int completed = 0;
  f.tweens.Move(f.object, Vec3(1), 1).OnComplete([&] { ++completed; });
  Tween fade = f.tweens.Fade(f.renderable, 0, 1);
  f.loop.RunFor(0.3);
  // The child and its renderable go with the parent. Afterwards neither tween may touch them, the
  // move's OnComplete must not run, and Kill(true) on the old handle has to be harmless.
  f.parent.Destroy();
  f.scene.Collect();  // the memory is gone now
  f.loop.RunFor(1);
  fade.Kill(true);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_EQ(f.tweens.Count(), 0u);
}

TEST(Tween, FollowsGameTimeUnlessUnscaled) {
  Fixture f;
  float scaled = 0, unscaled = 0;
  // A null target is allowed: the tween then belongs to no object and only feeds its setter.
  f.tweens.FromTo(nullptr, 0, 1, 1, [&](float v) { scaled = v; });
  f.tweens.FromTo(nullptr, 0, 1, 1, [&](float v) { unscaled = v; }).SetUnscaled();
  f.loop.SetTimeScale(0.5f);
  f.loop.RunFor(1);
  // At half speed one second of the loop is half a second of game time, so the scaled tween is
  // half way while the unscaled one has finished.
  EXPECT_NEAR(scaled, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(unscaled, 1);
}

TEST(Tween, LoopsAndYoyo) {
  Fixture f;
  std::vector<float> yoyo, restart;
  float y = 0, r = 0;
  // Two loops of 0.5 s, up and then down: samples at 0.25, 0.5, 0.75 and 1 s give 0.5, 1, 0.5 and
  // 0.
  f.tweens.FromTo(nullptr, 0, 1, 0.5f, [&](float v) { y = v; }).SetLoops(2, true);
  f.tweens.FromTo(nullptr, 0, 1, 0.5f, [&](float v) { r = v; }).SetLoops(3);
  // A loop count of -1 repeats until the tween is killed.
  Tween forever = f.tweens.FromTo(nullptr, 0, 1, 0.5f, [](float) {}).SetLoops(-1, true);
  for (int i = 0; i < 4; ++i) {
    f.loop.RunFor(0.25);
    yoyo.push_back(y);
    restart.push_back(r);
  }
  EXPECT_NEAR(yoyo[0], 0.5f, 1e-3f);
  EXPECT_NEAR(yoyo[2], 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(yoyo[3], 0);  // two loops of a yoyo end where they began
  // The restarting tween jumps from 1 to 0 at each loop's end, so it is compared only at mid-loop
  // here and after its last loop, where it stays at 1.
  EXPECT_NEAR(restart[2], 0.5f, 1e-3f);
  f.loop.RunFor(1);
  EXPECT_FLOAT_EQ(r, 1);
  EXPECT_TRUE(forever.IsActive());
  forever.Kill();
}

TEST(Tween, EulerRotationTurnsTheLongWayWhenAsked) {
  Fixture f;
  f.object.SetLocalEulerAngles(Vec3(0));
  // As rotations 0 and 360 degrees are equal, so blending quaternions would not move at all.
  // Blending the angles passes through 180 half way.
  f.tweens.LocalRotateEuler(f.object, Vec3(0, 360, 0), 1);
  f.loop.RunFrames(30);
  ExpectSameRotation(f.object.LocalRotation(), QuatFromEuler({0, 180, 0}));
  f.loop.RunFrames(30);
  ExpectSameRotation(f.object.LocalRotation(), Quat(1, 0, 0, 0));
}

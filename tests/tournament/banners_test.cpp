/*
 * Plays the two tournament banners on a virtual clock and checks colour, position and visibility
 * at chosen moments. Each test hands the banner its loop before Play() and then moves time with
 * RunFor(), stopping clearly before or after a change so that no check hangs on a single frame.
 * The banners treat the callback given to Play() differently: one never calls it here, the other
 * calls it while still on its way out.
 */
#include "tournament/tournament_effects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Scripts::Tournament;

static bool Near(const Colour& a, const Colour& b) {
  return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f &&
         std::abs(a.b - b.b) < 1e-4f && std::abs(a.a - b.a) < 1e-4f;
}

TEST(StageBanner, FadesInRestsFadesBackAndHides) {
  platform::FrameLoop loop(platform::ClockMode::Virtual);
  platform::Scene scene;
  platform::SceneObject& o = scene.CreateObject("TayBreakEffect");
  auto& banner = o.AddComponent<TayBreakEffect>();
  banner.loop = &loop;
  banner._duration = 0.5f;
  int ended = 0;
  banner.Play([&] { ++ended; });
  EXPECT_TRUE(o.ActiveSelf());
  EXPECT_TRUE(banner.IsPlayed());
  EXPECT_TRUE(Near(banner.PopupColour(0), banner.startValue));
  // The colour functions take the time as an argument, so the whole curve can be checked before
  // the loop has run a frame.
  EXPECT_TRUE(Near(banner.PopupColour(0.5f), banner.endValue));
  EXPECT_TRUE(Near(banner.TextColour(1.5f), banner.endValueText));
  EXPECT_TRUE(Near(banner.PopupColour(banner.Length()), banner.startValue));
  // The in-back curve first pulls back: early on the text's red moves away from its goal.
  EXPECT_GT(banner.TextColour(0.1f).r, banner.startValue.r);
  // Stops 0.2 s short of the end, and the next run of 0.4 s goes 0.2 s past it.
  loop.RunFor(banner.Length() - 0.2);
  EXPECT_TRUE(o.ActiveSelf());
  loop.RunFor(0.4);
  EXPECT_FALSE(o.ActiveSelf());
  EXPECT_FALSE(banner.IsPlayed());
  EXPECT_EQ(ended, 0);
}

TEST(NextRoundEffect, SlidesToTheMiddleRestsAndLeavesToTheRight) {
  platform::FrameLoop loop(platform::ClockMode::Virtual);
  platform::Scene scene;
  platform::SceneObject& o = scene.CreateObject("NextRoundEffect");
  auto& banner = o.AddComponent<NextRoundEffect>();
  banner.loop = &loop;
  banner.screenWidth = [] { return 1000.0f; };
  banner.width = 400;
  banner.startX = -200;
  int ended = 0;
  banner.Play([&] { ++ended; });
  EXPECT_TRUE(banner.IsPlayed());
  loop.RunFor(1.5);
  EXPECT_FLOAT_EQ(banner.X(), 500);
  loop.RunFor(0.6);  // past the rest of one second: sliding out
  EXPECT_EQ(ended, 1);
  EXPECT_GT(banner.X(), 500);
  EXPECT_TRUE(banner.IsPlayed());
  loop.RunFor(1.1);
  EXPECT_FALSE(banner.IsPlayed());
  EXPECT_FALSE(o.ActiveSelf());
  // After 3.2 s in all the banner is back at startX, ready for another Play().
  EXPECT_FLOAT_EQ(banner.X(), -200);
}

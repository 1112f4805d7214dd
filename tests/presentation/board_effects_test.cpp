// The board effects' timelines on the virtual clock.
#include <gtest/gtest.h>

#include "platform/frame_loop.h"
#include "presentation/board_effects.h"

using namespace presentation;

namespace {

class EffectsTest : public ::testing::Test {
 protected:
  template <class T>
  T& Make(const char* name) {
    auto& o = scene.CreateObject(name);
    // Starts hidden, so a test that finds the object active knows that Play turned it on.
    o.SetActive(false);
    auto& e = o.AddComponent<T>();
    e.loop = &loop;
    return e;
  }
  platform::FrameLoop loop;
  platform::Scene scene;
};

TEST_F(EffectsTest, ThinkingCountsItsDotsAndPlayingTwiceKeepsOneAnimation) {
  auto& t = Make<ThinkingEffect>("Thinking");
  t.Play();
  // A second animation running beside the first would add dots twice as fast and break the
  // sequence of one step per half second.
  t.Play();
  EXPECT_TRUE(t.Owner().ActiveSelf());
  std::vector<std::string> labels;
  for (int i = 0; i < 5; ++i) {
    loop.RunFor(0.5);
    labels.push_back(t._text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"THINKING.", "THINKING..", "THINKING...", "THINKING",
                                              "THINKING."}));
  t.Stop();
  EXPECT_EQ(t._text, "THINKING");
  EXPECT_FALSE(t.Owner().ActiveSelf());
  EXPECT_FALSE(t.Animating());
  EXPECT_FALSE(t.IsPlayed());
}

TEST_F(EffectsTest, DrawBannerSlidesInRestsLeavesAndComesBack) {
  auto& d = Make<DrawEffect>("Draw");
  d.Owner().SetLocalPosition(platform::Vec3(-300, 50, 0));
  d.startPos = -300;
  // An odd width shows the integer division: 1001 / 2 is 500, where a float division would rest at
  // 500.5.
  d.screenWidth = [] { return 1001; };
  d.rectWidth = 400;
  int ended = 0;
  d.Play([&] { ++ended; });
  EXPECT_TRUE(d.IsPlayed());
  // The checks fall just after each stage: at 1.05 s the banner rests, at 2.05 s it has begun to
  // leave, and at 3.1 s it is hidden and back at startPos.
  loop.RunFor(1.05);
  EXPECT_FLOAT_EQ(d.Owner().LocalPosition().x, 500);  // integer half of the width
  EXPECT_EQ(ended, 0);
  loop.RunFor(1.0);
  EXPECT_EQ(ended, 1);  // the end action runs as the banner starts to leave
  EXPECT_TRUE(d.Owner().ActiveSelf());
  loop.RunFor(1.05);
  EXPECT_FALSE(d.Owner().ActiveSelf());
  EXPECT_FALSE(d.IsPlayed());
  EXPECT_FLOAT_EQ(d.Owner().LocalPosition().x, -300);
  EXPECT_FLOAT_EQ(d.Owner().LocalPosition().y, 50);
}

TEST_F(EffectsTest, CheckHidesAfterThreeSecondsAndMateStopsEarlyWithoutHarm) {
  auto& check = Make<CheckEffect>("Check");
  check.Play();
  // 2.9 s and 3.1 s lie on either side of the three-second limit.
  loop.RunFor(2.9);
  EXPECT_TRUE(check.Owner().ActiveSelf());
  loop.RunFor(0.2);
  EXPECT_FALSE(check.Owner().ActiveSelf());
  EXPECT_FALSE(check.IsPlayed());

  auto& mate = Make<CheckMate>("Mate");
  mate.Play();
  EXPECT_TRUE(mate.IsPlayed());
  loop.RunFor(1.0);
  mate.Stop();
  EXPECT_FALSE(mate.Owner().ActiveSelf());
  EXPECT_FALSE(mate.IsPlayed());
  // Runs past the time the stopped animation would have ended, to show that nothing left over from
  // it changes the object.
  loop.RunFor(3.0);
  EXPECT_FALSE(mate.Owner().ActiveSelf());
}

TEST_F(EffectsTest, TitleGlowShowsAndHidesItsGlow) {
  auto& title = Make<EffectTitileWinGame>("Title");
  // The glow is an object separate from the title and has to be assigned before Play, which
  // switches it on.
  title._effect = &scene.CreateObject("Glow");
  title._effect->SetActive(false);
  title.Play();
  EXPECT_TRUE(title._effect->ActiveSelf());
  EXPECT_TRUE(title.Loop());
  title.Stop();
  EXPECT_FALSE(title._effect->ActiveSelf());
}

}  // namespace

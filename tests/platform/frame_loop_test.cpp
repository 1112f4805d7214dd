/*
 * Checks the loop that drives the game frame by frame. Tests register callbacks for phases,
 * timers, tweens or lifecycle events, advance the loop by steps, frames or seconds, and compare
 * what was recorded. Most use the default virtual clock, where a frame is 1/60 second of pretend
 * time and nothing waits. One test supplies its own real clock. Separate times are kept for scaled
 * game time, unscaled time and time since startup, and several tests check where they part.
 */
#include "platform/frame_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using platform::ClockMode;
using platform::Disposable;
using platform::FrameLoop;
using platform::LifecycleEvent;

// Callbacks are registered in a different order from the expected one, so the result must come
// from the phases and not from registration.
TEST(FrameLoop, RunsThePhasesOfAFrameInOrder) {
  FrameLoop loop;
  std::vector<std::string> seen;
  loop.OnRender([&] { seen.push_back("render"); });
  loop.OnLateUpdate([&] { seen.push_back("late"); });
  loop.OnUpdate([&] { seen.push_back("update"); });
  loop.OnPollInput([&] { seen.push_back("input"); });
  loop.OnEndFrame([&] { seen.push_back("end"); });
  loop.NextFrame([&] { seen.push_back("timer"); });
  loop.GetTweens().FromTo(nullptr, 0, 1, 1, [&](float) {
    // A tween may call back more than once. With input and timer already recorded the size is 2,
    // so the first call is added and later ones are ignored.
    if (seen.size() < 3) seen.push_back("tween");
  });
  loop.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"input", "timer", "tween", "update", "late", "render",
                                            "end"}));
}

TEST(FrameLoop, VirtualClockPlaysMinutesAtOnce) {
  FrameLoop loop;
  int updates = 0;
  loop.OnUpdate([&] { ++updates; });
  // 120 seconds at 60 frames a second is 7200 frames, and RunFor returns the number it played.
  EXPECT_EQ(loop.RunFor(120), 7200);
  const auto& t = loop.GetTime();
  EXPECT_EQ(updates, 7200);
  EXPECT_EQ(t.frameCount, 7200u);
  EXPECT_NEAR(t.time, 120, 1e-6);
  EXPECT_NEAR(t.unscaledTime, 120, 1e-6);
  EXPECT_NEAR(t.realtimeSinceStartup, 120, 1e-6);
  EXPECT_FLOAT_EQ(t.deltaTime, 1.0f / 60);

  loop.SetFrameTime(0.5);
  // Half-second frames make ten seconds out of 20, on top of the 120 seconds already played.
  EXPECT_EQ(loop.RunFor(10), 20);
  EXPECT_NEAR(loop.GetTime().time, 130, 1e-6);
}

TEST(FrameLoop, TimeScaleStopsGameTimeButNotUnscaledTime) {
  FrameLoop loop;
  bool gameTimer = false, unscaledTimer = false;
  loop.GetTimers().After(1, [&] { gameTimer = true; });
  loop.GetTimers().After(
      1, [&] { unscaledTimer = true; }, /*unscaled=*/true);
  loop.SetTimeScale(0);
  loop.RunFor(2);
  EXPECT_FALSE(gameTimer);
  EXPECT_TRUE(unscaledTimer);
  EXPECT_EQ(loop.GetTime().deltaTime, 0);
  EXPECT_NEAR(loop.GetTime().time, 0, 1e-9);
  // At double speed half a second of running adds one second of game time, just enough for the
  // timer that stood still at scale 0.
  loop.SetTimeScale(2);
  loop.RunFor(0.5);
  EXPECT_TRUE(gameTimer);
  EXPECT_NEAR(loop.GetTime().time, 1, 1e-6);
}

TEST(FrameLoop, QuitDuringAFrameFinishesTheFrameThenStops) {
  FrameLoop loop;
  std::vector<std::string> seen;
  int quits = 0;
  loop.OnLifecycle([&](LifecycleEvent e) {
    if (e == LifecycleEvent::Quit) {
      ++quits;
      seen.push_back("quit");
    }
  });
  loop.OnUpdate([&] {
    // The request comes in the update of frame 3, so that frame's render still runs before the
    // quit notice, and RunFrames returns 3 instead of 10.
    if (loop.GetTime().frameCount == 3) loop.RequestQuit();
  });
  loop.OnRender([&] { seen.push_back("render" + std::to_string(loop.GetTime().frameCount)); });
  EXPECT_EQ(loop.RunFrames(10), 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"render1", "render2", "render3", "quit"}));
  // After quitting, further requests and steps neither repeat the notice nor count a frame.
  loop.RequestQuit();
  loop.Step();
  loop.Run();  // returns at once
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(loop.GetTime().frameCount, 3u);
}

TEST(FrameLoop, QuitOutsideAFrameNotifiesAtOnce) {
  FrameLoop loop;
  int quits = 0;
  // The comparison adds 1 for a quit event and 0 for other events.
  loop.OnLifecycle([&](LifecycleEvent e) { quits += e == LifecycleEvent::Quit; });
  loop.RunFrames(2);
  loop.RequestQuit();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(loop.QuitRequested());
  EXPECT_EQ(loop.RunFor(1), 0);
}

TEST(FrameLoop, BackgroundAndForegroundAreReportedOnChangeOnly) {
  FrameLoop loop;
  std::vector<LifecycleEvent> events;
  loop.OnLifecycle([&](LifecycleEvent e) { events.push_back(e); });
  loop.BringToForeground();  // already in front
  loop.SendToBackground();
  loop.SendToBackground();
  EXPECT_TRUE(loop.InBackground());
  // Moves only the time since startup; game time stays at 0 because no frame was played.
  loop.AdvanceClock(30);  // no frames while away
  loop.BringToForeground();
  EXPECT_EQ(events,
            (std::vector<LifecycleEvent>{LifecycleEvent::Background, LifecycleEvent::Foreground}));
  EXPECT_NEAR(loop.GetTime().realtimeSinceStartup, 30, 1e-9);
  EXPECT_EQ(loop.GetTime().time, 0);
}

TEST(FrameLoop, RunUntilStopsWhenDoneOrOutOfTime) {
  FrameLoop loop;
  int counter = 0;
  loop.OnUpdate([&] { ++counter; });
  // 90 updates take 1.5 seconds, well inside the 10 second limit. The next call never succeeds and
  // gives up after 2 more seconds, which makes 3.5 in total.
  EXPECT_TRUE(loop.RunUntil([&] { return counter == 90; }, 10));
  EXPECT_EQ(loop.GetTime().frameCount, 90u);
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 2));
  EXPECT_NEAR(loop.GetTime().unscaledTime, 1.5 + 2, 1e-6);
}

TEST(FrameLoop, ListenersAddedOrDisposedDuringAPhase) {
  FrameLoop loop;
  std::vector<std::string> seen;
  // Declared before the first listener so that it can be captured by reference; it is assigned
  // only afterwards.
  Disposable second;
  Disposable first = loop.OnUpdate([&] {
    seen.push_back("first");
    second.Dispose();  // takes effect at once
    // A listener added during a phase waits for the next frame, which is why "added" is absent
    // after the first step.
    loop.OnUpdate([&] { seen.push_back("added"); });
    first.Dispose();  // disposing oneself mid-call is safe
  });
  second = loop.OnUpdate([&] { seen.push_back("second"); });
  loop.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
  loop.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "added"}));
}

TEST(FrameLoop, RealClockMeasuresFramesAndCapsLongOnes) {
  FrameLoop loop(ClockMode::Real);
  double now = 100;
  // Replaces the clock before the first step, so 100 is the starting point and the first frame
  // measures 0.016 seconds.
  loop.SetRealClock([&] { return now; });
  now += 0.016;
  loop.Step();
  EXPECT_NEAR(loop.GetTime().deltaTime, 0.016, 1e-6);
  now += 5;  // a stall: game time moves by at most the cap
  loop.Step();
  EXPECT_NEAR(loop.GetTime().deltaTime, FrameLoop::kMaxRealDelta, 1e-6);
  // The cap applies to frame time and unscaled time, while the time since startup keeps the full 5
  // seconds of the stall.
  EXPECT_NEAR(loop.GetTime().realtimeSinceStartup, 5.016, 1e-6);
  EXPECT_NEAR(loop.GetTime().unscaledTime, 0.016 + FrameLoop::kMaxRealDelta, 1e-6);
  loop.Step(0.25);  // an explicit frame time works on the real clock too
  EXPECT_NEAR(loop.GetTime().deltaTime, 0.25, 1e-6);
}

TEST(FrameLoop, WorkPostedFromOtherThreadsRunsOnTheLoop) {
  FrameLoop loop;
  std::vector<int> order;
  std::thread::id ranOn;
  std::thread worker([&] {
    loop.Post([&] {
      ranOn = std::this_thread::get_id();
      order.push_back(1);
    });
  });
  // Joining first makes sure the work is queued before NextFrame is called and that reading the
  // results is free of races.
  worker.join();
  loop.NextFrame([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty()) << "nothing runs before the next frame";
  loop.Step();
  // Posted work runs ahead of the next-frame callback, on the thread that steps the loop.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

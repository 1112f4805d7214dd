/*
 * Drives timers and disposable handles through a FrameLoop whose clock the tests move themselves
 * with RunFor, RunFrames and Step. Callbacks record the frame or time they ran in, or just count,
 * and the tests compare that with what the schedule allows. Handles come back from the loop and
 * cancel one timer; a CompositeDisposable gathers several and cancels them together. Several tests
 * dispose a handle or group from inside its own callback, which has to work.
 */
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/frame_loop.h"

using platform::CompositeDisposable;
using platform::Disposable;
using platform::FrameLoop;

TEST(Timers, OneShotFiresInTheFirstFrameAtOrAfterItsDelay) {
  struct Case {
    double delay;
    std::uint64_t frame;
  };
  // 60 frames a second: frame n ends at n/60 s.
  const Case cases[] = {{0, 1}, {-1, 1}, {1.0 / 60, 1}, {0.02, 2}, {0.5, 30}, {1, 60}, {2.5, 150}};
  for (const Case& c : cases) {
    FrameLoop loop;
    std::vector<std::uint64_t> fired;
    Disposable handle = loop.After(c.delay, [&] { fired.push_back(loop.GetTime().frameCount); });
    // Runs past the longest delay of 2.5 s, so a one-shot that fired twice would show as a second
    // entry. A delay of 0.02 s misses frame 1, which ends at 0.0167 s, and fires in frame 2 at
    // 0.0333 s.
    loop.RunFor(3);
    EXPECT_EQ(fired, std::vector<std::uint64_t>{c.frame}) << "delay " << c.delay;
    EXPECT_TRUE(handle.IsDisposed()) << "a fired timer is finished";
    EXPECT_EQ(loop.GetTimers().Pending(), 0u);
  }
}

TEST(Timers, NothingFiresInTheFrameThatScheduledIt) {
  FrameLoop loop;
  std::vector<std::uint64_t> frames;
  loop.OnUpdate([&] {
    if (loop.GetTime().frameCount == 5) {
      loop.NextFrame([&] {
        frames.push_back(loop.GetTime().frameCount);
        // Scheduled from inside the timers phase: waits for the following frame.
        loop.NextFrame([&] { frames.push_back(loop.GetTime().frameCount); });
        loop.After(0, [&] { frames.push_back(loop.GetTime().frameCount); });
      });
    }
  });
  loop.RunFrames(10);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{6, 7, 7}));
}

TEST(Timers, DueTimersFireInTheOrderTheyWereScheduled) {
  FrameLoop loop;
  std::vector<int> order;
  // The returned handles are dropped here and the timers still fire: letting go of a handle does
  // not cancel.
  loop.After(0.5, [&] { order.push_back(1); });
  loop.After(0.1, [&] { order.push_back(2); });
  loop.NextFrame([&] { order.push_back(3); });
  loop.Step(1.0);  // one long frame: all three are due
  // The 0.1 s timer was due earlier than the 0.5 s one, yet it runs second, because order follows
  // scheduling and not due time.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Timers, EveryFrameRunsUntilDisposedEvenFromItsOwnCallback) {
  FrameLoop loop;
  int calls = 0;
  // Declared before the assignment so that the callback can capture it by reference and dispose
  // the timer that is running it.
  Disposable handle;
  handle = loop.EveryFrame([&] {
    if (++calls == 4) {
      handle.Dispose();
      handle.Dispose();
    }
  });
  loop.RunFrames(10);
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(handle.IsDisposed());
}

TEST(Timers, IntervalKeepsItsPhaseAndFiresOncePerLongFrame) {
  FrameLoop loop;
  std::vector<double> at;
  Disposable every = loop.GetTimers().Every(1, [&] { at.push_back(loop.GetTime().time); });
  loop.RunFor(5.5);
  ASSERT_EQ(at.size(), 5u);
  EXPECT_NEAR(at[4], 5, 1e-6);
  // The step passes 6, 7 and 8 s but gives one call, with no catching up. The next call is due at
  // 9 s, not at 9.7, so 0.31 s more is enough to reach it.
  loop.Step(3.2);  // 8.7 s: one call, the next stays on whole seconds
  EXPECT_EQ(at.size(), 6u);
  loop.RunFor(0.31);
  EXPECT_EQ(at.size(), 7u);
  EXPECT_NEAR(at[6], 9, 0.02);
  every.Dispose();
  loop.RunFor(3);
  EXPECT_EQ(at.size(), 7u);
}

TEST(Timers, DisposingBeforeTheDelayCancels) {
  FrameLoop loop;
  bool fired = false;
  Disposable handle = loop.After(1, [&] { fired = true; });
  loop.RunFor(0.5);
  handle.Dispose();
  loop.RunFor(2);
  EXPECT_FALSE(fired);
  EXPECT_EQ(loop.GetTimers().Pending(), 0u);
}

TEST(Disposable, RunsItsActionOnceAndSurvivesReentry) {
  int runs = 0;
  Disposable d;
  d = Disposable::Create([&] {
    ++runs;
    d.Dispose();  // from inside its own action
  });
  Disposable copy = d;
  EXPECT_FALSE(copy.IsDisposed());
  // Copies share one state: disposing the copy runs the action, and the original then counts as
  // disposed too.
  copy.Dispose();
  d.Dispose();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(d.IsDisposed());
  Disposable empty;
  empty.Dispose();
  EXPECT_TRUE(empty.IsDisposed());
}

TEST(CompositeDisposable, CancelsAGroupOfTimersAtOnce) {
  FrameLoop loop;
  int fired = 0;
  CompositeDisposable group;
  group.Add(loop.After(1, [&] { ++fired; }));
  group.Add(loop.After(2, [&] { ++fired; }));
  group.Add(loop.EveryFrame([&] { ++fired; }));
  EXPECT_EQ(group.ActiveCount(), 3u);
  group.Dispose();
  loop.RunFor(3);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(group.IsDisposed());

  // A disposed group disposes what is added to it; a new group starts over.
  Disposable late = loop.After(1, [&] { ++fired; });
  group.Add(late);
  EXPECT_TRUE(late.IsDisposed());
  group = CompositeDisposable();
  group.Add(loop.After(1, [&] { ++fired; }));
  loop.RunFor(1);
  EXPECT_EQ(fired, 1);
}

TEST(CompositeDisposable, CountsPendingMembersAndClearsWithoutEnding) {
  FrameLoop loop;
  int fired = 0;
  CompositeDisposable group;
  group.Add(loop.After(0.5, [&] { ++fired; }));
  group.Add(loop.After(2, [&] { ++fired; }));
  loop.RunFor(1);
  EXPECT_EQ(fired, 1);
  // The fired timer still counts as a member; only ActiveCount leaves it out.
  EXPECT_EQ(group.Count(), 2u);
  EXPECT_EQ(group.ActiveCount(), 1u);
  group.Clear();
  EXPECT_EQ(group.Count(), 0u);
  EXPECT_FALSE(group.IsDisposed());
  group.Add(loop.After(0.5, [&] { ++fired; }));
  loop.RunFor(3);
  // One call came before Clear and one from the timer added after it. The cleared 2 s timer would
  // have made it three.
  EXPECT_EQ(fired, 2);
}

TEST(CompositeDisposable, AMemberMayReplaceItsOwnGroup) {
  // The pattern of a pending delayed action that cancels its siblings when it fires and
  // starts a fresh group.
  FrameLoop loop;
  std::vector<int> fired;
  CompositeDisposable group;
  group.Add(loop.After(1, [&] {
    fired.push_back(1);
    // Disposes the group while one of its own members is running. This cancels the 1.5 s timer,
    // and the callback goes on to fill the new group, whose timer fires at about 2 s.
    group.Dispose();
    group = CompositeDisposable();
    group.Add(loop.After(1, [&] { fired.push_back(3); }));
  }));
  group.Add(loop.After(1.5, [&] { fired.push_back(2); }));
  loop.RunFor(3);
  EXPECT_EQ(fired, (std::vector<int>{1, 3}));
}

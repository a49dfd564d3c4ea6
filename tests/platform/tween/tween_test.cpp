// Value tweens on the virtual clock: timing, eases, loops, delay, snapping, callbacks, handles.

#include <cmath>
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace sb {
namespace {

using testing::Holder;
using testing::TweenTest;

TEST_F(TweenTest, OneSecondTweenEndsOnFrameSixty) {
  Holder& h = MakeHolder();
  int completed = 0;
  Tween t = FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  // At 1/60 s a frame, 59 frames leave the tween one step short. The sixtieth must land on 10
  // exactly, not just near it.
  Frames(59);
  EXPECT_TRUE(t.IsActive());
  EXPECT_LT(h.value, 10.0f);
  EXPECT_NEAR(h.value, 10.0f * 59.0f / 60.0f, 1e-4f);
  Frames(1);
  EXPECT_EQ(h.value, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tweens.LiveCount(), 0u);
  // Further frames must neither complete again nor call the setter: sets stays at 60, one write
  // for each frame of the tween.
  Frames(10);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(h.sets, 60);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Holder& h = MakeHolder();
  FloatTo(h, 10.0f, 1.0f);
  Frames(30);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, where a linear tween would stand at 5.
  EXPECT_NEAR(h.value, 7.5f, 1e-4f);
  Frames(15);
  EXPECT_NEAR(h.value, 10.0f * EaseValue(Ease::OutQuad, 0.75f), 1e-4f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
  Holder& h = MakeHolder();
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  h.value = 4.0f;  // changed during the delay
  Frames(29);
  // sets counts calls of Set only, so the direct write above doesn't show; 0 means the tween wrote
  // nothing during its delay.
  EXPECT_EQ(h.sets, 0);
  Frames(1);  // the delay is over: it starts, at 4
  // On the frame that ends the delay no tween time has passed, so the single write puts back the
  // start value.
  EXPECT_EQ(h.sets, 1);
  EXPECT_NEAR(h.value, 4.0f, 1e-5f);
  Frames(30);  // half way
  // 4 + (10 - 4) / 2 = 7. Had the start been read on creation, when it was 0, this would be 5.
  EXPECT_NEAR(h.value, 7.0f, 1e-4f);
}

TEST_F(TweenTest, VectorAndColourTweens) {
  Holder& h = MakeHolder();
  h.v3 = Vec3(1, 2, 3);
  // The three tweens share one target and run side by side, each writing a different field.
  tween::To(
      h, [](Holder& x) { return x.v2; }, [](Holder& x, const Vec2& v) { x.v2 = v; }, Vec2(2, -2),
      1.0f)
      .SetEase(Ease::Linear);
  tween::To(
      h, [](Holder& x) { return x.v3; }, [](Holder& x, const Vec3& v) { x.v3 = v; }, Vec3(3, 2, 1),
      1.0f)
      .SetEase(Ease::Linear);
  tween::To(
      h, [](Holder& x) { return x.color; }, [](Holder& x, const Vec4& v) { x.color = v; },
      Vec4(1, 0.5f, 0, 1), 0.5f)
      .SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(h.v2.x, 1.0f, 1e-4f);
  EXPECT_NEAR(h.v2.y, -1.0f, 1e-4f);
  EXPECT_NEAR(h.v3.x, 2.0f, 1e-4f);
  EXPECT_NEAR(h.v3.y, 2.0f, 1e-4f);
  EXPECT_NEAR(h.v3.z, 2.0f, 1e-4f);
  // The colour tween lasts only 0.5 s, so it is at its end and compares exactly, while the other
  // two are half way.
  EXPECT_EQ(h.color, Vec4(1, 0.5f, 0, 1));
}

TEST_F(TweenTest, AccessorsMayBeMembersOrCallablesWithoutTheTarget) {
  Holder& h = MakeHolder();
  float external = 2.0f;
  float* p = &external;
  // These lambdas ignore the target and work on a local through a bare pointer, so external has to
  // stay alive as long as the tween runs.
  tween::To(
      h, [p] { return *p; }, [p](float v) { *p = v; }, 4.0f, 1.0f)
      .SetEase(Ease::Linear);
  // A callable too big to store inline goes to the heap once.
  std::string label(64, 'x');
  // A member getter and a lambda setter may be mixed. The string is captured by value to make the
  // lambda large; its size is multiplied by zero, so it doesn't alter the result.
  tween::To(
      h, &Holder::Get, [label](Holder& x, float v) { x.value = v + 0.0f * label.size(); }, 8.0f,
      1.0f)
      .SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(external, 3.0f, 1e-4f);
  EXPECT_NEAR(h.value, 4.0f, 1e-4f);
  Frames(30);
  EXPECT_EQ(external, 4.0f);
  EXPECT_EQ(h.value, 8.0f);
}

TEST_F(TweenTest, DelayAppliesOnceBeforeTheFirstLoop) {
  Holder& h = MakeHolder();
  int completed = 0;
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).SetLoops(3).OnComplete([&] {
    ++completed;
  });
  Frames(29);
  EXPECT_EQ(h.sets, 0);
  Frames(16);  // 0.75 s: a quarter into loop 1
  EXPECT_NEAR(h.value, 2.5f, 1e-4f);
  Frames(45);  // 1.5 s: the end of loop 1
  // Right on the boundary the value is the end of the finished loop, not the 0 from which the next
  // one starts.
  EXPECT_NEAR(h.value, 10.0f, 1e-4f);
  Frames(15);  // a quarter into loop 2, with no second delay
  EXPECT_NEAR(h.value, 2.5f, 1e-4f);
  // 45 frames finish loop 2 and 59 bring loop 3 to one frame before its end. That makes 209 in
  // all, where the delay and three loops take 30 + 180 = 210.
  Frames(45 + 59);  // 3.4833 s
  EXPECT_EQ(completed, 0);
  Frames(1);  // 3.5 s
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(h.value, 10.0f);
}

TEST_F(TweenTest, YoyoGoesOutAndBack) {
  Holder& h = MakeHolder();
  int completed = 0;
  // Out and back are two loops of 1 s each, so the tween completes once, on frame 120, with the
  // value back at its start.
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
    ++completed;
  });
  Frames(30);
  EXPECT_NEAR(h.value, 5.0f, 1e-4f);
  Frames(30);
  EXPECT_NEAR(h.value, 10.0f, 1e-4f);
  Frames(15);
  EXPECT_NEAR(h.value, 7.5f, 1e-4f);
  Frames(15);
  EXPECT_NEAR(h.value, 5.0f, 1e-4f);
  Frames(30);
  EXPECT_EQ(h.value, 0.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, YoyoPlaysTheEaseBackwards) {
  Holder& h = MakeHolder();
  FloatTo(h, 10.0f, 1.0f).SetLoops(2, LoopType::Yoyo);  // OutQuad
  Frames(75);  // a quarter into the way back: the curve at 0.75
  // OutQuad at 0.75 is 0.9375, so the value is 9.375. Easing the way back afresh would give 10 *
  // (1 - 0.4375) = 5.625 instead.
  EXPECT_NEAR(h.value, 10.0f * EaseValue(Ease::OutQuad, 0.75f), 1e-4f);
}

TEST_F(TweenTest, IncrementalAddsTheChangeEachLoop) {
  Holder& h = MakeHolder();
  h.value = 1.0f;
  // The change is 11 - 1 = 10 and is added again in each loop, so the loops end at 11, 21 and 31.
  FloatTo(h, 11.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
  Frames(60);
  EXPECT_NEAR(h.value, 11.0f, 1e-4f);
  Frames(30);
  EXPECT_NEAR(h.value, 16.0f, 1e-4f);
  Frames(30);
  EXPECT_NEAR(h.value, 21.0f, 1e-4f);
  Frames(60);
  EXPECT_EQ(h.value, 31.0f);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, RestartLoopsEndlesslyUntilKilled) {
  Holder& h = MakeHolder();
  Tween t = FloatTo(h, 10.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1);
  // A loop takes 30 frames: 600 frames are 20 whole loops, and the other 15 are half of the next.
  Frames(600 + 15);
  EXPECT_TRUE(t.IsActive());
  EXPECT_NEAR(h.value, 5.0f, 1e-3f);
  // Kill leaves the value where it is and doesn't move it to the end.
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  Frames(5);
  EXPECT_NEAR(h.value, 5.0f, 1e-3f);
}

TEST_F(TweenTest, SnappingRoundsToWholeNumbers) {
  Holder& h = MakeHolder();
  std::vector<float> seen;
  // Records the value on each of the 60 frames, so an unrounded one between the spot checks would
  // show up.
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).SetSnapping().OnUpdate([&] {
    seen.push_back(h.value);
  });
  Frames(8);
  EXPECT_EQ(h.value, 1.0f);  // 1.33
  Frames(12);
  EXPECT_EQ(h.value, 3.0f);  // 3.33
  Frames(40);
  EXPECT_EQ(h.value, 10.0f);
  ASSERT_EQ(seen.size(), 60u);
  for (float v : seen) EXPECT_EQ(v, std::round(v));

  h.v3 = Vec3(0.0f);
  tween::To(
      h, [](Holder& x) { return x.v3; }, [](Holder& x, const Vec3& v) { x.v3 = v; },
      Vec3(10, -10, 0.4f), 1.0f)
      .SetEase(Ease::Linear)
      .SetSnapping();
  Frames(8);
  // z is on its way to 0.4 and stands at about 0.05, which rounds to 0.
  EXPECT_EQ(h.v3, Vec3(1, -1, 0));
}

TEST_F(TweenTest, CallbacksStartOnceAfterTheDelayThenUpdateThenCompleteOnce) {
  Holder& h = MakeHolder();
  std::vector<std::pair<std::string, int>> events;
  FloatTo(h, 1.0f, 0.5f)
      .SetDelay(0.25f)
      .OnStart([&] { events.emplace_back("start", frame()); })
      .OnUpdate([&] { events.emplace_back("update", frame()); })
      .OnComplete([&] { events.emplace_back("complete", frame()); });
  Frames(100);
  // Stops the test if too little was recorded, as front() and back() need a vector that isn't
  // empty.
  ASSERT_GE(events.size(), 3u);
  // The delay of 0.25 s is 15 frames and the tween's 0.5 s another 30, hence frames 15 and 45.
  EXPECT_EQ(events.front(), std::make_pair(std::string("start"), 15));
  EXPECT_EQ(events.back(), std::make_pair(std::string("complete"), 45));
  int updates = 0;
  // Skips the first and last events, start and complete; what lies between must be updates on
  // consecutive frames.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].first, "update");
    EXPECT_EQ(events[i].second, 15 + updates);
    ++updates;
  }
  EXPECT_EQ(updates, 31);  // frames 15 to 45: the start frame, then each frame to the end
  EXPECT_EQ(h.value, 1.0f);
}

TEST_F(TweenTest, StartFiresOnceWithLoops) {
  Holder& h = MakeHolder();
  int starts = 0;
  int completes = 0;
  FloatTo(h, 1.0f, 0.25f).SetLoops(4, LoopType::Yoyo).OnStart([&] { ++starts; }).OnComplete([&] {
    ++completes;
  });
  // The four loops take 60 frames, so the other 60 would show a repeated callback.
  Frames(120);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, BoundCallbacksRunOnlyWhileTheirOwnerLives) {
  Holder& h = MakeHolder();
  Holder& watcher = MakeHolder("W");
  Holder& gone = MakeHolder("G");
  // The callback's owner is watcher, not the tween's target h, and Done is called on the owner.
  FloatTo(h, 1.0f, 0.1f).OnComplete(watcher, &Holder::Done);
  TweenCallback late = tween::Bind(gone, &Holder::Done);
  engine.DestroyImmediate(gone.gameObject());
  late();  // a no-op now, not a use of freed memory
  Frames(10);
  EXPECT_EQ(watcher.done, 1);
}

TEST_F(TweenTest, ACallbackMayReplaceOrClearItself) {
  Holder& h = MakeHolder();
  std::vector<std::string> seen;
  // Declared ahead of the tween because the callback reaches it by reference; it is assigned
  // before the first frame runs.
  Tween t;
  std::string big(100, 'x');  // a capture too big for std::function's own storage
  // The running callback replaces itself, so its captures must survive until it returns. The
  // second one takes over on the next frame and clears itself on its second call, when seen holds
  // 3 entries; the remaining 7 frames add nothing.
  t = FloatTo(h, 1.0f, 1.0f).OnUpdate([&, big] {
    seen.push_back("first" + big.substr(0, 0));
    t.OnUpdate([&] {
      seen.push_back("second");
      if (seen.size() == 3) t.OnUpdate(nullptr);  // and now nothing
    });
  });
  Frames(10);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "second"}));
  EXPECT_NEAR(h.value, EaseValue(Ease::OutQuad, 10.0f / 60.0f), 1e-5f);  // on the fast path now
}

TEST_F(TweenTest, RelativeEndsAtStartPlusTheGivenChange) {
  Holder& h = MakeHolder();
  h.value = 5.0f;
  // The 3 is a change here, so the end is 5 + 3 = 8.
  FloatTo(h, 3.0f, 0.5f).SetRelative();
  Frames(30);
  EXPECT_EQ(h.value, 8.0f);
}

TEST_F(TweenTest, FromJumpsToTheGivenValueAndReturns) {
  Holder& h = MakeHolder();
  h.value = 5.0f;
  // From swaps the ends: the value jumps to 10 at once, before any frame runs, and travels back to
  // the 5 it had.
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).From();
  EXPECT_EQ(h.value, 10.0f);
  Frames(30);
  EXPECT_NEAR(h.value, 7.5f, 1e-4f);
  Frames(30);
  EXPECT_EQ(h.value, 5.0f);

  FloatTo(h, 2.0f, 1.0f).From(true);  // from 5 + 2
  EXPECT_EQ(h.value, 7.0f);
  Frames(60);
  EXPECT_EQ(h.value, 5.0f);
}

TEST_F(TweenTest, ChangingTheEaseMidwayTakesEffect) {
  Holder& h = MakeHolder();
  Tween t = FloatTo(h, 10.0f, 1.0f);
  Frames(15);
  // The new ease applies to the whole elapsed time, not just the rest. OutQuad had reached 4.375,
  // and at 0.5 s the linear value is 5 regardless.
  t.SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(h.value, 5.0f, 1e-4f);
}

TEST_F(TweenTest, FastAndGeneralPathsAgree) {
  // The same tween with and without an OnUpdate (which takes it off the fast path).
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  FloatTo(a, 7.0f, 0.7f).SetLoops(3, LoopType::Yoyo).SetEase(Ease::InOutCubic);
  FloatTo(b, 7.0f, 0.7f).SetLoops(3, LoopType::Yoyo).SetEase(Ease::InOutCubic).OnUpdate([] {});
  // Three loops of 0.7 s take 126 frames, so 140 also cover the end and some frames after it.
  // Comparing on each frame includes the turning points.
  for (int i = 0; i < 140; ++i) {
    Frames(1);
    ASSERT_NEAR(a.value, b.value, 1e-5f) << "frame " << frame();
  }
}

TEST_F(TweenTest, FastAndGeneralPathsAgreeOnVectors) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  auto get = [](Holder& x) { return x.v3; };
  auto set = [](Holder& x, const Vec3& v) { x.v3 = v; };
  // OutBack overshoots its end before settling, so the two paths must also agree outside the range
  // between start and end.
  tween::To(a, get, set, Vec3(1, -2, 3), 0.7f).SetLoops(3, LoopType::Yoyo).SetEase(Ease::OutBack);
  tween::To(b, get, set, Vec3(1, -2, 3), 0.7f)
      .SetLoops(3, LoopType::Yoyo)
      .SetEase(Ease::OutBack)
      .OnUpdate([] {});
  for (int i = 0; i < 140; ++i) {
    Frames(1);
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(a.v3[k], b.v3[k], 1e-5f) << "frame " << frame();
  }
  // Three yoyo loops run out, back and out again, so the tween finishes at its end value.
  EXPECT_EQ(a.v3, Vec3(1, -2, 3));
}

TEST_F(TweenTest, TweensCreatedInCallbacksStartOnTheNextFrame) {
  Holder& h = MakeHolder();
  Tween second;
  FloatTo(h, 1.0f, 0.5f).OnComplete([&] { second = FloatTo(h, 0.0f, 0.5f).SetEase(Ease::Linear); });
  Frames(30);
  // The first tween ends on frame 30. If the second had already moved in that frame, the value
  // would no longer be exactly 1.
  EXPECT_EQ(h.value, 1.0f);
  EXPECT_TRUE(second.IsActive());
  Frames(15);
  EXPECT_NEAR(h.value, 0.5f, 1e-4f);
  Frames(15);
  EXPECT_EQ(h.value, 0.0f);
}

TEST_F(TweenTest, ZeroDurationEndsOnTheFirstFrame) {
  Holder& h = MakeHolder();
  int completed = 0;
  // There is no fraction of a zero duration, so the tween has to go straight to its end value and
  // complete.
  FloatTo(h, 3.0f, 0.0f).OnComplete([&] { ++completed; });
  Frames(1);
  EXPECT_EQ(h.value, 3.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DurationIsOneLoopWithoutTheDelay) {
  Holder& h = MakeHolder();
  Tween t = FloatTo(h, 1.0f, 0.75f).SetDelay(1.0f).SetLoops(3);
  // Neither the delay nor the loops count, so this is 0.75 and not 2.25 or 3.25. An empty handle
  // answers 0.
  EXPECT_FLOAT_EQ(t.Duration(), 0.75f);
  EXPECT_EQ(Tween().Duration(), 0.0f);
}

TEST(TweenNoEngineTest, CreatingWithoutATweenEngineLogsAndReturnsAnInactiveHandle) {
  // The errors logged here are expected, so the console is silenced until the end of the test;
  // LogCapture still receives them.
  Log::SetConsoleEnabled(false);
  {
    LogCapture log;
    Engine engine;
    GameObject& object = engine.scenes().GetActiveScene().CreateObject("A");
    auto& h = object.AddComponent<Holder>();
    // SetLoops and OnComplete are called on an inactive handle, so they must do nothing and still
    // return a handle to chain on.
    Tween t = tween::To(h, &Holder::Get, &Holder::Set, 1.0f, 1.0f).SetLoops(2).OnComplete([] {});
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.AnyContaining("no TweenEngine"));
    EXPECT_FALSE(tween::Move(object.transform(), Vec3(1), 1.0f).IsActive());
    EXPECT_FALSE(tween::ShakeRotation(object.transform(), 1.0f).IsActive());
    EXPECT_FALSE(tween::DelayedCall(object, 1.0f, [] {}).IsActive());
    Sequence s = tween::NewSequence().Append(t).AppendInterval(1.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(tween::Kill(object), 0);
    t.Kill(true);
    // Running frames shows that nothing was left behind that would still call the setter.
    engine.RunFrames(5, 1.0 / 60);
    EXPECT_EQ(h.sets, 0);
  }
  Log::SetConsoleEnabled(true);
}

TEST(TweenNoEngineTest, AHandleOutlivingItsEngineIsInactive) {
  Log::SetConsoleEnabled(false);
  // Declared outside the block so that it outlives the engine, which is destroyed at the closing
  // brace.
  Tween t;
  {
    Engine engine;
    engine.AddSystem<TweenEngine>();
    auto& h = engine.scenes().GetActiveScene().CreateObject("A").AddComponent<Holder>();
    t = tween::To(h, &Holder::Get, &Holder::Set, 1.0f, 1.0f);
    EXPECT_TRUE(t.IsActive());
  }
  EXPECT_FALSE(t.IsActive());
  // Calls on the stale handle must do nothing, even Kill(true), because the engine and the target
  // are gone.
  t.SetEase(Ease::Linear).Kill(true);
  Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace sb

// Kill by target and by handle, and the safety rule: a tween whose target (or owner) is
// destroyed is dropped without another call of its setter or callbacks.

#include <vector>

#include "tween_fixture.h"

namespace sb {
namespace {

using testing::Holder;
using testing::TweenTest;

// Two tweens share one target, so the count returned by Kill shows that it ends every match and
// not just the first.
TEST_F(TweenTest, KillTargetLeavesTheValueAndFiresNoCompletion) {
  Holder& h = MakeHolder();
  int completed = 0;
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Frames(30);
  const float at = h.value;
  EXPECT_TRUE(tweens.IsTweening(h));
  EXPECT_EQ(tweens.Kill(h), 2);
  EXPECT_FALSE(tweens.IsTweening(h));
  // Runs past the original end of both tweens, so a survivor would move the value or fire its
  // completion here.
  Frames(60);
  EXPECT_EQ(h.value, at);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, KillTargetWithCompleteJumpsToTheEndAndFiresCompletion) {
  Holder& h = MakeHolder();
  int completed = 0;
  Tween t = FloatTo(h, 10.0f, 1.0f).OnComplete([&] { ++completed; });
  Frames(10);
  EXPECT_EQ(tween::Kill(h, true), 1);
  EXPECT_EQ(h.value, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // The tween would have ended by itself within these frames; completion must not fire a second
  // time.
  Frames(60);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(h.value, 10.0f);
}

TEST_F(TweenTest, CompletingBeforeTheStartReadsTheStartAndJumps) {
  Holder& h = MakeHolder();
  int started = 0;
  int completed = 0;
  FloatTo(h, 10.0f, 1.0f)
      .SetDelay(1.0f)
      .SetLoops(3, LoopType::Incremental)
      .OnStart([&] { ++started; })
      .OnComplete([&] { ++completed; });
  // Changed after the tween is created but before it starts. The start value is read only when
  // needed, here by the completing kill, so the distance is 10 - 1 = 9 and not 10.
  h.value = 1.0f;
  tweens.Kill(h, true);
  EXPECT_EQ(h.value, 28.0f);  // 1 + 3 x 9
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(started, 0);
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
  Holder& h = MakeHolder();
  int completed = 0;
  Tween t = FloatTo(h, 10.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
  // An endless tween has no final value, so completing it goes to the end of the loop it is in. At
  // 1.5 s that is the second yoyo loop, which runs from 10 back to 0.
  Frames(90);  // half way back
  t.Kill(true);
  EXPECT_EQ(h.value, 0.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, HandleKill) {
  Holder& h = MakeHolder();
  int completed = 0;
  Tween a = FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  a.Kill();
  EXPECT_FALSE(a.IsActive());
  EXPECT_NEAR(h.value, 5.0f, 1e-4f);
  // Had the dead handle still worked, this would have jumped the value to 10.
  a.Kill(true);  // inactive: nothing happens
  EXPECT_NEAR(h.value, 5.0f, 1e-4f);

  Tween b = FloatTo(h, 2.0f, 1.0f).OnComplete([&] { ++completed; });
  // No frame has run since b was created, so this also covers completing through a handle before
  // the start.
  b.Kill(true);
  EXPECT_EQ(h.value, 2.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillTargetCancelsDelayedCallsOfThatOwner) {
  GameObject& owner = Create("Owner");
  GameObject& other = Create("Other");
  // Each callback adds a different power of ten, so the sum tells which ones fired and how often:
  // 10 means only the other owner's call, 110 adds one firing of the last.
  int fired = 0;
  tween::DelayedCall(owner, 0.5f, [&] { fired += 1; });
  tween::DelayedCall(other, 0.5f, [&] { fired += 10; });
  EXPECT_EQ(tween::Kill(owner), 1);
  Frames(60);
  EXPECT_EQ(fired, 10);

  tween::DelayedCall(owner, 0.5f, [&] { fired += 100; });
  tween::Kill(owner, true);  // fires now
  EXPECT_EQ(fired, 110);
  // Goes beyond the 0.5 s delay to show that the call completed early does not fire again when it
  // would have been due.
  Frames(60);
  EXPECT_EQ(fired, 110);
}

TEST_F(TweenTest, KillFindsTweensBySetTarget) {
  Holder& h = MakeHolder();
  GameObject& owner = Create("Owner");
  // SetTarget replaces the object that Kill looks for, although the setter still writes to h.
  // Killing by h therefore finds nothing.
  FloatTo(h, 10.0f, 1.0f).SetTarget(owner);
  EXPECT_EQ(tweens.Kill(h), 0);
  EXPECT_EQ(tweens.Kill(owner), 1);
}

TEST_F(TweenTest, KillAll) {
  Holder& h = MakeHolder();
  int completed = 0;
  FloatTo(h, 10.0f, 1.0f).OnComplete([&] { ++completed; });
  tween::DelayedCall(2.0f, [&] { ++completed; });
  tween::NewSequence().Append(FloatTo(h, 1.0f, 1.0f)).AppendCallback([&] { ++completed; });
  // The sequence counts as one and its child is not counted apart: one tween, one delayed call
  // without an owner, one sequence.
  EXPECT_EQ(tweens.KillAll(), 3);
  EXPECT_EQ(tweens.LiveCount(), 0u);
  Frames(200);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, ATweenOnADestroyedComponentIsDropped) {
  Holder& h = MakeHolder();
  GameObject& object = h.gameObject();
  int completed = 0;
  int updates = 0;
  // Points into the component, so it may be read only while h is alive; its last use is before
  // Destroy.
  auto* sets = &h.sets;
  int before = 0;
  FloatTo(h, 10.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });
  FloatTo(h, 10.0f, 1.0f);  // the fast path
  Frames(10);
  before = *sets;
  // Two tweens, each calling the setter once a frame for ten frames.
  EXPECT_EQ(before, 20);
  engine.Destroy(h);  // at the end of this frame
  Frames(1);
  // Sampled after the frame that destroys the component, since the tween may still update during
  // that frame.
  const int updatesThen = updates;
  EXPECT_EQ(object.GetComponent<Holder>(), nullptr);
  Frames(100);  // the setter would now write to freed memory (caught under the asan preset)
  EXPECT_EQ(updates, updatesThen);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, ATweenOnADestroyedObjectIsDropped) {
  Holder& h = MakeHolder();
  int calls = 0;
  // The count lives in the test and not in the Holder, so it can still be read once the Holder is
  // gone.
  int* counter = &calls;
  tween::To(
      h, &Holder::Get,
      [counter](Holder& x, float v) {
        ++*counter;
        x.value = v;
      },
      1.0f, 1.0f);
  tween::Move(h.transform(), Vec3(1, 2, 3), 1.0f);
  tween::ShakeRotation(h.transform(), 1.0f);
  Frames(5);
  EXPECT_EQ(calls, 5);
  // Takes the transform away too, so the Move and ShakeRotation tweens must be dropped along with
  // the one on the component.
  engine.DestroyImmediate(h.gameObject());
  Frames(100);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, ATweenWhoseSetTargetDiesIsDropped) {
  Holder& h = MakeHolder();
  GameObject& owner = Create("Owner");
  int completed = 0;
  FloatTo(h, 10.0f, 1.0f).SetTarget(owner).OnComplete([&] { ++completed; });
  Frames(10);
  const float at = h.value;
  // The Holder that the setter writes to stays alive; losing the object given to SetTarget is
  // enough to end the tween.
  engine.DestroyImmediate(owner);
  Frames(100);
  EXPECT_EQ(h.value, at);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, ADelayedCallWhoseOwnerDiesNeverFires) {
  GameObject& owner = Create("Owner");
  int fired = 0;
  tween::DelayedCall(owner, 0.5f, [&] { ++fired; });
  // The owner goes at 0.25 s, half way to the call at 0.5 s, and the frames that follow run past
  // both times.
  engine.Destroy(owner, 0.25f);
  Frames(60);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, ADestroyedTargetInsideASequenceIsSkipped) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  int completed = 0;
  tween::NewSequence()
      .Append(FloatTo(a, 1.0f, 0.5f))
      .Append(FloatTo(b, 1.0f, 0.5f))
      .OnComplete([&] { ++completed; });
  Frames(10);
  engine.DestroyImmediate(a.gameObject());
  // Together with the first ten frames this passes the sequence's 1 s. The dead child is skipped
  // but the sequence goes on, so b still plays and the completion fires.
  Frames(60);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillingFromCallbacks) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  Tween tb = FloatTo(b, 10.0f, 1.0f);
  // Declared before the tween is made because the callback captures this handle by reference and
  // uses it once frames run.
  Tween ta;
  ta = FloatTo(a, 10.0f, 1.0f).OnUpdate([&] {
    if (frame() == 5) {
      ta.Kill();       // itself
      tb.Kill(true);   // and another, completing it
      tween::Kill(a);  // and again, by target: nothing left
    }
  });
  Frames(10);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_EQ(b.value, 10.0f);
  // The setter runs before OnUpdate, so the value is set on frame 5 as well, and not again after
  // the kill.
  EXPECT_EQ(a.sets, 5);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TweenTest, DestroyingTheTargetFromItsOwnCallback) {
  Holder& h = MakeHolder();
  GameObject& object = h.gameObject();
  int updates = 0;
  FloatTo(h, 10.0f, 1.0f).OnUpdate([&] {
    // The tween is in the middle of its own update when its target goes. It must stop there, so
    // the remaining frames add no fourth call.
    if (++updates == 3) engine.DestroyImmediate(object);
  });
  Frames(20);
  EXPECT_EQ(updates, 3);
}

TEST_F(TweenTest, SlotsAreReused) {
  Holder& h = MakeHolder();
  for (int round = 0; round < 5; ++round) {
    std::vector<Tween> handles;
    for (int i = 0; i < 100; ++i) handles.push_back(FloatTo(h, 1.0f, 0.1f));
    // A tween of 0.1 s lasts about 6 frames, so every slot of the round is free again before the
    // next round begins.
    Frames(10);
    for (const Tween& t : handles) EXPECT_FALSE(t.IsActive());
  }
  EXPECT_EQ(tweens.LiveCount(), 0u);
  Tween stale = FloatTo(h, 1.0f, 0.1f);
  Frames(10);
  Tween fresh = FloatTo(h, 2.0f, 1.0f);  // very likely the same slot
  // A handle must refer to one tween and not merely to a slot; otherwise this would complete the
  // newer tween that took the place of the old one.
  stale.Kill(true);                      // must not touch the new tween
  EXPECT_TRUE(fresh.IsActive());
}

// Setters run inside the engine's loop over a run of tweens; what they do must not trip it up.

TEST_F(TweenTest, ASetterThatCreatesManyTweensKeepsItsCaptures) {
  Holder& h = MakeHolder();
  Holder& other = MakeHolder("Other");
  int calls = 0;
  int* counter = &calls;
  Holder* target = &other;
  for (int i = 0; i < 3; ++i) {
    tween::To(
        h, &Holder::Get,
        [counter, target](Holder& self, float v) {
          // Three setters run each frame, so a count of 0 is the first call of frame one and 3 the
          // first call of frame two.
          if (*counter == 0 || *counter == 3) {
            // On the first frame (the general path) and the second (the fast path), enough new
            // tweens to move every array the loop is walking.
            for (int k = 0; k < 5000; ++k) {
              tween::To(*target, &Holder::Get, &Holder::Set, 1.0f, 0.5f);
            }
          }
          // Reads a capture after the arrays have grown. If the closure had been run in place
          // inside moved storage, the pointer and the write below would come from freed memory.
          ++*counter;
          self.value = v;
        },
        1.0f, 1.0f);
  }
  Frames(2);
  EXPECT_EQ(calls, 6);
  // The three original tweens plus two batches of 5000.
  EXPECT_EQ(tweens.LiveCount(), 10003u);
  Frames(60);
  EXPECT_EQ(other.value, 1.0f);
  EXPECT_EQ(h.value, 1.0f);
}

TEST_F(TweenTest, ASetterThatKillsOrDestroysLaterTweensOfItsRun) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  Holder& c = MakeHolder("C");
  Tween tc;
  // One closure type is used for all three tweens, so they can be handled in the same run, in the
  // order a, b, c.
  auto setter = [&tc](Holder& self, float v) {
    self.value = v;
    ++self.sets;
    if (self.gameObject().name() == "A" && self.sets == 3) {
      tc.Kill();
      Engine::Current().DestroyImmediate(*self.gameObject().scene()->FindRoot("B"));
    }
  };
  (void)b;
  tween::To(a, &Holder::Get, setter, 1.0f, 1.0f);
  tween::To(b, &Holder::Get, setter, 1.0f, 1.0f);
  tc = tween::To(c, &Holder::Get, setter, 1.0f, 1.0f);
  Frames(2);
  EXPECT_EQ(c.sets, 2);
  Frames(1);  // a's third call kills c's tween and destroys b: neither is set again
  EXPECT_EQ(c.sets, 2);
  Frames(10);
  EXPECT_EQ(c.sets, 2);
  // Two frames, then the one that did the killing, then ten more: a's own tween is unaffected. The
  // counter in b can't be read, as b was destroyed with its object.
  EXPECT_EQ(a.sets, 13);
  EXPECT_EQ(tweens.LiveCount(), 1u);
}

TEST_F(TweenTest, InterleavedSetterTypes) {
  std::vector<Holder*> holders;
  for (int i = 0; i < 9; ++i) holders.push_back(&MakeHolder());
  // Neighbouring tweens never share a setter type, so grouping by type must still pair each setter
  // with its own target and end value.
  for (int i = 0; i < 9; ++i) {
    Holder& h = *holders[i];
    switch (i % 3) {
      case 0:
        FloatTo(h, 1.0f, 1.0f).SetEase(Ease::Linear);
        break;
      case 1:
        tween::To(
            h, [](Holder& x) { return x.value; }, [](Holder& x, float v) { x.value = v; }, 2.0f,
            1.0f)
            .SetEase(Ease::Linear);
        break;
      default:
        tween::To(
            h, &Holder::Get, [](Holder& x, float v) { x.value = v; }, 3.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(2, LoopType::Yoyo);
        break;
    }
  }
  Frames(30);
  // Half way through, the three kinds stand at 0.5, 1.0 and 1.5.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(holders[i]->value, 0.5f * (i % 3 + 1), 1e-4f) << i;
  Frames(60);
  for (int i = 0; i < 9; ++i) {
    // At 1.5 s the single-loop kinds rest at their ends, 1 and 2, while the yoyo kind is half way
    // back from 3.
    EXPECT_NEAR(holders[i]->value, i % 3 == 2 ? 1.5f : 1.0f * (i % 3 + 1), 1e-4f) << i;
  }
}

}  // namespace
}  // namespace sb

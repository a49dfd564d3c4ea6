// Sequences: placement (append, join, insert, intervals, callbacks), loops, nesting, control.

#include <string>
#include <vector>

#include "tween_fixture.h"

namespace sb {
namespace {

using testing::Holder;
using testing::TweenTest;

// Adds a helper for tweens with a linear ease, so that expected values follow directly from
// elapsed time. Frames step by 1/60 s: after 30 frames, a 1 s tween from 0 to 1 stands at 0.5.
class SequenceTest : public TweenTest {
 protected:
  Tween Linear(Holder& h, float end, float seconds) {
    return FloatTo(h, end, seconds).SetEase(Ease::Linear);
  }
};

TEST_F(SequenceTest, AppendPlaysOneAfterTheOther) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  int completedOnFrame = -1;
  Sequence s = tween::NewSequence()
                   .Append(Linear(a, 1.0f, 1.0f))
                   .Append(Linear(b, 1.0f, 1.0f))
                   .OnComplete([&] { completedOnFrame = frame(); });
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  Frames(30);
  EXPECT_NEAR(a.value, 0.5f, 1e-4f);
  // A child that has not been reached must not have its setter called at all, not even with its
  // start value.
  EXPECT_EQ(b.sets, 0);
  Frames(30);
  EXPECT_EQ(a.value, 1.0f);
  Frames(30);
  EXPECT_NEAR(b.value, 0.5f, 1e-4f);
  Frames(30);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_EQ(completedOnFrame, 120);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(SequenceTest, JoinStartsWithThePreviousAppend) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  Holder& c = MakeHolder("C");
  Sequence s = tween::NewSequence()
                   .Append(Linear(a, 1.0f, 1.0f))
                   .Append(Linear(b, 1.0f, 1.0f))
                   .Join(Linear(c, 1.0f, 0.5f));
  // Join places c at 1 s, where b starts, and c ends at 1.5 s, so the total length stays that of
  // the two appended tweens.
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  // Stops one frame short of 1 s, the moment at which b and c begin.
  Frames(59);
  EXPECT_EQ(c.sets, 0);
  Frames(16);
  // Frame 75 is 1.25 s, which is 0.25 s into both: a quarter of b's 1 s but half of c's 0.5 s.
  EXPECT_NEAR(b.value, 0.25f, 1e-4f);
  EXPECT_NEAR(c.value, 0.5f, 1e-4f);
  Frames(15);
  EXPECT_EQ(c.value, 1.0f);
}

TEST_F(SequenceTest, InsertPlacesAtATime) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  Sequence s =
      tween::NewSequence().Append(Linear(a, 1.0f, 1.0f)).Insert(0.5f, Linear(b, 1.0f, 2.0f));
  // The inserted tween runs from 0.5 s to 2.5 s and so stretches the sequence beyond the appended
  // one.
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  Frames(30);
  EXPECT_EQ(b.sets, 1);  // reached on this frame, at its start
  Frames(60);
  EXPECT_NEAR(b.value, 0.5f, 1e-4f);
  Frames(60);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, IntervalsAndCallbacks) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  std::vector<std::pair<std::string, int>> events;
  // Builds a callback that records its label with the current frame. The label is captured by
  // value because the parameter is gone by the time the callback runs.
  auto note = [&](const char* what) { return [&, what] { events.emplace_back(what, frame()); }; };
  tween::NewSequence()
      .AppendCallback(note("begin"))
      .Append(Linear(a, 1.0f, 0.5f))
      .AppendCallback(note("a done"))
      .AppendInterval(0.5f)
      .Append(Linear(b, 1.0f, 0.5f))
      .InsertCallback(0.25f, note("quarter"))
      .OnStart(note("start"))
      .OnComplete(note("complete"));
  Frames(30);
  EXPECT_EQ(a.value, 1.0f);
  Frames(30);
  EXPECT_EQ(b.sets, 1);  // at 1 s, the interval over
  EXPECT_NEAR(b.value, 0.0f, 1e-5f);
  Frames(30);
  EXPECT_EQ(b.value, 1.0f);
  // Callbacks fire by time and not by the order they were added: "quarter" was added last but
  // comes before "a done". On the first frame, OnStart precedes the callback placed at 0.
  const std::vector<std::pair<std::string, int>> expected = {
      {"start", 1}, {"begin", 1}, {"quarter", 15}, {"a done", 30}, {"complete", 90}};
  EXPECT_EQ(events, expected);
}

TEST_F(SequenceTest, ATweenReadsItsStartWhenTheSequenceReachesIt) {
  Holder& a = MakeHolder();
  // Both tweens drive the same value. The second must start from the 4 the first one leaves; had
  // it read its start when created, it would run from 0 to 0 and the check at 1.5 s would fail.
  tween::NewSequence().Append(Linear(a, 4.0f, 1.0f)).Append(Linear(a, 0.0f, 1.0f));
  Frames(90);
  EXPECT_NEAR(a.value, 2.0f, 1e-4f);
  Frames(30);
  EXPECT_EQ(a.value, 0.0f);
}

TEST_F(SequenceTest, ChildDelaysTakeTimeOnTheTimeline) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  Sequence s = tween::NewSequence()
                   .Append(Linear(a, 1.0f, 0.5f))
                   .Append(Linear(b, 1.0f, 0.5f).SetDelay(0.5f).SetLoops(2));
  // The child fills its delay plus both loops, 0.5 + 2 x 0.5 = 1.5 s, after the first 0.5 s.
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  Frames(60);
  EXPECT_EQ(b.sets, 1);
  Frames(15);
  EXPECT_NEAR(b.value, 0.5f, 1e-4f);
  // Frame 105 is 1.75 s: b began at 1 s, finished a loop at 1.5 s and is half way through the
  // next.
  Frames(30);
  EXPECT_NEAR(b.value, 0.5f, 1e-4f);  // its second loop
}

TEST_F(SequenceTest, RestartLoopsRewindTheTimeline) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  int completes = 0;
  int aCompletes = 0;
  tween::NewSequence()
      .Append(Linear(a, 1.0f, 1.0f).OnComplete([&] { ++aCompletes; }))
      .Append(Linear(b, 1.0f, 1.0f))
      .SetLoops(2)
      .OnComplete([&] { ++completes; });
  Frames(120);
  // At the exact end of the first loop the end values are still shown; the rewind appears with the
  // following frames.
  EXPECT_EQ(b.value, 1.0f);
  Frames(30);  // half way into the first tween of loop 2: the second is back at its start
  EXPECT_NEAR(a.value, 0.5f, 1e-4f);
  EXPECT_EQ(b.value, 0.0f);
  Frames(90);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_EQ(completes, 1);
  // A child's completion fires in each loop, the sequence's own only after the last.
  EXPECT_EQ(aCompletes, 2);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  int calls = 0;
  tween::NewSequence()
      .Append(Linear(a, 1.0f, 1.0f))
      .AppendCallback([&] { ++calls; })
      .Append(Linear(b, 1.0f, 1.0f))
      .AppendCallback([&] { ++calls; })  // the turning point: once per turn
      .SetLoops(3, LoopType::Yoyo);
  Frames(120);
  // The middle callback and the one at the far end have each fired once.
  EXPECT_EQ(calls, 2);
  Frames(30);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_NEAR(b.value, 0.5f, 1e-4f);
  Frames(60);
  // Frame 210 is 1.5 s into the backward loop, so the timeline stands at 0.5 s: a is half way and
  // b is back at its start.
  EXPECT_NEAR(a.value, 0.5f, 1e-4f);
  EXPECT_EQ(b.value, 0.0f);
  EXPECT_EQ(calls, 3);  // the middle one, on the way back
  Frames(30);
  EXPECT_EQ(a.value, 0.0f);
  Frames(120);  // forward again
  EXPECT_EQ(b.value, 1.0f);
  // The third loop passes the middle and the end once more, adding two to the three so far.
  EXPECT_EQ(calls, 5);
}

TEST_F(SequenceTest, IncrementalLoopsGoOn) {
  Holder& a = MakeHolder();
  tween::NewSequence()
      .Append(Linear(a, 2.0f, 0.5f))
      .Append(Linear(a, 1.0f, 0.5f))
      .SetLoops(3, LoopType::Incremental);
  Frames(60);
  // One loop goes 0 -> 2 -> 1, a net change of 1, and each following loop is shifted by that
  // amount.
  EXPECT_EQ(a.value, 1.0f);
  Frames(30);
  EXPECT_NEAR(a.value, 3.0f, 1e-4f);  // 1 -> 3 -> 2
  Frames(60);
  EXPECT_NEAR(a.value, 4.0f, 1e-4f);  // 2 -> 4 -> 3
  Frames(30);
  EXPECT_NEAR(a.value, 3.0f, 1e-4f);
}

TEST_F(SequenceTest, DelayAndClockBelongToTheSequence) {
  // Game time nearly stands still, so a child that ran on its own clock would hardly move.
  // Progress here can come only from the sequence's unscaled clock.
  engine.time().SetTimeScale(0.0001f);
  Holder& a = MakeHolder();
  int started = 0;
  tween::NewSequence()
      .Append(Linear(a, 1.0f, 1.0f))  // its own clock would be game time
      .SetDelay(0.5f)
      .SetIgnoreTimeScale()
      .OnStart([&] { ++started; });
  Frames(29);
  EXPECT_EQ(started, 0);
  Frames(31);
  EXPECT_EQ(started, 1);
  // Frame 60 is 1 s, less the 0.5 s delay, which leaves the child half way.
  EXPECT_NEAR(a.value, 0.5f, 1e-4f);
}

TEST_F(SequenceTest, NestedSequences) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  Sequence inner = tween::NewSequence().Append(Linear(a, 1.0f, 0.5f)).Append(Linear(b, 1.0f, 0.5f));
  Sequence outer =
      tween::NewSequence().AppendInterval(0.5f).Append(inner).SetLoops(2, LoopType::Yoyo);
  // The inner sequence occupies 0.5 s to 1.5 s of the outer one, and looping is not part of this
  // figure.
  EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
  Frames(45);
  EXPECT_NEAR(a.value, 0.5f, 1e-4f);
  Frames(45);
  EXPECT_EQ(b.value, 1.0f);
  Frames(15);  // on the way back
  // Frame 105 is 0.25 s into the backward loop, so the outer timeline is at 1.25 s, half way
  // through b.
  EXPECT_NEAR(b.value, 0.5f, 1e-4f);
  Frames(75);
  EXPECT_EQ(a.value, 0.0f);
  EXPECT_FALSE(outer.IsActive());
}

TEST_F(SequenceTest, KillAndCompleteASequence) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  GameObject& owner = Create("Owner");
  int calls = 0;
  int completes = 0;
  Tween inside = Linear(b, 1.0f, 1.0f);
  tween::NewSequence()
      .Append(Linear(a, 1.0f, 1.0f))
      .AppendCallback([&] { ++calls; })
      .Append(inside)
      .SetTarget(owner)
      .OnComplete([&] { ++completes; });
  Frames(30);
  // The owner was set on the sequence alone, so this ends one tween by count and takes the
  // children to their ends with it.
  EXPECT_EQ(tween::Kill(owner, true), 1);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_EQ(calls, 0);  // only the sequence's own completion fires
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(inside.IsActive());

  Sequence t = tween::NewSequence().Append(Linear(a, 0.0f, 1.0f));
  Frames(30);
  t.Kill();
  Frames(60);
  EXPECT_NEAR(a.value, 0.5f, 1e-4f);
}

TEST_F(SequenceTest, KillByTargetReachesTweensInsideASequence) {
  Holder& a = MakeHolder("A");
  Holder& b = MakeHolder("B");
  int completes = 0;
  tween::NewSequence().Append(Linear(a, 1.0f, 1.0f)).Join(Linear(b, 1.0f, 1.0f)).OnComplete([&] {
    ++completes;
  });
  Frames(30);
  // Only the child on a is killed. The sequence keeps its length, finishes b and still completes.
  EXPECT_EQ(tween::Kill(a), 1);
  const float at = a.value;
  Frames(60);
  EXPECT_EQ(a.value, at);
  EXPECT_EQ(b.value, 1.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, BuildingRules) {
  Holder& a = MakeHolder();
  Tween running = Linear(a, 1.0f, 1.0f);
  // One frame is enough to start the tween, after which a sequence refuses it and s stays empty.
  Frames(1);
  Sequence s = tween::NewSequence().Append(running);
  EXPECT_TRUE(log.AnyContaining("has started"));
  Tween t = Linear(a, 1.0f, 1.0f);
  Sequence other = tween::NewSequence();
  s.Append(t);
  other.Append(t);
  EXPECT_TRUE(log.AnyContaining("already in a sequence"));
  s.Append(s);
  EXPECT_TRUE(log.AnyContaining("can't hold itself"));
  // Once a tween is in a sequence its length is fixed on the timeline, so later loop settings are
  // ignored.
  t.SetLoops(3);
  EXPECT_TRUE(log.AnyContaining("SetLoops ignored"));
  // Starts s, which closes it to further filling.
  Frames(1);
  s.AppendInterval(1.0f);
  EXPECT_TRUE(log.AnyContaining("only be filled before it starts"));
  // Only t counts: the refused tween, the ignored loops and the late interval add nothing.
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
}

TEST_F(SequenceTest, AnEmptySequenceCompletesAtOnce) {
  int completes = 0;
  int calls = 0;
  tween::NewSequence().AppendCallback([&] { ++calls; }).OnComplete([&] { ++completes; });
  // With a length of zero, the callback at time 0 and the completion both fall on the first frame.
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, SequenceEase) {
  Holder& a = MakeHolder();
  tween::NewSequence().Append(Linear(a, 1.0f, 1.0f)).SetEase(Ease::InQuad);
  Frames(30);
  // The ease bends the sequence's own timeline: at 0.5 s it stands at 0.5^2 = 0.25 s, and the
  // linear child shows just that.
  EXPECT_NEAR(a.value, 0.25f, 1e-4f);
}

}  // namespace
}  // namespace sb

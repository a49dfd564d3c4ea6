// Which clock a tween follows: game time (scaled) by default, real time when asked; delayed
// calls default to real time.

#include "tween_fixture.h"

namespace sb {
namespace {

using testing::Holder;
using testing::TweenTest;

TEST_F(TweenTest, RealTimeDelayedCallFiresAfterTwoRealSecondsAtTinyTimeScale) {
  engine.time().SetTimeScale(0.0001f);
  GameObject& owner = Create("Owner");
  Holder& h = MakeHolder();
  int fired = 0;
  int firedOnFrame = -1;
  tween::DelayedCall(owner, 2.0f, [&] {
    ++fired;
    firedOnFrame = frame();
  });
  FloatTo(h, 1.0f, 1.0f);
  Frames(119);
  EXPECT_EQ(fired, 0);
  Frames(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedOnFrame, 120);
  // 0.0002 game seconds have passed: the game-time tween has barely moved.
  EXPECT_GT(h.value, 0.0f);
  EXPECT_LT(h.value, 0.001f);
  Frames(240);
  EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, GameTimeDelayedCallFollowsTheTimeScale) {
  engine.time().SetTimeScale(0.5f);
  GameObject& owner = Create("Owner");
  int firedOnFrame = -1;
  tween::DelayedCall(
      owner, 1.0f, [&] { firedOnFrame = frame(); }, false);
  Frames(200);
  EXPECT_EQ(firedOnFrame, 120);
}

TEST_F(TweenTest, TimeScaleIndependentTweenRunsAtFullSpeed) {
  engine.time().SetTimeScale(0.0001f);
  Holder& h = MakeHolder();
  Holder& slow = MakeHolder("Slow");
  int completedOnFrame = -1;
  FloatTo(h, 10.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale().OnComplete([&] {
    completedOnFrame = frame();
  });
  FloatTo(slow, 10.0f, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(h.value, 5.0f, 1e-4f);
  Frames(30);
  EXPECT_EQ(h.value, 10.0f);
  EXPECT_EQ(completedOnFrame, 60);
  EXPECT_LT(slow.value, 0.001f);
}

TEST_F(TweenTest, RealTimeIsNotCappedByMaximumDeltaTime) {
  Holder& game = MakeHolder("Game");
  Holder& real = MakeHolder("Real");
  FloatTo(game, 1.0f, 1.0f).SetEase(Ease::Linear);
  FloatTo(real, 1.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
  engine.Step(0.5);  // a hitch: game time advances by at most 1/3 s
  EXPECT_NEAR(game.value, 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(real.value, 0.5f, 1e-5f);
}

TEST_F(TweenTest, ZeroTimeScaleHoldsGameTimeTweens) {
  engine.time().SetTimeScale(0.0f);
  Holder& h = MakeHolder();
  int started = 0;
  FloatTo(h, 1.0f, 1.0f).OnStart([&] { ++started; });
  Frames(100);
  EXPECT_EQ(started, 1);  // it starts, and stays at its start value
  EXPECT_EQ(h.value, 0.0f);
  engine.time().SetTimeScale(1.0f);
  Frames(60);
  EXPECT_EQ(h.value, 1.0f);
}

TEST_F(TweenTest, FrameRatesWhoseDeltaRoundsDownStillEndOnTime) {
  // 1/50 as a float is a little below 0.02: fifty of them sum to just under 1.
  Holder& h = MakeHolder();
  int completedOnFrame = -1;
  FloatTo(h, 1.0f, 1.0f).OnComplete([&] { completedOnFrame = frame(); });
  GameObject& owner = Create("Owner");
  int calledOnFrame = -1;
  tween::DelayedCall(owner, 1.0f, [&] { calledOnFrame = frame(); });
  Frames(80, 1.0 / 50.0);
  EXPECT_EQ(completedOnFrame, 50);
  EXPECT_EQ(calledOnFrame, 50);
}

}  // namespace
}  // namespace sb

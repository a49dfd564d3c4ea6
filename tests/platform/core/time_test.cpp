#include "platform/core/engine.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

class FixedCounter : public ComponentOf<FixedCounter> {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

using TimeTest = testing::EngineTest;

TEST_F(TimeTest, DeltaTimeIsRealDeltaCappedThenScaled) {
  engine.time().SetTimeScale(0.5f);
  engine.Step(0.1);
  EXPECT_FLOAT_EQ(engine.time().deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), 0.1f);
  engine.Step(2.0);  // a long hitch is capped at maximumDeltaTime (1/3 s)
  EXPECT_FLOAT_EQ(engine.time().deltaTime(), 0.5f / 3.0f);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), 2.0f);
  EXPECT_NEAR(engine.time().time(), 0.05 + 0.5 / 3.0, 1e-6);
  EXPECT_NEAR(engine.time().unscaledTime(), 2.1, 1e-6);
  EXPECT_EQ(engine.time().frameCount(), 2);
}

TEST_F(TimeTest, TimeScaleNeverNegative) {
  engine.time().SetTimeScale(-3.0f);
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  engine.Step(0.1);
  EXPECT_EQ(engine.time().deltaTime(), 0.0f);
}

TEST_F(TimeTest, FixedStepRunsInGameSeconds) {
  auto& counter = Create("C").AddComponent<FixedCounter>();
  Frames(60);
  EXPECT_EQ(counter.steps, 50);  // one real second at 0.02

  // At time scale 0.1 a step of 0.02 game seconds comes once per 0.2 real seconds...
  engine.time().SetTimeScale(0.1f);
  counter.steps = 0;
  Frames(12);
  EXPECT_EQ(counter.steps, 1);
  Frames(48);
  EXPECT_EQ(counter.steps, 5);

  // ...and scaled alike to 0.002 it runs ten times per 0.2 s.
  engine.time().SetFixedDeltaTime(0.002f);
  counter.steps = 0;
  Frames(12);
  EXPECT_EQ(counter.steps, 10);
}

TEST_F(TimeTest, RunForAdvancesWholeFramesOfRealTime) {
  engine.time().SetTimeScale(0.0001f);
  engine.RunFor(2.0, testing::kFrame);
  EXPECT_EQ(engine.time().frameCount(), 120);
  EXPECT_NEAR(engine.time().time(), 0.0002, 1e-7);
}

}  // namespace
}  // namespace sb

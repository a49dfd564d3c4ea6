// Transform shortcuts: move, rotate (each mode), scale, rotation shake.

#include <cmath>
#include <vector>

#include "platform/core/random.h"
#include "tween_fixture.h"

namespace sb {
namespace {

using testing::TweenTest;

// Heading about world y in degrees, from +z towards +x, read from the forward vector: a forward of
// (1, 0, 0) gives 90. It jumps between 180 and -180, so compare it through DeltaAngle.
float Yaw(const Transform& t) {
  const Vec3 f = t.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}
float DeltaAngle(float from, float to) {
  // fmod keeps the sign of the difference, so both corrections below are needed: 350 to 10 gives
  // -340, which becomes 20, and 10 to 350 gives 340, which becomes -20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
// The angle between two rotations, in degrees.
float AngleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negation are the same rotation, so the sign of the dot product is
  // dropped.
  const float w = std::abs(glm::dot(a, b));
  // Rounding can push w a little above 1, where acos would return NaN.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, w)));
}
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(TweenTest, MoveAndLocalMove) {
  GameObject& parent = Create("Parent");
  parent.transform().SetPosition(Vec3(10, 0, 0));
  Transform& child = Create("Child", &parent).transform();
  // The end point is a world position. The child starts at its parent's (10, 0, 0), so half way x
  // is (10 + 1) / 2 = 5.5, and at the end its local x is 1 - 10 = -9.
  tween::Move(child, Vec3(1, 2, 3), 1.0f).SetEase(Ease::Linear);
  Frames(30);
  ExpectNear(child.position(), Vec3(5.5f, 1, 1.5f));
  Frames(30);
  ExpectNear(child.position(), Vec3(1, 2, 3));
  ExpectNear(child.localPosition(), Vec3(-9, 2, 3));
  // LocalMove works in the parent's space: local x 1 plus the parent's 10 is world x 11.
  tween::LocalMove(child, Vec3(1, 0, 0), 0.5f);
  Frames(30);
  ExpectNear(child.position(), Vec3(11, 0, 0));
}

TEST_F(TweenTest, MoveWithSnapping) {
  Transform& t = Create("A").transform();
  // The last argument turns snapping on. Each axis is rounded to the nearest whole number, not
  // down, which is why z at 0.67 reads 1.
  tween::Move(t, Vec3(10, -10, 5), 1.0f, true).SetEase(Ease::Linear);
  Frames(8);
  EXPECT_EQ(t.position(), Vec3(1, -1, 1));  // 1.33, -1.33, 0.67
}

TEST_F(TweenTest, ScaleUniformAndByVector) {
  Transform& t = Create("A").transform();
  tween::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  ExpectNear(t.localScale(), Vec3(2.0f));
  Frames(30);
  // This one starts from the uniform 3 that the first tween left.
  tween::Scale(t, Vec3(1, 2, 3), 0.5f);
  Frames(30);
  ExpectNear(t.localScale(), Vec3(1, 2, 3));
}

TEST_F(TweenTest, RotateFastTakesTheShortWay) {
  Transform& t = Create("A").transform();
  t.SetEulerAngles(Vec3(0, 350, 0));
  // The short way from 350 to 10 is 20 degrees through 0, so half way the yaw is 0.
  tween::Rotate(t, Vec3(0, 10, 0), 1.0f, RotateMode::Fast).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(DeltaAngle(Yaw(t), 0.0f), 0.0f, 1e-3f);
  Frames(30);
  EXPECT_NEAR(DeltaAngle(Yaw(t), 10.0f), 0.0f, 1e-3f);
}

TEST_F(TweenTest, RotateFastBeyond360GoesThroughTheWholeDifference) {
  Transform& t = Create("A").transform();
  t.SetEulerAngles(Vec3(0, 350, 0));
  // The angles are interpolated as plain numbers: 10 - 350 = -340, and half of that from 350 is
  // 180.
  tween::Rotate(t, Vec3(0, 10, 0), 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  Frames(30);  // 350 -> 10 the long way: half way is 180
  EXPECT_NEAR(DeltaAngle(Yaw(t), 180.0f), 0.0f, 1e-3f);
  Frames(30);
  EXPECT_NEAR(DeltaAngle(Yaw(t), 10.0f), 0.0f, 1e-3f);
}

TEST_F(TweenTest, FastBeyond360TurnsTwiceTo720WhileFastStaysPut) {
  Transform& twice = Create("Twice").transform();
  Transform& still = Create("Still").transform();
  tween::Rotate(twice, Vec3(0, 720, 0), 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  tween::Rotate(still, Vec3(0, 720, 0), 1.0f, RotateMode::Fast).SetEase(Ease::Linear);
  // The end pose after two turns equals the start, so the turn is summed from the signed step of
  // each frame. At 720 degrees in 60 frames a step is 12, far below the 180 where DeltaAngle would
  // take it for a turn the other way.
  float turned = 0.0f;
  float last = Yaw(twice);
  float stillMost = 0.0f;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    turned += DeltaAngle(last, Yaw(twice));
    last = Yaw(twice);
    // Keeps the largest deviation of the run, so a turn that came back to 0 would still show.
    stillMost = std::max(stillMost, std::abs(DeltaAngle(0.0f, Yaw(still))));
  }
  EXPECT_NEAR(turned, 720.0f, 1e-2f);
  EXPECT_LT(stillMost, 1e-3f);
}

TEST_F(TweenTest, AxisAddModesRotateAboutWorldOrLocalAxes) {
  Transform& world = Create("World").transform();
  Transform& local = Create("Local").transform();
  // A roll about z leaves forward at +z, so both objects start out facing the same way and only
  // the axis of the added turn sets them apart.
  const Quat start = QuatFromEuler(Vec3(0, 0, 90));  // rolled: local up is world -x
  world.SetRotation(start);
  local.SetRotation(start);
  tween::Rotate(world, Vec3(0, 90, 0), 1.0f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
  tween::Rotate(local, Vec3(0, 90, 0), 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  Frames(30);
  ExpectNear(world.forward(), Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f)));
  Frames(30);
  ExpectNear(world.forward(), Vec3(1, 0, 0));  // yawed about world up
  ExpectNear(local.forward(), Vec3(0, 1, 0));  // yawed about its own (rolled) up
  // A turn multiplied on the left acts about world axes, on the right about the object's own.
  // Comparing whole rotations also shows a wrong roll, which forward vectors hide.
  EXPECT_LT(AngleBetween(world.rotation(), QuatFromEuler(Vec3(0, 90, 0)) * start), 1e-2f);
  EXPECT_LT(AngleBetween(local.rotation(), start * QuatFromEuler(Vec3(0, 90, 0))), 1e-2f);
}

TEST_F(TweenTest, AxisAddCanTurnAFullCircle) {
  Transform& t = Create("A").transform();
  // A full circle ends in the pose it began with, so only the half-way check, facing -z, shows
  // that the object turned at all.
  tween::Rotate(t, Vec3(0, 360, 0), 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  Frames(30);
  ExpectNear(t.forward(), Vec3(0, 0, -1));
  Frames(30);
  ExpectNear(t.forward(), Vec3(0, 0, 1));
}

TEST_F(TweenTest, LocalRotateUnderARotatedParent) {
  GameObject& parent = Create("Parent");
  parent.transform().SetEulerAngles(Vec3(0, 90, 0));
  Transform& child = Create("Child", &parent).transform();
  // The angles are relative to the parent, so the world heading ends at 90 + 45 = 135.
  tween::LocalRotate(child, Vec3(0, 45, 0), 1.0f);
  Frames(60);
  EXPECT_NEAR(child.localEulerAngles().y, 45.0f, 1e-3f);
  EXPECT_NEAR(DeltaAngle(Yaw(child), 135.0f), 0.0f, 1e-3f);
}

TEST_F(TweenTest, RotateRelativeAddsToTheCurrentAngles) {
  Transform& t = Create("A").transform();
  t.SetEulerAngles(Vec3(0, 30, 0));
  // SetRelative makes the angles a change: 30 + 90 = 120. Without it the turn would end at 90.
  tween::Rotate(t, Vec3(0, 90, 0), 0.5f).SetRelative();
  Frames(30);
  EXPECT_NEAR(DeltaAngle(Yaw(t), 120.0f), 0.0f, 1e-3f);
}

TEST_F(TweenTest, KillTransformStopsItsShortcuts) {
  Transform& t = Create("A").transform();
  tween::Move(t, Vec3(10, 0, 0), 1.0f);
  tween::Rotate(t, Vec3(0, 90, 0), 1.0f);
  tween::ShakeRotation(t, 1.0f);
  // Kill finds the tweens by their transform and returns how many it ended. No frame has run yet,
  // so tweens that are still waiting to start count too.
  EXPECT_EQ(tween::Kill(t), 3);
}

// Sets both the seed and the start pose, so that runs on the same transform can be compared. The
// shake lasts exactly the 60 frames recorded, so one run is over before the next begins.
std::vector<Quat> RecordShake(Engine& engine, Transform& t, uint64_t seed) {
  Random::Global().Seed(seed);
  t.SetLocalEulerAngles(Vec3(10, 20, 30));
  tween::ShakeRotation(t, 1.0f, 30.0f);
  std::vector<Quat> frames;
  for (int i = 0; i < 60; ++i) {
    engine.Step(1.0 / 60);
    frames.push_back(t.localRotation());
  }
  return frames;
}

using ShakeTest = TweenTest;

TEST_F(ShakeTest, ReturnsToTheStartRotation) {
  Transform& t = Create("A").transform();
  t.SetLocalEulerAngles(Vec3(10, 20, 30));
  const Quat start = t.localRotation();
  float most = 0.0f;
  tween::ShakeRotation(t, 1.0f, 30.0f);
  // Stops one frame before the end, so that most measures the shake and the 60th frame can be
  // checked alone.
  for (int i = 0; i < 59; ++i) {
    Frames(1);
    most = std::max(most, AngleBetween(start, t.localRotation()));
  }
  EXPECT_GT(most, 10.0f);
  Frames(1);
  // Compared by component, because AngleBetween ignores a flipped sign and is coarse near zero.
  EXPECT_FLOAT_EQ(t.localRotation().x, start.x);
  EXPECT_FLOAT_EQ(t.localRotation().y, start.y);
  EXPECT_FLOAT_EQ(t.localRotation().z, start.z);
  EXPECT_FLOAT_EQ(t.localRotation().w, start.w);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(ShakeTest, RepeatsExactlyWithTheSameSeed) {
  Transform& t = Create("A").transform();
  const std::vector<Quat> first = RecordShake(engine, t, 1234);
  const std::vector<Quat> again = RecordShake(engine, t, 1234);
  const std::vector<Quat> other = RecordShake(engine, t, 4321);
  ASSERT_EQ(first.size(), again.size());
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], again[i]) << "frame " << i;
    if (!(first[i] == other[i])) ++differing;
  }
  // Not all 60 frames need to differ, since both shakes finish at the same start rotation.
  EXPECT_GT(differing, 30);
}

TEST_F(ShakeTest, FadesOut) {
  Transform& faded = Create("Faded").transform();
  Transform& steady = Create("Steady").transform();
  tween::ShakeRotation(faded, 2.0f, 40.0f, 10, 90.0f, true);
  tween::ShakeRotation(steady, 2.0f, 40.0f, 10, 90.0f, false);
  float fadedEarly = 0, fadedLate = 0, steadyLate = 0;
  for (int i = 1; i <= 120; ++i) {
    Frames(1);
    const float f = AngleBetween(Quat(1, 0, 0, 0), faded.localRotation());
    const float s = AngleBetween(Quat(1, 0, 0, 0), steady.localRotation());
    // Peaks are compared, not single frames, as a shake also passes through small angles. Frame
    // 120 is left out below because the shake is back at its start there.
    if (i <= 24) fadedEarly = std::max(fadedEarly, f);
    if (i > 96 && i < 120) {
      fadedLate = std::max(fadedLate, f);
      steadyLate = std::max(steadyLate, s);
    }
  }
  EXPECT_GT(fadedEarly, 2.5f * fadedLate);
  EXPECT_GT(steadyLate, 2.0f * fadedLate);
}

TEST_F(ShakeTest, VibratoShakesPerSecondAndZeroRandomnessGoesBackAndForth) {
  Transform& t = Create("A").transform();
  tween::ShakeRotation(t, 1.0f, Vec3(0, 0, 20), 10, 0.0f, true).SetEase(Ease::Linear);
  // Ten offsets, one each 0.1 s: alternating about z, shrinking from 20 degrees, then zero.
  float last = 0.0f;
  for (int k = 0; k < 9; ++k) {
    // Six frames are 0.1 s, so each pass samples the moment an offset is reached.
    Frames(6);
    const Quat q = t.localRotation();
    // For a turn about z alone, q.z and q.w are the sine and cosine of half the angle, so atan2
    // gives the roll with its sign.
    const float roll = glm::degrees(2.0f * std::atan2(q.z, q.w));
    // The size falls in ninths: 20 degrees at k = 0, 11.1 at k = 4 and 2.2 at k = 8.
    EXPECT_NEAR(std::abs(roll), 20.0f * static_cast<float>(9 - k) / 9.0f, 0.05f) << k;
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    if (k > 0) {
      // A negative product means the roll has changed sides since the last sample.
      EXPECT_LT(roll * last, 0.0f) << k;
    }
    last = roll;
  }
}

}  // namespace
}  // namespace sb

/*
 * Runs TransformTweener on plain objects and checks position, scale and rotation at chosen moments
 * of a pass. Each test builds a tweener on an inactive object, sets its remaining fields, then
 * activates it, which applies the start value and begins the motion. Time moves only through
 * Frames, so every expected value follows from frame count, delay, duration and ease.
 */
#include "ui/transform_tweener.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

using TransformType = TransformTweener::TweenType;
// Twenty steps make one second, so ten are half of a one-second pass.
constexpr double kTransformDt = 0.05;

class TransformTweenTest : public UiMotionTest {
 protected:
  TransformTweener& MakeTweener(TransformType type, Vec3 start, Vec3 end, float delay,
                                float duration, GameObject* parent = nullptr) {
    GameObject& o = Create("Mover", parent);
    // Must come before AddComponent: on an active object the tweener would wake with its default
    // fields. The caller activates the object once everything is set.
    o.SetActive(false);
    TransformTweener& t = o.AddComponent<TransformTweener>();
    t.tweenType = type;
    t.startVector = start;
    t.endVector = end;
    t.delay = delay;
    t.duration = duration;
    return t;
  }
};

void ExpectNearPosition(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(TransformTweenTest, MovesTheLocalPositionUnderItsParent) {
  GameObject& parent = Create("Parent");
  parent.transform().SetLocalPosition({10, 0, 0});
  TransformTweener& t =
      MakeTweener(TransformType::Position, {0, 0, 0}, {0, 4, 0}, 0.0f, 1.0f, &parent);
  t.ease = Ease::OutQuad;
  t.gameObject().SetActive(true);
  ExpectNearPosition(t.transform().position(), {10, 0, 0});
  Frames(10, kTransformDt);
  // Half way, OutQuad gives 1 - 0.5 * 0.5 = 0.75, and 0.75 of 4 is 3. The parent's offset of 10
  // shows only in the world position.
  ExpectNearPosition(t.transform().localPosition(), {0, 3, 0});
  Frames(10, kTransformDt);
  ExpectNearPosition(t.transform().localPosition(), {0, 4, 0});
  ExpectNearPosition(t.transform().position(), {10, 4, 0});
}

TEST_F(TransformTweenTest, ScalesAndRotatesTheShortWay) {
  TransformTweener& grow = MakeTweener(TransformType::Scale, {1, 1, 1}, {3, 3, 3}, 0.0f, 1.0f);
  TransformTweener& turn = MakeTweener(TransformType::Rotation, {0, 0, 0}, {0, 0, 350}, 0.0f, 1.0f);
  grow.gameObject().SetActive(true);
  turn.gameObject().SetActive(true);
  Frames(10, kTransformDt);
  ExpectNearPosition(grow.transform().localScale(), {2, 2, 2});
  // 350 degrees is the same heading as -10, so half way is -5, which reads back as 355.
  ExpectNearPosition(turn.transform().localEulerAngles(), {0, 0, 355},
                     1e-2f);  // -10 degrees, not +350
  Frames(10, kTransformDt);
  ExpectNearPosition(turn.transform().localEulerAngles(), {0, 0, 350}, 1e-2f);
}

TEST_F(TransformTweenTest, DefaultDurationJumpsToTheEndOnTheFirstUpdateAfterTheDelay) {
  TransformTweener& t = MakeTweener(TransformType::Position, {1, 1, 1}, {5, 5, 5}, 0.3f, 0.0f);
  // Takes the duration from a fresh component, so the test follows the real default; the assertion
  // below stops it if that is no longer zero.
  t.duration = TransformTweener().duration;
  ASSERT_EQ(t.duration, 0.0f);
  t.gameObject().SetActive(true);
  // Five steps are 0.25 s, still inside the delay of 0.3; the sixth reaches it. With no duration,
  // that same update sets the end value and leaves no live tween.
  Frames(5, kTransformDt);
  ExpectNearPosition(t.transform().localPosition(), {1, 1, 1});
  Frames(1, kTransformDt);
  ExpectNearPosition(t.transform().localPosition(), {5, 5, 5});
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(TransformTweenTest, LoopsAndNeverPlaysASound) {
  // A clip is made available so that silence cannot be put down to a missing sound. The fixture's
  // destructor clears the lookup again.
  SetWhooshLookup(WhooshOwner::MainMenu, [c = Ref<AudioClip>(MakeClip("whoosh"))] { return c; });
  TransformTweener& looping =
      MakeTweener(TransformType::Position, {0, 0, 0}, {10, 0, 0}, 0.0f, 1.0f);
  looping.isLoop = true;
  looping.isSound = true;
  TransformTweener& once = MakeTweener(TransformType::Position, {0, 0, 0}, {10, 0, 0}, 0.0f, 0.5f);
  once.isSound = true;
  looping.gameObject().SetActive(true);
  once.gameObject().SetActive(true);
  // 3.5 s is three full loops and half of the fourth, hence x = 5. The other tweener finished
  // after 0.5 s, so a sound at its start or end would have been recorded by now.
  Frames(70, kTransformDt);
  ExpectNearPosition(looping.transform().localPosition(), {5, 0, 0});
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(once.gameObject().GetComponent<AudioSource>(), nullptr);
}

TEST_F(TransformTweenTest, ReactivationKillsThePassAndStartsOver) {
  TransformTweener& t = MakeTweener(TransformType::Scale, {1, 1, 1}, {2, 2, 2}, 0.0f, 1.0f);
  GameObject& o = t.gameObject();
  o.SetActive(true);
  Frames(10, kTransformDt);
  o.SetActive(false);
  o.SetActive(true);
  ExpectNearPosition(o.transform().localScale(), {1, 1, 1});
  // One live tween means the interrupted pass was removed; left running, it would write the scale
  // alongside the new one.
  EXPECT_EQ(tweens.LiveCount(), 1u);
  Frames(20, kTransformDt);
  ExpectNearPosition(o.transform().localScale(), {2, 2, 2});
}

}  // namespace
}  // namespace sb::testing

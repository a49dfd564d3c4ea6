/*
 * Checks the easing curves as plain functions from progress to eased value, with no engine or
 * tween involved. Two tests walk every curve by casting the integers below kEaseCount to Ease, so
 * they rely on the enumerators being contiguous from zero. The rest pin chosen values of named
 * curves, which tells apart curves that share the same two end points.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    const auto ease = static_cast<Ease>(i);
    EXPECT_NEAR(EaseValue(ease, 0.0f), 0.0f, 1e-6f) << EaseName(ease);
    EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-6f) << EaseName(ease);
  }
}

TEST(EaseTest, ExactValues) {
  EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  // The two halves of an in-out curve use separate formulas, so both are sampled: 2 x 0.25^2 =
  // 0.125 here, and 1 - 2 x 0.25^2 = 0.875 at 0.75.
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutQuad, 0.25f), 0.125f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutQuad, 0.75f), 0.875f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InCubic, 0.5f), 0.125f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutCubic, 0.5f), 0.875f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutCubic, 0.25f), 0.0625f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuart, 0.5f), 0.0625f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuart, 0.5f), 0.9375f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuint, 0.5f), 0.03125f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutQuint, 0.75f), 0.984375f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutSine, 0.5f), 0.70710678f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InSine, 0.5f), 1.0f - 0.70710678f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutSine, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InExpo, 0.5f), 0.03125f);  // 2^-5
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutExpo, 0.5f), 0.96875f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InCirc, 0.6f), 0.2f);   // 1 - sqrt(1 - 0.36)
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutCirc, 0.4f), 0.8f);  // sqrt(1 - 0.36)
  // With the usual overshoot constant 1.70158: 0.25 x (2.70158 x 0.5 - 1.70158) = -0.0876975. The
  // out curve mirrors it as 1 minus this.
  EXPECT_FLOAT_EQ(EaseValue(Ease::InBack, 0.5f), -0.0876975f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutBack, 0.5f), 1.0876975f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutBounce, 0.5f), 0.765625f);
  // The in curve is the out curve mirrored: 1 - 0.765625.
  EXPECT_FLOAT_EQ(EaseValue(Ease::InBounce, 0.5f), 0.234375f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutBounce, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InOutElastic, 0.5f), 0.5f);
  // OutElastic at 0.1: 2^-1 * sin((1 - 0.75) * 2pi/3) + 1 = 0.5 * sin(pi/6) + 1.
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutElastic, 0.1f), 1.25f);
}

TEST(EaseTest, BackAndElasticOvershoot) {
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(EaseTest, NamesRoundTrip) {
  for (int i = 0; i < kEaseCount; ++i) {
    const auto ease = static_cast<Ease>(i);
    Ease back = Ease::Linear;
    ASSERT_TRUE(EaseFromName(EaseName(ease), back));
    EXPECT_EQ(back, ease);
  }
  EXPECT_EQ(EaseName(Ease::OutQuad), "OutQuad");
  // Starts at a value other than the first enumerator, so the last check shows that a failed
  // lookup leaves the output as it was.
  Ease unknown = Ease::OutQuad;
  EXPECT_FALSE(EaseFromName("OutWobble", unknown));
  EXPECT_EQ(unknown, Ease::OutQuad);
}

}  // namespace
}  // namespace sb

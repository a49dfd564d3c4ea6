// The 3D resolution chosen from frame times: down when frames run over budget, by what the
// pixel count says fits, back up slowly when there is room, inside its range.

#include "platform/render/dynamic_resolution.h"

#include <gtest/gtest.h>

#include <limits>

namespace sb::testing {
namespace {

DynamicResolution Make() {
  DynamicResolutionDef def;
  def.budgetMs = 6.0;
  def.minScale = 0.5f;
  def.frames = 10;
  return DynamicResolution(def);
}

void Feed(DynamicResolution& d, double ms, int frames) {
  for (int i = 0; i < frames; ++i) d.AddFrame(ms);
}

TEST(DynamicResolutionTest, DropsToWhatFitsAndRisesBackSlowly) {
  DynamicResolution d = Make();
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
  Feed(d, 9.0, 9);
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);  // decides every 10 frames
  Feed(d, 9.0, 1);
  EXPECT_NEAR(d.scale(), 0.8f, 1e-4f);  // sqrt(6 / 9) = 0.816
  Feed(d, 9.0 * 0.64, 10);              // now fits: stays
  EXPECT_NEAR(d.scale(), 0.8f, 1e-4f);
  Feed(d, 2.0, 10);
  EXPECT_NEAR(d.scale(), 0.85f, 1e-4f);
  Feed(d, 2.0, 100);
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);  // never above the window's size
}

TEST(DynamicResolutionTest, StaysInItsRangeAndIgnoresASpikeOrANonsenseTime) {
  DynamicResolution d = Make();
  Feed(d, 100.0, 100);
  EXPECT_FLOAT_EQ(d.scale(), 0.5f);
  d.Reset();
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
  // One slow frame in ten is a hiccup, not a trend: the median decides.
  Feed(d, 5.0, 9);
  d.AddFrame(80.0);
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
  d.AddFrame(-1.0);
  d.AddFrame(std::numeric_limits<double>::quiet_NaN());
  Feed(d, 5.0, 10);
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

}  // namespace
}  // namespace sb::testing

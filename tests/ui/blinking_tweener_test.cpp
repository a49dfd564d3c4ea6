#include "ui/blinking_tweener.h"

#include <gmock/gmock.h>

#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

using ::testing::ElementsAre;

constexpr double kBlinkDt = 0.05;

// A change of the graphic's visibility and when it happened (real seconds).
struct Edge {
  double time;
  bool shown;
};

class BlinkTest : public UiMotionTest {
 protected:
  // An image that starts hidden, so that every "on" shows as an edge.
  BlinkingTweener& MakeBlink(float delay, float on, float off, int loopCount, bool isLoop = false) {
    GameObject& o = Inactive("Blink");
    image = &o.AddComponent<Image>();
    image->SetEnabled(false);
    BlinkingTweener& b = o.AddComponent<BlinkingTweener>();
    b.delay = delay;
    b.onDuration = on;
    b.offDuration = off;
    b.loopCount = loopCount;
    b.isLoop = isLoop;
    return b;
  }
  // Runs frames of kBlinkDt for seconds, noting each change of the image's visibility.
  void Run(double seconds) {
    const int frames = static_cast<int>(seconds / kBlinkDt + 0.5);
    for (int i = 0; i < frames; ++i) {
      const bool before = image->enabled();
      Frames(1, kBlinkDt);
      if (image->enabled() != before) edges.push_back({now(), image->enabled()});
    }
  }
  int OnCount() const {
    int n = 0;
    for (const Edge& e : edges) n += e.shown ? 1 : 0;
    return n;
  }

  Image* image = nullptr;
  std::vector<Edge> edges;
};

MATCHER_P2(EdgeAt, time, shown, "") {
  return std::abs(arg.time - time) < 1e-6 && arg.shown == shown;
}

TEST_F(BlinkTest, LoopCountThreeShowsThreeTimesAndEndsHidden) {
  BlinkingTweener& b = MakeBlink(0.1f, 0.2f, 0.1f, 3);
  b.gameObject().SetActive(true);
  Run(3.0);
  EXPECT_THAT(edges, ElementsAre(EdgeAt(0.1, true), EdgeAt(0.3, false), EdgeAt(0.4, true),
                                 EdgeAt(0.6, false), EdgeAt(0.7, true), EdgeAt(0.9, false)));
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(b.loopID, 3);
  EXPECT_EQ(tweens.LiveCount(), 0u);  // nothing left pending
}

TEST_F(BlinkTest, LoopCountBelowTwoShowsOnce) {
  for (int loopCount : {0, 1, -2}) {
    SCOPED_TRACE(loopCount);
    edges.clear();
    BlinkingTweener& b = MakeBlink(0.0f, 0.2f, 0.2f, loopCount);
    b.gameObject().SetActive(true);
    Run(2.0);
    EXPECT_EQ(OnCount(), 1);
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(b.loopID, 1);
  }
}

TEST_F(BlinkTest, IsLoopBlinksWithoutEnd) {
  BlinkingTweener& b = MakeBlink(0.0f, 0.1f, 0.1f, 2, true);
  b.gameObject().SetActive(true);
  Run(10.0);
  EXPECT_EQ(OnCount(), 50);
  EXPECT_GE(b.loopID, 49);
}

TEST_F(BlinkTest, WorksOnTextAndTouchesOnlyTheComponent) {
  GameObject& o = Inactive("Label");
  Text& text = o.AddComponent<Text>();
  BlinkingTweener& b = o.AddComponent<BlinkingTweener>();
  b.onDuration = 0.1f;
  b.offDuration = 0.1f;
  o.SetActive(true);
  EXPECT_EQ(b.maskableGraphic.Get(), &text);
  Frames(3, kBlinkDt);
  EXPECT_FALSE(text.enabled());
  EXPECT_TRUE(o.activeSelf());
}

TEST_F(BlinkTest, WithoutAGraphicDoesNothing) {
  GameObject& o = Inactive("Empty");
  BlinkingTweener& b = o.AddComponent<BlinkingTweener>();
  b.loopID = 7;
  o.SetActive(true);
  Frames(60, kBlinkDt);
  EXPECT_EQ(tweens.LiveCount(), 0u);
  EXPECT_EQ(b.loopID, 7);
  EXPECT_FALSE(b.maskableGraphic);
}

TEST_F(BlinkTest, KeepsSwitchingWhileTheObjectIsInactive) {
  BlinkingTweener& b = MakeBlink(0.0f, 0.2f, 0.2f, 3);
  b.gameObject().SetActive(true);
  Run(0.1);
  b.gameObject().SetActive(false);
  Run(2.0);
  EXPECT_EQ(OnCount(), 3);
  EXPECT_EQ(b.loopID, 3);
}

// A second activation starts over instead of running a second chain beside the first.
TEST_F(BlinkTest, ReactivationRestartsTheBlink) {
  BlinkingTweener& b = MakeBlink(0.0f, 0.2f, 0.2f, 2);
  GameObject& o = b.gameObject();
  o.SetActive(true);
  Run(0.3);  // on at 0.05, off at 0.25
  o.SetActive(false);
  o.SetActive(true);
  edges.clear();
  Run(3.0);
  // Two phases of 0.4 s from the reactivation at 0.3, and no stray edges between them.
  EXPECT_THAT(edges, ElementsAre(EdgeAt(0.35, true), EdgeAt(0.55, false), EdgeAt(0.75, true),
                                 EdgeAt(0.95, false)));
  EXPECT_EQ(b.loopID, 2);
}

TEST_F(BlinkTest, HandlersStepTheChain) {
  BlinkingTweener& b = MakeBlink(5.0f, 0.2f, 0.2f, 1);
  GameObject& o = b.gameObject();
  o.SetActive(true);
  ASSERT_TRUE(InvokeHandler(o, "BlinkingTweener", "TurnOn", {}));
  EXPECT_TRUE(image->enabled());
  ASSERT_TRUE(InvokeHandler(o, "BlinkingTweener", "TurnOff", {}));
  EXPECT_FALSE(image->enabled());
  // LoopManager counts a phase and goes on only while phases are left.
  b.loopCount = 2;
  ASSERT_TRUE(InvokeHandler(o, "BlinkingTweener", "LoopManager", {}));
  EXPECT_EQ(b.loopID, 1);
  EXPECT_TRUE(image->enabled());
  image->SetEnabled(false);
  ASSERT_TRUE(InvokeHandler(o, "BlinkingTweener", "LoopManager", {}));
  EXPECT_EQ(b.loopID, 2);
  EXPECT_FALSE(image->enabled());
}

}  // namespace
}  // namespace sb::testing

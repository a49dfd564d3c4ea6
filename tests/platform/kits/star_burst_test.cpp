#include "platform/kits/star_burst/star_burst.h"

#include <gtest/gtest.h>

#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace sb::testing {
namespace {

class StarBurstTest : public EngineTest {
 public:
  StarBurstTest() {
    engine.AddSystem<TweenEngine>();
    GameObject& canvas = Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    effect = &Create("Stars", &canvas);
    effect->AddComponent<RectTransform>();
    effect->SetActive(false);  // set up first, as a scene file would
    burst = &effect->AddComponent<StarBurst>();
    burst->starCount = 8;
    burst->radius = 200.0f;
    burst->radiusJitter = 0.25f;
    burst->duration = 1.0f;
    burst->fadeDuration = 0.5f;
    effect->SetActive(true);
  }
  static float Alpha(const RectTransform* star) {
    return star->gameObject().GetComponent<Image>()->color.a;
  }
  void ExpectAtCentre() {
    for (const RectTransform* star : burst->stars()) {
      EXPECT_TRUE(star->gameObject().activeSelf());
      EXPECT_EQ(star->anchoredPosition, Vec2(0.0f));
      EXPECT_FLOAT_EQ(Alpha(star), 1.0f);
      EXPECT_NEAR(star->transform().localScale().x, burst->startScale, 1e-5f);
    }
  }
  void ExpectOutAndFaded() {
    for (const RectTransform* star : burst->stars()) {
      const float out = glm::length(star->anchoredPosition);
      EXPECT_GE(out, 150.0f - 1e-3f);
      EXPECT_LE(out, 200.0f + 1e-3f);
      EXPECT_FLOAT_EQ(Alpha(star), 0.0f);
    }
  }
  GameObject* effect = nullptr;
  StarBurst* burst = nullptr;
};

TEST_F(StarBurstTest, PlaysOnRealTimeAndResetReplaysItFromTheStart) {
  // Behind a paused game the burst still plays out in its real second.
  engine.time().SetTimeScale(0.0001f);
  ASSERT_EQ(burst->stars().size(), 8u);
  ExpectAtCentre();
  EXPECT_TRUE(burst->isPlaying());
  Frames(30);
  const float halfWay = glm::length(burst->stars()[0]->anchoredPosition);
  EXPECT_GT(halfWay, 100.0f);                       // eased out: most of the way in half the time
  EXPECT_FLOAT_EQ(Alpha(burst->stars()[0]), 1.0f);  // the fade is the last half second
  Frames(31);
  ExpectOutAndFaded();
  EXPECT_FALSE(burst->isPlaying());

  burst->Reset();
  EXPECT_EQ(burst->stars().size(), 8u);  // the same stars again
  ExpectAtCentre();
  EXPECT_TRUE(burst->isPlaying());
  Frames(30);
  burst->Reset();  // in mid-flight: back to the start, the old flight forgotten
  ExpectAtCentre();
  Frames(29);
  for (const RectTransform* star : burst->stars()) EXPECT_FLOAT_EQ(Alpha(star), 1.0f);
  Frames(32);
  ExpectOutAndFaded();
  EXPECT_EQ(burst->playCount(), 3);
}

TEST_F(StarBurstTest, IsTheScenesSharedControllerAndHidesWhenPutAway) {
  EXPECT_EQ(StarBurst::Instance(), burst);
  Frames(10);
  effect->SetActive(false);
  EXPECT_FALSE(burst->isPlaying());
  for (const RectTransform* star : burst->stars())
    EXPECT_FALSE(star->gameObject().activeInHierarchy());
  Frames(60);
  effect->SetActive(true);  // plays again on enable
  ExpectAtCentre();
}

}  // namespace
}  // namespace sb::testing

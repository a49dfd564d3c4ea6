/*
 * Follows a CanvasGroup's alpha while FadeTweener runs from its start value to its end value. Each
 * test sets up an inactive panel, activates it to start the fade, then steps frames of 0.05 s, so
 * ten frames are half a second.
 */
#include "ui/fade_tweener.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

constexpr double kFadeDt = 0.05;

class FadeTest : public UiMotionTest {
 protected:
  // The object stays inactive so that activation sees these settings.
  FadeTweener& MakeFade(float start, float end, float delay, float duration) {
    GameObject& o = Inactive("Panel", true);
    FadeTweener& f = o.AddComponent<FadeTweener>();
    f.startFadeValue = start;
    f.endFadeValue = end;
    f.delay = delay;
    f.duration = duration;
    return f;
  }
};

TEST_F(FadeTest, AddsAGroupSetsTheStartAndFadesOnGameTimeWithTheDefaultEase) {
  FadeTweener& f = MakeFade(0.2f, 1.0f, 0.5f, 1.0f);
  GameObject& o = f.gameObject();
  o.SetActive(true);
  CanvasGroup* group = o.GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha(), 0.2f);

  Frames(10, kFadeDt);  // the delay
  EXPECT_NEAR(group->alpha(), 0.2f, 1e-5f);
  Frames(10, kFadeDt);  // half way: OutQuad has covered three quarters
  // OutQuad at one half is 1 - 0.5 * 0.5 = 0.75, so alpha is 0.2 + 0.6 = 0.8.
  EXPECT_NEAR(group->alpha(), 0.2f + 0.8f * 0.75f, 1e-4f);
  Frames(10, kFadeDt);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(FadeTest, UsesTheGroupAlreadyThere) {
  FadeTweener& f = MakeFade(1.0f, 0.0f, 0.0f, 0.5f);
  GameObject& o = f.gameObject();
  CanvasGroup& existing = o.AddComponent<CanvasGroup>();
  // A marker: it would be lost if the tweener replaced the group.
  existing.interactable = false;
  o.SetActive(true);
  EXPECT_EQ(o.GetComponents<CanvasGroup>().size(), 1u);
  Frames(10, kFadeDt);
  EXPECT_FLOAT_EQ(existing.alpha(), 0.0f);
  EXPECT_FALSE(existing.interactable);
}

TEST_F(FadeTest, EachActivationStartsAgainFromTheStartValue) {
  FadeTweener& f = MakeFade(0.0f, 1.0f, 0.0f, 0.5f);
  GameObject& o = f.gameObject();
  o.SetActive(true);
  Frames(20, kFadeDt);
  CanvasGroup& group = *o.GetComponent<CanvasGroup>();
  EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
  o.SetActive(false);
  o.SetActive(true);
  // No frame has run since activation, so the start value was set immediately.
  EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
  Frames(10, kFadeDt);
  EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
}

}  // namespace
}  // namespace sb::testing

// The game nearly stops its clock behind the objective, pause and end panels; blinking, rectangle
// and transform motion go on at full speed there, while a fade follows game time.

#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "ui/blinking_tweener.h"
#include "ui/fade_tweener.h"
#include "ui/rect_tweener.h"
#include "ui/transform_tweener.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

using Type = RectTweener::TweenType;

TEST_F(UiMotionTest, AtTimeScaleNearZeroOnlyTheFadeSlowsDown) {
  engine.time().SetTimeScale(0.0001f);

  GameObject& blinkObject = Inactive("Blink");
  Image& image = blinkObject.AddComponent<Image>();
  image.SetEnabled(false);
  BlinkingTweener& blink = blinkObject.AddComponent<BlinkingTweener>();
  blink.delay = 0.25f;
  blink.onDuration = 0.5f;
  blink.loopCount = 1;

  GameObject& rectObject = Inactive("Rect", true);
  RectTweener& rect = rectObject.AddComponent<RectTweener>();
  rect.tweenType = Type::Position;
  rect.endVector = Vec3(100.0f, 0.0f, 0.0f);

  GameObject& moverObject = Inactive("Mover");
  TransformTweener& mover = moverObject.AddComponent<TransformTweener>();
  mover.tweenType = TransformTweener::TweenType::Position;
  mover.duration = 1.0f;
  mover.endVector = Vec3(0.0f, 10.0f, 0.0f);

  GameObject& fadeObject = Inactive("Fade", true);
  fadeObject.AddComponent<FadeTweener>();

  for (GameObject* o : {&blinkObject, &rectObject, &moverObject, &fadeObject}) o->SetActive(true);
  CanvasGroup& group = *fadeObject.GetComponent<CanvasGroup>();

  Frames(30, 0.01);  // 0.3 s of real time
  EXPECT_TRUE(image.enabled());
  Frames(20, 0.01);
  EXPECT_NEAR(rectObject.GetComponent<RectTransform>()->anchoredPosition3D().x, 50.0f, 1e-3f);
  EXPECT_NEAR(moverObject.transform().localPosition().y, 5.0f, 1e-4f);
  Frames(50, 0.01);
  EXPECT_FALSE(image.enabled());  // on at 0.25 s, off at 0.75 s
  EXPECT_NEAR(rectObject.GetComponent<RectTransform>()->anchoredPosition3D().x, 100.0f, 1e-4f);
  EXPECT_NEAR(moverObject.transform().localPosition().y, 10.0f, 1e-5f);
  // One real second is a ten-thousandth of the fade.
  EXPECT_GT(group.alpha(), 0.0f);
  EXPECT_LT(group.alpha(), 0.001f);
}

}  // namespace
}  // namespace sb::testing

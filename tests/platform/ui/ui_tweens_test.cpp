/*
 * Runs the tween shortcuts for UI components inside a real engine and checks the values they leave
 * behind. Each test starts tweens on widgets, steps the engine with Frames, then reads the
 * components. Sixty frames make one second, so a linear tween of one second is half done after
 * Frames(30).
 */
#include "platform/ui/ui_tweens.h"

#include <gtest/gtest.h>

#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace sb {
namespace {

class UiTweenTest : public testing::UiTest {
 protected:
  UiTweenTest() : tweens(engine.AddSystem<TweenEngine>()) {}
  TweenEngine& tweens;
};

TEST_F(UiTweenTest, AFadeOnGameTimeBarelyMovesWhileTimeIsNearlyStopped) {
  auto& slow = Create("Slow").AddComponent<CanvasGroup>();
  auto& real = Create("Real").AddComponent<CanvasGroup>();
  slow.SetAlpha(0.0f);
  real.SetAlpha(0.0f);
  engine.time().SetTimeScale(0.0001f);
  tween::Fade(slow, 1.0f, 1.0f).SetEase(Ease::Linear);
  tween::Fade(real, 1.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
  Frames(30);
  // Thirty frames at this time scale add up to only 0.00005 seconds of game time.
  EXPECT_LT(slow.alpha(), 0.001f);
  EXPECT_NEAR(real.alpha(), 0.5f, 0.02f);
  Frames(30);
  EXPECT_EQ(real.alpha(), 1.0f);
  EXPECT_LT(slow.alpha(), 0.001f);
}

TEST_F(UiTweenTest, DestroyingTheComponentDropsItsTween) {
  GameObject& o = Create("Panel");
  auto& group = o.AddComponent<CanvasGroup>();
  const Tween t = tween::Fade(group, 0.0f, 1.0f);
  Frames(10);
  EXPECT_TRUE(t.IsActive());
  engine.Destroy(group);
  Frames(2);
  EXPECT_FALSE(t.IsActive());
  // The tween has left the engine as well; the handle doesn't merely report it as inactive.
  EXPECT_EQ(tweens.LiveCount(), 0u);
}

TEST_F(UiTweenTest, ShortcutsReachTheirEnds) {
  Canvas& canvas = MakeCanvas("Canvas");
  GameObject& view = Widget("Scroll", canvas.gameObject(), {0, 0}, {500, 100});
  auto& scroll = view.AddComponent<ScrollRect>();
  // The content is 1500 wide in a view of 500, which leaves 1000 to scroll, so a position of 0.2
  // puts its left edge at -200.
  RectTransform& content = Place(Create("Content", &view), {0, 0}, {1500, 100});
  scroll.content = Ref<RectTransform>(content);
  // The object carries an Image from Panel and a Text, each with its own color. The variable named
  // image is the Text, and fill is the Image.
  auto& image = Panel("Bar", canvas.gameObject(), {0, 200}, {100, 10}).AddComponent<Text>();
  auto* fill = image.gameObject().GetComponent<Image>();
  RectTransform& marker = Place(Create("Marker", &canvas.gameObject()), {300, 200}, {10, 10});

  tween::HorizontalNormalizedPos(scroll, 0.2f, 0.5f).SetDelay(0.2f);
  tween::FillAmount(*fill, 2.0f, 0.5f);  // the image clamps what the tween writes
  tween::Color(image, {1, 0, 0, 1}, 0.5f);
  tween::Fade(*fill, 0.25f, 0.5f);
  tween::AnchorPos(marker, {0, 0}, 1.0f);
  tween::AnchorPos3D(*canvas.gameObject().GetComponent<RectTransform>(), {0, 0, 5}, 0.5f);

  // Eleven frames are about 0.18 seconds, just short of the 0.2 delay.
  Frames(11);  // the scroll waits out its delay
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.0f);
  // Sixty frames in all, exactly the length of the longest tween, the marker's.
  Frames(49);
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.2f);
  EXPECT_FLOAT_EQ(content.canvasRect().min.x, -200.0f);
  EXPECT_EQ(fill->fillAmount(), 1.0f);
  EXPECT_EQ(image.color, Vec4(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(fill->color.a, 0.25f);
  EXPECT_EQ(marker.anchoredPosition, Vec2(0, 0));
  EXPECT_FLOAT_EQ(canvas.transform().localPosition().z, 5.0f);
}

TEST_F(UiTweenTest, KillByComponentStopsOnlyItsTweens) {
  auto& a = Create("A").AddComponent<CanvasGroup>();
  auto& b = Create("B").AddComponent<CanvasGroup>();
  tween::Fade(a, 0.0f, 1.0f).SetEase(Ease::Linear);
  tween::Fade(b, 0.0f, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_EQ(tween::Kill(a), 1);
  Frames(30);
  // Killing leaves the value where it was, halfway, and doesn't jump to the end.
  EXPECT_NEAR(a.alpha(), 0.5f, 0.02f);
  EXPECT_EQ(b.alpha(), 0.0f);
}

}  // namespace
}  // namespace sb

/*
 * Checks which widget a point hits and what a pointer then does with it. The fixture lays a small
 * button over a full-screen one and wires both to a recorder, so a test can ask for the hit
 * directly, or click and read which button answered. The hit tests change draw order, visibility,
 * groups, masks, scale or cameras and ask again. The pointer tests depend on the order of press,
 * move and release, as the pointer remembers the press between calls. A derived fixture adds a
 * scroll view to drag.
 */
#include "platform/ui/raycast.h"

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace sb {
namespace {

using testing::Recorder;

// A canvas with a full-screen backdrop button and a smaller front button over its middle.
class RaycastTest : public testing::UiTest {
 protected:
  // Members are built in the order they are declared, and MakeButton uses recorder, so canvas and
  // recorder must stay declared ahead of the buttons. back is made before front and therefore lies
  // under it.
  RaycastTest()
      : canvas(MakeCanvas("Canvas")),
        recorder(Create("Recorder").AddComponent<Recorder>()),
        back(MakeButton("Back", canvas.gameObject(), {0, 0}, {1280, 720}, 1)),
        front(MakeButton("Front", canvas.gameObject(), {500, 300}, {200, 100}, 2)) {}

  Button& MakeButton(const char* name, GameObject& parent, Vec2 min, Vec2 size, int id) {
    Button& b = Panel(name, parent, min, size).AddComponent<Button>();
    // A click calls Add on the recorder with this id, so Clicked() shows "Add 1" for the backdrop
    // and "Add 2" for the front button.
    b.onClick = {{Ref<GameObject>(recorder.gameObject()), "Recorder", "Add", id}};
    return b;
  }
  std::string HitName(Vec2 p) {
    const UiHit hit = UiRaycast(p);
    // A miss has no graphic to follow, so it gets a name of its own.
    return hit ? hit.graphic->gameObject().name() : "nothing";
  }
  std::vector<std::string> Clicked() const { return recorder.calls; }

  static constexpr Vec2 kMiddle{600, 350};  // inside both buttons
  static constexpr Vec2 kCorner{50, 50};    // the backdrop only

  Canvas& canvas;
  Recorder& recorder;
  Button& back;
  Button& front;
  UiPointer pointer;
};

TEST_F(RaycastTest, TheTopmostGraphicWins) {
  EXPECT_EQ(HitName(kMiddle), "Front");
  EXPECT_EQ(HitName(kCorner), "Back");
  EXPECT_EQ(HitName({2000, 50}), "nothing");

  const UiHit hit = UiRaycast(kMiddle);
  EXPECT_EQ(hit.button, &front);
  EXPECT_EQ(hit.canvas, &canvas);

  front.transform().SetSiblingIndex(0);  // now drawn first, under the backdrop
  EXPECT_EQ(HitName(kMiddle), "Back");
}

TEST_F(RaycastTest, AChildDrawsOverItsParentAndRoutesToTheButtonAbove) {
  auto& label = Widget("Label", front.gameObject(), {0, 0}, {200, 100}).AddComponent<Text>();
  EXPECT_EQ(HitName(kMiddle), "Label");
  // The hit's graphic is the label on top, but its button is found on the parent, since the label
  // has none.
  EXPECT_EQ(UiRaycast(kMiddle).button, &front);

  // Switching raycastTarget off keeps the label visible but lets points pass; disabling it hides
  // it. Either way the hit falls to the button's own image.
  label.raycastTarget = false;
  EXPECT_EQ(HitName(kMiddle), "Front");
  label.raycastTarget = true;
  label.SetEnabled(false);  // hidden
  EXPECT_EQ(HitName(kMiddle), "Front");
}

TEST_F(RaycastTest, HiddenAndInactiveGraphicsDontCatchThePoint) {
  // Only the image is disabled, not the button: without a visible graphic the button can't be hit.
  front.gameObject().GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(HitName(kMiddle), "Back");
  front.gameObject().GetComponent<Image>()->SetEnabled(true);
  front.gameObject().SetActive(false);
  EXPECT_EQ(HitName(kMiddle), "Back");
}

TEST_F(RaycastTest, ANonInteractableButtonOnTopStillBlocks) {
  front.interactable = false;
  // The button is still the hit, so it swallows the click instead of passing it to the backdrop.
  EXPECT_EQ(UiRaycast(kMiddle).button, &front);
  EXPECT_FALSE(pointer.Click(kMiddle));
  EXPECT_TRUE(Clicked().empty());  // and the backdrop got nothing either
  EXPECT_TRUE(pointer.Click(kCorner));
  EXPECT_EQ(Clicked(), std::vector<std::string>{"Add 1"});
}

TEST_F(RaycastTest, AGroupThatDoesNotBlockLetsClicksThrough) {
  auto& group = front.gameObject().AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_EQ(HitName(kMiddle), "Back");
  EXPECT_TRUE(pointer.Click(kMiddle));
  EXPECT_EQ(Clicked(), std::vector<std::string>{"Add 1"});

  // A group below that ignores its parents blocks again.
  auto& label = Widget("Label", front.gameObject(), {0, 0}, {200, 100}).AddComponent<Text>();
  // The label sits inside front, whose group lets points through. Ignoring parent groups cuts it
  // off from that setting, so its own group decides.
  label.gameObject().AddComponent<CanvasGroup>().ignoreParentGroups = true;
  EXPECT_EQ(HitName(kMiddle), "Label");
}

TEST_F(RaycastTest, ANonInteractableGroupBlocksThePressButNotTheHit) {
  // Unlike blocksRaycasts, this leaves the hit in place: the click ends at front and doesn't reach
  // the backdrop.
  front.gameObject().AddComponent<CanvasGroup>().interactable = false;
  EXPECT_EQ(UiRaycast(kMiddle).button, &front);
  EXPECT_FALSE(pointer.Click(kMiddle));
  EXPECT_TRUE(Clicked().empty());
}

TEST_F(RaycastTest, CanvasesStackBySortingOrderThenHierarchy) {
  Canvas& top = MakeCanvas("Top");
  Panel("Popup", top.gameObject(), {550, 320}, {50, 50});
  EXPECT_EQ(HitName({560, 330}), "Popup");  // later in the hierarchy
  // Sorting order beats hierarchy: -1 puts Top under the first canvas although it was made later,
  // and -2 on that canvas turns them round again.
  top.sortingOrder = -1;
  EXPECT_EQ(HitName({560, 330}), "Front");
  canvas.sortingOrder = -2;
  EXPECT_EQ(HitName({560, 330}), "Popup");

  // With order 5 the popup would be on top, so the two misses below can only come from the
  // disabled canvas and then the inactive object.
  top.sortingOrder = 5;
  top.SetEnabled(false);  // a disabled canvas draws nothing
  EXPECT_EQ(HitName({560, 330}), "Front");
  top.SetEnabled(true);
  top.gameObject().SetActive(false);
  EXPECT_EQ(HitName({560, 330}), "Front");
}

TEST_F(RaycastTest, OverlaysStayAboveCanvasesInFrontOfACamera) {
  Canvas& camera = MakeCanvas("CameraCanvas", 100);
  camera.renderMode = RenderMode::ScreenSpaceCamera;
  camera.worldCamera = Ref<GameObject>(Create("Camera"));
  // The Hud covers the whole screen and was made later, so hitting Front below shows that an
  // overlay outranks a canvas with a camera.
  Panel("Hud", camera.gameObject(), {0, 0}, {1280, 720});
  EXPECT_EQ(HitName(kMiddle), "Front");
  camera.worldCamera.Reset();  // with no camera it draws like an overlay
  EXPECT_EQ(HitName(kMiddle), "Hud");
  camera.renderMode = RenderMode::WorldSpace;  // needs a camera ray: not hit by screen points
  EXPECT_EQ(HitName(kMiddle), "Front");
}

TEST_F(RaycastTest, AMaskClipsWhatLiesOutsideIt) {
  // The viewport spans x 100 to 300. The card starts at 100 + 150 = 250 and reaches 450, so x 280
  // lies inside the mask and x 350 on the clipped part.
  GameObject& viewport = Widget("Viewport", canvas.gameObject(), {100, 100}, {200, 100});
  viewport.AddComponent<RectMask2D>();
  Panel("Card", viewport, {150, 0}, {200, 100});  // half of it sticks out on the right
  EXPECT_EQ(HitName({280, 150}), "Card");
  EXPECT_EQ(HitName({350, 150}), "Back");
  viewport.GetComponent<RectMask2D>()->SetEnabled(false);
  EXPECT_EQ(HitName({350, 150}), "Card");
}

TEST_F(RaycastTest, ScaledWidgetsAreHitWhereTheyAreDrawn) {
  // Doubled from (500, 300), the 200 by 100 button covers (500, 300) to (900, 500).
  front.transform().SetLocalScale({2, 2, 1});  // about its lower-left pivot
  EXPECT_EQ(HitName({850, 450}), "Front");
  GameObject& badge = Panel("Badge", front.gameObject(), {150, 50}, {50, 50});
  EXPECT_EQ(HitName({850, 450}), "Badge");  // (150, 50) in the front's space, doubled
  EXPECT_EQ(HitName({650, 350}), "Front");
  // The parent's scale applies to offset and size alike: 500 + 2 * 150 = 800, 300 + 2 * 50 = 400,
  // and 50 becomes 100.
  EXPECT_EQ(badge.GetComponent<RectTransform>()->drawnRect(), (Rect{{800, 400}, {100, 100}}));
  // A zero scale leaves no area and has no inverse for mapping a point back, so the button must
  // simply be missed.
  front.transform().SetLocalScale({0, 0, 1});
  EXPECT_EQ(HitName(kMiddle), "Back");
}

TEST_F(RaycastTest, ScreenPointsScaleToTheCanvas) {
  // This is 1.5 times 1280 by 720. Screen point (900, 525) is (600, 350) on the canvas, while
  // screen point (600, 350) is about (400, 233), left of the front button.
  SetScreenSize({1920, 1080});
  EXPECT_EQ(UiRaycastScreen(kMiddle * 1.5f).graphic->gameObject().name(), "Front");
  EXPECT_EQ(UiRaycastScreen(kMiddle).graphic->gameObject().name(), "Back");
  EXPECT_TRUE(pointer.Click(kMiddle * 1.5f));
  EXPECT_EQ(Clicked(), std::vector<std::string>{"Add 2"});
}

TEST_F(RaycastTest, AClickNeedsPressAndReleaseOverTheSameButton) {
  pointer.Press(kMiddle);
  EXPECT_EQ(front.state(), Selectable::State::Pressed);
  // Release returns whether it made a click. Let go over another button, neither of the two gets
  // one, and the pressed state is cleared.
  EXPECT_FALSE(pointer.Release(kCorner));
  EXPECT_TRUE(Clicked().empty());
  EXPECT_EQ(front.state(), Selectable::State::Normal);

  pointer.Press(kMiddle);
  pointer.MoveTo(kMiddle + Vec2(30, 0));  // no drag handler here: still a click
  EXPECT_TRUE(pointer.Release(kMiddle + Vec2(30, 0)));
  EXPECT_EQ(Clicked(), std::vector<std::string>{"Add 2"});
  EXPECT_FALSE(pointer.Release(kMiddle));  // not pressed

  pointer.Press(kMiddle);
  pointer.Press(kCorner);  // pressed again without a release: the first press is dropped
  EXPECT_EQ(front.state(), Selectable::State::Normal);
  EXPECT_TRUE(pointer.Release(kCorner));
  EXPECT_EQ(Clicked(), (std::vector<std::string>{"Add 2", "Add 1"}));
}

TEST_F(RaycastTest, HoverHighlightsTheButtonUnderThePointer) {
  pointer.MoveTo(kMiddle);
  EXPECT_EQ(front.state(), Selectable::State::Highlighted);
  // One move does both: the old button loses its highlight and the new one gains it.
  pointer.MoveTo(kCorner);
  EXPECT_EQ(front.state(), Selectable::State::Normal);
  EXPECT_EQ(back.state(), Selectable::State::Highlighted);
}

class PointerDragTest : public RaycastTest {
 protected:
  // The view is 400 wide and its content 800, which leaves 400 to scroll. Each member is built
  // from the one before it, so the order of declaration matters here too.
  PointerDragTest()
      : view(Widget("Scroll", canvas.gameObject(), {100, 500}, {400, 100})),
        scroll(view.AddComponent<ScrollRect>()),
        content(Widget("Content", view, {0, 0}, {800, 100})),
        card(MakeButton("Card", content, {0, 0}, {100, 100}, 3)) {
    view.AddComponent<RectMask2D>();
    view.AddComponent<Image>();  // catches drags between the cards
    scroll.content = Ref<RectTransform>(*content.GetComponent<RectTransform>());
    scroll.vertical = false;
  }
  GameObject& view;
  ScrollRect& scroll;
  GameObject& content;
  Button& card;
};

TEST_F(PointerDragTest, DraggingAScrollViewScrollsItAndCancelsTheClick) {
  const Vec2 onCard{150, 550};
  EXPECT_EQ(UiRaycast(onCard).button, &card);
  EXPECT_EQ(UiRaycast(onCard).scrollRect, &scroll);

  pointer.Press(onCard);
  pointer.MoveTo(onCard - Vec2(5, 0));  // within the threshold: nothing moves yet
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.0f);
  pointer.MoveTo(onCard - Vec2(100, 0));
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.25f);  // 100 of 400 to scroll
  // The scroll follows the distance from the press, not from the last move: 40 / 400 = 0.1, so
  // moving back scrolls back.
  pointer.MoveTo(onCard - Vec2(40, 0));
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.1f);
  // The pointer is still over the card, but once a drag has begun the click stays cancelled.
  EXPECT_FALSE(pointer.Release(onCard - Vec2(40, 0)));
  EXPECT_TRUE(Clicked().empty());

  scroll.SetHorizontalNormalizedPosition(0.0f);
  pointer.Press(onCard);
  pointer.MoveTo(onCard + Vec2(4, 0));  // a shaky tap is still a click
  EXPECT_TRUE(pointer.Release(onCard + Vec2(4, 0)));
  EXPECT_EQ(Clicked(), std::vector<std::string>{"Add 3"});
}

TEST_F(RaycastTest, PressingASliderSetsItsValueAndDraggingMovesIt) {
  GameObject& o = Panel("Slider", canvas.gameObject(), {100, 600}, {200, 20});
  Slider& slider = o.AddComponent<Slider>();
  slider.maxValue = 10.0f;
  pointer.Press({150, 610});
  // The slider spans x 100 to 300, so x 150 is a quarter of the way: 0.25 * 10 = 2.5. A move to
  // 152 gives 2.6.
  EXPECT_FLOAT_EQ(slider.value(), 2.5f);
  pointer.MoveTo({152, 640});  // no threshold for a slider; only x counts
  EXPECT_FLOAT_EQ(slider.value(), 2.6f);
  // Beyond the right end at 300 the value is held at the maximum.
  pointer.MoveTo({400, 610});
  EXPECT_EQ(slider.value(), 10.0f);
  EXPECT_FALSE(pointer.Release({400, 610}));

  // If it still reacted, this press and drag would set 2.5 and then 5; the value has to stay at
  // 10.
  slider.interactable = false;
  pointer.Press({150, 610});
  pointer.MoveTo({200, 610});
  pointer.Release({200, 610});
  EXPECT_EQ(slider.value(), 10.0f);
}

}  // namespace
}  // namespace sb

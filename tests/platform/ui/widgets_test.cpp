/*
 * Drives buttons, sliders, scroll views, images and canvas groups through their public calls and
 * checks their values, positions, callbacks and one-line state dumps. The button and slider
 * fixtures bind widget events by name to a Recorder on a separate object, so a test acts on the
 * widget and then reads what the Recorder kept. The scroll fixture has no Recorder and reads the
 * content's canvas rectangle instead. Expected coordinates follow from the rectangles set in the
 * fixture constructors, so changing those sizes changes the numbers in the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/data/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace sb {

using testing::Recorder;
// Bindings refer to the component and its methods by string, so a handler needs an entry here
// before a test can bind it.
SB_REGISTER(Recorder) {
  t.Handler("Count", &Recorder::Count)
      .Handler("Add", &Recorder::Add)
      .Handler("Set", &Recorder::Set);
}

namespace {

using testing::UiTest;

// A component whose type is not registered, or has no dump function, gives the fixed text, so a
// comparison fails with something readable instead of calling an empty function.
std::string Dump(const Component& c) {
  const TypeInfo* type = ComponentRegistry::Get().Of(c);
  return type && type->dumpState ? type->dumpState(c) : "(no dump)";
}

// The component name is fixed, so the target needs a Recorder for the call to arrive. Leave arg
// out for a handler without an argument, or where the slider supplies the value.
HandlerBinding Bind(GameObject& target, const char* method, HandlerArg arg = {}) {
  return {Ref<GameObject>(target), "Recorder", method, std::move(arg)};
}

class ButtonTest : public UiTest {
 protected:
  // Members are initialised in the order they are declared, and each widget needs its parent
  // first: canvas, panel, button object, button. Keep the declarations in that order. The
  // recorder's object is created outside the panel, so switching the panel off leaves it alone.
  ButtonTest()
      : canvas(MakeCanvas("Canvas")),
        panel(Widget("Panel", canvas.gameObject(), {0, 0}, {400, 400})),
        buttonObject(Panel("Button", panel, {10, 10}, {100, 40})),
        button(buttonObject.AddComponent<Button>()),
        recorder(Create("Recorder").AddComponent<Recorder>()) {
    // Two different handlers let the recorded list show the order of the calls as well as the
    // stored argument: one press gives "Count", then "Add 2".
    button.onClick = {Bind(recorder.gameObject(), "Count"), Bind(recorder.gameObject(), "Add", 2)};
  }

 public:  // for the table of setups below
  Canvas& canvas;
  GameObject& panel;
  GameObject& buttonObject;
  Button& button;
  Recorder& recorder;
};

TEST_F(ButtonTest, PressRunsTheBindingsInOrder) {
  EXPECT_TRUE(button.IsInteractable());
  EXPECT_TRUE(button.Press());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Count", "Add 2"}));
}

TEST_F(ButtonTest, ABindingWhoseTargetIsGoneIsSkipped) {
  GameObject& doomed = Create("Doomed");
  doomed.AddComponent<Recorder>();
  // The lost target goes first in the list, so the test also shows that skipping it does not stop
  // the two bindings behind it.
  button.onClick.insert(button.onClick.begin(), Bind(doomed, "Count"));
  engine.Destroy(doomed);
  // A frame passes before the press, so this covers a target that is already gone, not one
  // destroyed in the same frame.
  Frames(1);
  EXPECT_TRUE(button.Press());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Count", "Add 2"}));
}

// One way to set up the button and the answer expected from it. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct BlockCase {
  const char* name;
  std::function<void(ButtonTest&)> setup;
  const char* reason;  // empty: the press goes through
};

// GoogleTest builds a new fixture for each parameter, so a group or flag set by one case cannot
// leak into the next.
class ButtonBlockTest : public ButtonTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ButtonBlockTest, PressOnlyWhenEverythingAllowsIt) {
  GetParam().setup(*this);
  const std::string reason = GetParam().reason;
  // The other four checks follow from the reason alone. With an empty one the press succeeds and
  // both bindings run, giving 2 calls; with a reason the press is refused, nothing is recorded and
  // the state is Disabled.
  EXPECT_EQ(button.BlockReason(), reason);
  EXPECT_EQ(button.IsInteractable(), reason.empty());
  EXPECT_EQ(button.Press(), reason.empty());
  EXPECT_EQ(recorder.calls.size(), reason.empty() ? 2u : 0u);
  EXPECT_EQ(button.state() == Selectable::State::Disabled, !reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ButtonBlockTest,
    ::testing::Values(
        BlockCase{"Clickable", [](ButtonTest&) {}, ""},
        BlockCase{"Inactive", [](ButtonTest& t) { t.buttonObject.SetActive(false); }, "inactive"},
        BlockCase{"ParentInactive", [](ButtonTest& t) { t.panel.SetActive(false); }, "inactive"},
        BlockCase{"Disabled", [](ButtonTest& t) { t.button.SetEnabled(false); }, "disabled"},
        BlockCase{"NotInteractable", [](ButtonTest& t) { t.button.interactable = false; },
                  "not interactable"},
        BlockCase{"GroupNotInteractable",
                  [](ButtonTest& t) { t.panel.AddComponent<CanvasGroup>().interactable = false; },
                  "in a non-interactable canvas group"},
        BlockCase{
            "GroupOnTheButtonItself",
            [](ButtonTest& t) { t.buttonObject.AddComponent<CanvasGroup>().interactable = false; },
            "in a non-interactable canvas group"},
        BlockCase{"DisabledGroupHasNoEffect",
                  [](ButtonTest& t) {
                    // The group's component is switched off after its flag is cleared: a disabled
                    // group must not count, even though its flag says no.
                    auto& g = t.panel.AddComponent<CanvasGroup>();
                    g.interactable = false;
                    g.SetEnabled(false);
                  },
                  ""},
        BlockCase{"NearerGroupIgnoresParents",
                  [](ButtonTest& t) {
                    // The canvas group would block the button, but the panel's group is nearer and
                    // ends the search upwards, so the press goes through.
                    t.canvas.gameObject().AddComponent<CanvasGroup>().interactable = false;
                    t.panel.AddComponent<CanvasGroup>().ignoreParentGroups = true;
                  },
                  ""},
        BlockCase{"IgnoringGroupIsItselfNotInteractable",
                  [](ButtonTest& t) {
                    // Ignoring the parents shuts out only the groups above; the group's own flag
                    // still applies to what is below it.
                    auto& g = t.panel.AddComponent<CanvasGroup>();
                    g.ignoreParentGroups = true;
                    g.interactable = false;
                  },
                  "in a non-interactable canvas group"}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST_F(ButtonTest, TintFollowsTheState) {
  // Each state gets its own colour, so the tint tells which one won. Pressed beats hovered, and
  // not being interactable beats both.
  button.colors.highlightedColor = {1, 0, 0, 1};
  button.colors.pressedColor = {0, 1, 0, 1};
  button.colors.disabledColor = {0, 0, 1, 0.5f};
  EXPECT_EQ(button.tint(), button.colors.normalColor);
  button.SetHovered(true);
  EXPECT_EQ(button.tint(), Vec4(1, 0, 0, 1));
  button.SetPressed(true);
  EXPECT_EQ(button.tint(), Vec4(0, 1, 0, 1));
  button.interactable = false;
  EXPECT_EQ(button.tint(), Vec4(0, 0, 1, 0.5f));
  // This has to be restored before the object is toggled, or the last check would see Disabled and
  // say nothing about the hover and press being cleared.
  button.interactable = true;
  buttonObject.SetActive(false);  // the pointer state goes with it
  buttonObject.SetActive(true);
  EXPECT_EQ(button.state(), Selectable::State::Normal);
}

TEST_F(UiTest, ImageFillAmountStaysWithinZeroToOne) {
  auto& image = Create("Bar").AddComponent<Image>();
  EXPECT_EQ(image.fillAmount(), 1.0f);
  // NaN is the case a plain clamp misses: its comparisons are all false, so std::clamp would hand
  // NaN back. Here it must end as 0.
  for (auto [in, out] : {std::pair{0.25f, 0.25f},
                         {1.5f, 1.0f},
                         {-2.0f, 0.0f},
                         {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                         {std::numeric_limits<float>::infinity(), 1.0f}}) {
    image.SetFillAmount(in);
    EXPECT_EQ(image.fillAmount(), out) << "set to " << in;
  }
}

TEST_F(UiTest, CanvasGroupAlphaClampsAndMultipliesDownTheTree) {
  GameObject& outer = Create("Outer");
  GameObject& inner = Create("Inner", &outer);
  GameObject& leaf = Create("Leaf", &inner);
  auto& a = outer.AddComponent<CanvasGroup>();
  auto& b = inner.AddComponent<CanvasGroup>();
  // 1.7 is above the range and is stored as 1.
  a.SetAlpha(1.7f);
  EXPECT_EQ(a.alpha(), 1.0f);
  a.SetAlpha(0.5f);
  b.SetAlpha(0.5f);
  // The leaf has no group of its own, so it takes the product of those above it: 0.5 * 0.5 = 0.25.
  // Once the inner group ignores its parents, only its own 0.5 is left.
  EXPECT_FLOAT_EQ(GroupAlpha(leaf), 0.25f);
  b.ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(GroupAlpha(leaf), 0.5f);
  b.SetAlpha(-1.0f);
  EXPECT_EQ(GroupAlpha(leaf), 0.0f);

  // The text's own alpha is multiplied by the group's: 0.8 * 0.5 = 0.4. The inner group still
  // ignores the outer one here; otherwise the result would be 0.2.
  auto& text = leaf.AddComponent<Text>();
  text.color = {1, 1, 1, 0.8f};
  b.SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(text.DrawColor().a, 0.4f);
}

class SliderTest : public UiTest {
 protected:
  // The slider covers x from 100 to 300 on the canvas, which the point test relies on. As in the
  // button fixture, the order of the declarations decides the order of construction.
  SliderTest()
      : canvas(MakeCanvas("Canvas")),
        sliderObject(Widget("Slider", canvas.gameObject(), {100, 100}, {200, 20})),
        slider(sliderObject.AddComponent<Slider>()),
        recorder(Create("Recorder").AddComponent<Recorder>()) {
    // The true flag makes the binding receive the slider's new value; with false it would be
    // called with the argument stored in it.
    slider.onValueChanged = {{Bind(recorder.gameObject(), "Set"), true}};
  }
  Canvas& canvas;
  GameObject& sliderObject;
  Slider& slider;
  Recorder& recorder;
};

TEST_F(SliderTest, ValueStaysInRangeAndNotifiesOnChange) {
  slider.minValue = 0.0f;
  slider.maxValue = 10.0f;
  slider.SetValue(12.0f);
  EXPECT_EQ(slider.value(), 10.0f);
  slider.SetValue(-3.0f);
  EXPECT_EQ(slider.value(), 0.0f);
  slider.SetValue(0.0f);  // unchanged: no call
  slider.SetValue(2.5f);
  // The handler is given the constrained value, not the requested one: 12 arrives as 10 and -3 as
  // 0. The repeated 0 adds no entry, so four calls leave three values.
  EXPECT_EQ(recorder.values, (std::vector<float>{10.0f, 0.0f, 2.5f}));
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.25f);

  // The value changes but the recorder keeps its three entries.
  slider.SetValueWithoutNotify(7.0f);
  EXPECT_EQ(slider.value(), 7.0f);
  EXPECT_EQ(recorder.values.size(), 3u);

  slider.maxValue = 5.0f;  // a narrower range constrains what is read
  EXPECT_EQ(slider.value(), 5.0f);
}

TEST_F(SliderTest, WholeNumbersRound) {
  slider.minValue = 1.0f;
  slider.maxValue = 5.0f;
  slider.wholeNumbers = true;
  // Rounding and range both apply: 0.2 would round to 0 but ends at the minimum 1, and 9 ends at
  // the maximum 5.
  for (auto [in, out] : {std::pair{2.4f, 2.0f}, {2.6f, 3.0f}, {0.2f, 1.0f}, {9.0f, 5.0f}}) {
    slider.SetValue(in);
    EXPECT_EQ(slider.value(), out) << "set to " << in;
  }
  // Halfway along 1 to 5 is 1 + 0.5 * 4 = 3.
  slider.SetNormalizedValue(0.5f);
  EXPECT_EQ(slider.value(), 3.0f);
}

TEST_F(SliderTest, AFixedArgumentBindingGetsItsOwnArgument) {
  // Both bindings fire on one change. Set receives the slider's 0.5, while Add keeps its stored 7.
  slider.onValueChanged.push_back({Bind(recorder.gameObject(), "Add", 7), false});
  slider.SetValue(0.5f);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Set", "Add 7"}));
  EXPECT_EQ(recorder.values, (std::vector<float>{0.5f}));
}

TEST_F(SliderTest, PointPicksTheValueAndFillAndHandleFollow) {
  // The area spans the whole slider, so the anchors of its children, which are fractions of the
  // parent, can be compared directly with the normalized value.
  GameObject& fillArea = Widget("FillArea", sliderObject, {0, 0}, {200, 20});
  auto& fill = Create("Fill", &fillArea).AddComponent<RectTransform>();
  auto& handle = Create("Handle", &fillArea).AddComponent<RectTransform>();
  slider.fillRect = Ref<RectTransform>(fill);
  slider.handleRect = Ref<RectTransform>(handle);
  slider.minValue = 0.0f;
  slider.maxValue = 100.0f;

  // (150 - 100) / 200 = 0.25, so the value is 25. The fill stretches from the left edge to 0.25,
  // and both handle anchors sit at 0.25.
  slider.SetValueFromPoint({150, 110});  // a quarter along
  EXPECT_FLOAT_EQ(slider.value(), 25.0f);
  EXPECT_EQ(fill.anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(handle.anchorMax.x, 0.25f);
  slider.SetValueFromPoint({50, 110});  // left of the slider
  EXPECT_EQ(slider.value(), 0.0f);

  // The same point now counts from the right: 1 - 0.25 = 0.75, giving 75. The fill hangs on the
  // right edge and covers 0.25 to 1.
  slider.direction = SliderDirection::RightToLeft;
  slider.SetValueFromPoint({150, 110});
  EXPECT_FLOAT_EQ(slider.value(), 75.0f);
  EXPECT_FLOAT_EQ(fill.anchorMin.x, 0.25f);
  EXPECT_EQ(fill.anchorMax.x, 1.0f);

  // The image is added after fillRect was assigned, and the next change of value must still find
  // it.
  auto& image = fill.gameObject().AddComponent<Image>();  // a filled image shows the value
  image.type = ImageType::Filled;
  slider.SetValue(40.0f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.4f);
}

TEST_F(SliderTest, ACopyBindsAndTargetsItsOwnParts) {
  GameObject& handle = Panel("Handle", sliderObject, {0, 0}, {20, 20});
  // This recorder is a child of the slider, so it is copied along with it; the fixture's recorder
  // lies outside the copied tree and could not show a retargeted binding.
  auto& own = Create("Own", &sliderObject).AddComponent<Recorder>();
  slider.targetGraphic = Ref<Graphic>(*handle.GetComponent<Image>());
  slider.handleRect = Ref<RectTransform>(*handle.GetComponent<RectTransform>());
  slider.onValueChanged = {{Bind(own.gameObject(), "Set"), true}};
  slider.SetPressed(true);

  GameObject& copyObject = engine.Instantiate(sliderObject);
  auto* copy = copyObject.GetComponent<Slider>();
  Transform* handleCopy = copyObject.transform().Find("Handle");
  // Stops the test here, since the next line dereferences the pointer.
  ASSERT_NE(handleCopy, nullptr);
  GameObject* copyHandle = &handleCopy->gameObject();
  EXPECT_EQ(copy->targetGraphic.Get(), copyHandle->GetComponent<Image>());
  EXPECT_EQ(copy->handleRect.Get(), copyHandle->GetComponent<RectTransform>());
  EXPECT_EQ(copy->state(), Selectable::State::Normal);  // the press was the original's
  copy->SetValue(0.5f);
  // The copy's binding must lead to the copied "Own" child, so the original's recorder stays empty
  // while the copied one holds the 0.5.
  EXPECT_TRUE(own.values.empty());
  EXPECT_EQ(copyObject.transform().Find("Own")->gameObject().GetComponent<Recorder>()->values,
            std::vector<float>{0.5f});
}

class ScrollTest : public UiTest {
 protected:
  // The view covers x 100 to 1100 and y 100 to 400. The content is 2000 by 500, which leaves 1000
  // of horizontal travel and 200 of vertical; the tests below count on these figures.
  ScrollTest()
      : canvas(MakeCanvas("Canvas")),
        view(Widget("Scroll", canvas.gameObject(), {100, 100}, {1000, 300})),
        scroll(view.AddComponent<ScrollRect>()),
        content(Place(Create("Content", &view), {0, 0}, {2000, 500})) {
    scroll.content = Ref<RectTransform>(content);
  }
  float ContentLeft() const { return content.canvasRect().min.x; }
  float ContentBottom() const { return content.canvasRect().min.y; }

  Canvas& canvas;
  GameObject& view;
  ScrollRect& scroll;
  RectTransform& content;
};

TEST_F(ScrollTest, NormalizedPositionMovesTheContent) {
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.0f);
  // The left edge lies at 100 - position * 1000, so 0.2 puts it at -100. Positions outside 0 to 1
  // stop at the nearer end and read back as 0 or 1.
  for (auto [position, left] : {std::pair{1.0f, 100.0f - 1000.0f},
                                {0.2f, 100.0f - 200.0f},
                                {0.0f, 100.0f},
                                {3.0f, -900.0f},
                                {-1.0f, 100.0f}}) {
    scroll.SetHorizontalNormalizedPosition(position);
    EXPECT_FLOAT_EQ(ContentLeft(), left) << "position " << position;
    EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), std::clamp(position, 0.0f, 1.0f));
  }
  scroll.SetVerticalNormalizedPosition(1.0f);  // the top edges meet
  EXPECT_FLOAT_EQ(content.canvasRect().max().y, 400.0f);
  scroll.SetVerticalNormalizedPosition(0.0f);
  EXPECT_FLOAT_EQ(ContentBottom(), 100.0f);
}

TEST_F(ScrollTest, ContentThatFitsDoesNotMove) {
  // At 800 wide the content is narrower than the 1000 of the view, so there is no travel: the
  // request for 1 leaves it in place and reads back as 0.
  content.sizeDelta = {800, 300};
  scroll.SetHorizontalNormalizedPosition(1.0f);
  EXPECT_FLOAT_EQ(ContentLeft(), 100.0f);
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.0f);
  scroll.content.Reset();
  scroll.SetHorizontalNormalizedPosition(0.5f);  // no content: nothing to do
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollTest, ScrollByMovesOnlyTheEnabledAxesAndStopsAtTheEnds) {
  scroll.vertical = false;
  // 250 of the 1000 of travel is 0.25. The vertical part is dropped because that axis is off, so
  // the bottom edge stays at 100.
  scroll.ScrollBy({-250, -50});  // content dragged left shows more of its right
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.25f);
  EXPECT_FLOAT_EQ(ContentBottom(), 100.0f);
  scroll.ScrollBy({-5000, 0});
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 1.0f);
  scroll.ScrollBy({5000, 0});
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollTest, AViewportOtherThanTheScrollViewsOwnRect) {
  GameObject& viewport = Widget("Viewport", view, {0, 0}, {500, 300});
  content.transform().SetParent(&viewport.transform());
  scroll.viewport = Ref<RectTransform>(*viewport.GetComponent<RectTransform>());
  // With a viewport 500 wide starting at 100, the content's right edge must stop at 600; measured
  // against the scroll view itself it would stop at 1100.
  scroll.SetHorizontalNormalizedPosition(1.0f);
  EXPECT_FLOAT_EQ(content.canvasRect().max().x, 600.0f);
}

TEST_F(UiTest, DumpsShowTheVisibleState) {
  GameObject& o = Create("W");
  auto& text = o.AddComponent<Text>();
  text.text = "Say \"hi\"";
  text.color = {1, 0.5f, 0, 1};
  // The quotes inside the text come out escaped, so a dump stays readable as name=value pairs.
  EXPECT_EQ(Dump(text), "enabled=1 text=\"Say \\\"hi\\\"\" color=1,0.5,0,1");

  auto& image = o.AddComponent<Image>();
  // A third is shortened to 0.3333 in the dump.
  image.SetFillAmount(1.0f / 3.0f);
  image.SetEnabled(false);
  EXPECT_EQ(Dump(image), "enabled=0 fillAmount=0.3333 color=1,1,1,1");

  auto& button = o.AddComponent<Button>();
  button.interactable = false;
  EXPECT_EQ(Dump(button), "enabled=1 interactable=0");

  auto& slider = o.AddComponent<Slider>();
  slider.SetValue(0.25f);
  EXPECT_EQ(Dump(slider), "enabled=1 interactable=1 value=0.25");

  auto& group = o.AddComponent<CanvasGroup>();
  group.SetAlpha(0.5f);
  EXPECT_EQ(Dump(group), "enabled=1 interactable=1 alpha=0.5");

  // No content is assigned, so the position is reported as 0.
  auto& scroll = o.AddComponent<ScrollRect>();
  EXPECT_EQ(Dump(scroll), "enabled=1 horizontalNormalizedPosition=0");
}

}  // namespace
}  // namespace sb

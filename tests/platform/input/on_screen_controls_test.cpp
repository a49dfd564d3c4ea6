// On-screen sticks and buttons, pressed through the UI pointer, as the game reads them.

#include "platform/input/on_screen_controls.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_fixture.h"

namespace sb {

// Keeps the arguments in call order, so a test can tell a missing call from a repeated one or a
// swapped pair.
class HoldRecorder final : public ComponentOf<HoldRecorder> {
 public:
  std::vector<bool> calls;
  void Hold(bool on) { calls.push_back(on); }
};
// The bindings below name the component and its handler as strings, so both must be registered
// under exactly these names.
SB_REGISTER(HoldRecorder) {
  t.Handler("Hold", &HoldRecorder::Hold);
}

}  // namespace sb

namespace sb::testing {
namespace {

class OnScreenTest : public UiTest {
 protected:
  OnScreenTest() : state(engine.AddSystem<InputSystem>().state()) {
    canvas = &MakeCanvas("Canvas").gameObject();
    GameObject& base = Panel("Stick", *canvas, {100, 100}, {200, 200});  // centre (200, 200)
    stick = &base.AddComponent<OnScreenStick>();
    stick->movementRange = 50.0f;
    GameObject& knob = Panel("Knob", base, {75, 75}, {50, 50});
    // The knob lies over the middle of the stick and would otherwise take the press meant for the
    // stick beneath it.
    knob.GetComponent<Image>()->raycastTarget = false;
    stick->handle = Ref<RectTransform>(*knob.GetComponent<RectTransform>());
    button = &Panel("Jump", *canvas, {1000, 100}, {100, 100}).AddComponent<OnScreenButton>();
    button->buttonName = "Jump";
  }
  void Frame() { engine.Step(kFrame); }
  Vec2 Axes() const { return {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")}; }

  InputState& state;
  GameObject* canvas = nullptr;
  OnScreenStick* stick = nullptr;
  OnScreenButton* button = nullptr;
  UiPointer pointer;
};

TEST_F(OnScreenTest, TheStickReadsTheOffsetFromItsCentreAndSpringsBack) {
  pointer.Press({200, 200});
  Frame();
  EXPECT_EQ(Axes(), Vec2(0.0f));
  pointer.MoveTo({225, 180});
  Frame();
  // The offset (25, -20) divided by the range of 50 gives (0.5, -0.4). The knob moves by the same
  // pixels from its rest at (75, 75), to (100, 55).
  EXPECT_NEAR(Axes().x, 0.5f, 1e-5);
  EXPECT_NEAR(Axes().y, -0.4f, 1e-5);
  EXPECT_EQ(stick->handle.Get()->anchoredPosition, Vec2(100.0f, 55.0f));
  pointer.MoveTo({600, 200});  // far past the range: full tilt, the knob at the rim
  Frame();
  EXPECT_EQ(Axes(), Vec2(1.0f, 0.0f));
  // The offset of 400 is cut to the range of 50, so the knob stops at 75 + 50 = 125.
  EXPECT_EQ(stick->handle.Get()->anchoredPosition, Vec2(125.0f, 75.0f));
  pointer.Release({600, 200});
  Frame();
  EXPECT_EQ(Axes(), Vec2(0.0f));
  EXPECT_EQ(stick->handle.Get()->anchoredPosition, Vec2(75.0f, 75.0f));
  EXPECT_FALSE(stick->isHeld());
}

TEST_F(OnScreenTest, TheButtonHoldsItsNamedButtonWhilePressed) {
  pointer.Press({1050, 150});
  Frame();
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_TRUE(button->isHeld());
  pointer.MoveTo({700, 500});  // sliding off doesn't let go
  Frame();
  EXPECT_TRUE(Input::GetButton("Jump"));
  pointer.Release({700, 500});
  Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
}

// A hold-to-fire control tells the game when it goes down and when it comes up, also when it
// hides mid-press, and only once per press.
TEST_F(OnScreenTest, TheButtonRunsItsPressAndReleaseBindings) {
  // The recorder sits on the canvas, not on the button, so it stays active when the button is
  // hidden later.
  HoldRecorder& recorder = canvas->AddComponent<HoldRecorder>();
  const Ref<GameObject> target(canvas);
  button->onPress = {HandlerBinding{target, "HoldRecorder", "Hold", HandlerArg(true)}};
  button->onRelease = {HandlerBinding{target, "HoldRecorder", "Hold", HandlerArg(false)}};
  pointer.Press({1050, 150});
  Frame();
  UiPointer second;
  second.Press({1060, 160});  // a second finger on a held button changes nothing
  Frame();
  EXPECT_EQ(recorder.calls, (std::vector<bool>{true}));
  // The first pointer owns the hold, so its release is the one that runs onRelease.
  pointer.Release({1050, 150});
  Frame();
  EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false}));

  recorder.calls.clear();
  UiPointer finger;
  finger.Press({1050, 150});
  Frame();
  // Hiding the button has to run onRelease by itself. The finger's later release must then add
  // nothing, or the list would end in a second false.
  button->gameObject().SetActive(false);
  Frame();
  finger.Release({1050, 150});
  Frame();
  EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false}));
}

TEST_F(OnScreenTest, DisablingOrDeactivatingMidPressLetsGo) {
  // 50 to the right of the centre is exactly the full range, hence the exact 1.0 below.
  pointer.Press({250, 200});
  Frame();
  ASSERT_EQ(Axes().x, 1.0f);
  // No release has come from the pointer yet: the stick itself must put its axes back to 0, or the
  // game would keep steering.
  stick->SetEnabled(false);
  Frame();
  EXPECT_EQ(Axes(), Vec2(0.0f));
  pointer.Release({250, 200});  // harmless afterwards

  UiPointer finger;
  finger.Press({1050, 150});
  Frame();
  ASSERT_TRUE(Input::GetButton("Jump"));
  button->gameObject().SetActive(false);
  // The button's release is fed like any other change and shows only once a frame has latched it.
  Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(OnScreenTest, ANonInteractableGroupOverAControlIgnoresPresses) {
  // One flag on the canvas covers both controls, since each of them lies below it.
  canvas->AddComponent<CanvasGroup>().interactable = false;
  pointer.Press({250, 200});
  UiPointer finger;
  finger.Press({1050, 150});
  Frame();
  EXPECT_EQ(Axes(), Vec2(0.0f));
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(OnScreenTest, ACopyIsNotHeldAndTheFieldsAreRegistered) {
  // The copy is made in the middle of a press. Settings such as movementRange must come along, but
  // the hold must not: no pointer would ever release the copy.
  pointer.Press({250, 200});
  GameObject& copy = engine.Instantiate(stick->gameObject());
  auto* copied = copy.GetComponent<OnScreenStick>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->isHeld());
  EXPECT_EQ(copied->movementRange, 50.0f);
  const TypeInfo* stickType = ComponentRegistry::Get().Find("OnScreenStick");
  const TypeInfo* buttonType = ComponentRegistry::Get().Find("OnScreenButton");
  ASSERT_NE(stickType, nullptr);
  ASSERT_NE(buttonType, nullptr);
}

}  // namespace
}  // namespace sb::testing

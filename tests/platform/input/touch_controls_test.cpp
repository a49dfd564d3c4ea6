/*
 * Checks when on-screen controls show: they stay hidden through their CanvasGroup until a finger
 * event passes through SdlInput, or until they are set to show always. TouchControls keeps this in
 * static state, so the fixture resets it before and after each test. The group follows only when a
 * frame runs.
 */
#include "platform/input/touch_controls.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/on_screen_controls.h"
#include "platform/input/sdl_input.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/ui_fixture.h"

namespace sb {
namespace {

class TouchControlsTest : public testing::UiTest {
 protected:
  TouchControlsTest() : state(engine.AddSystem<InputSystem>().state()), sdl(state) {
    TouchControls::Reset();
    GameObject& canvas = MakeCanvas("Canvas").gameObject();
    GameObject& controls = Widget("Controls", canvas, {0, 0}, {1280, 720});
    group = &controls.AddComponent<CanvasGroup>();
    controls.AddComponent<TouchControls>();
    fire = &Panel("Fire", controls, {1000, 100}, {200, 200}).AddComponent<OnScreenButton>();
  }
  ~TouchControlsTest() override { TouchControls::Reset(); }
  InputState& state;
  SdlInput sdl;
  CanvasGroup* group = nullptr;
  OnScreenButton* fire = nullptr;
};

TEST_F(TouchControlsTest, HiddenOnADesktopUntilTheFirstTouchAndAlwaysShownWhenAsked) {
  Frames(1);
  EXPECT_EQ(group->alpha(), 0.0f);
  // Transparent alone isn't enough: an unseen control that still blocked raycasts would swallow
  // clicks meant for what lies behind it.
  EXPECT_FALSE(group->blocksRaycasts);
  // Hidden, a control still works for code (the keys and pads reach the same actions).
  fire->OnPointerDown(Vec2(0.0f));
  EXPECT_TRUE(fire->isHeld());
  fire->OnPointerUp(Vec2(0.0f));

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.5f;
  sdl.Handle(finger);
  Frames(1);
  EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_TRUE(group->blocksRaycasts);

  // Forgets the finger seen above, so from here only the always-shown setting asks for the
  // controls.
  TouchControls::Reset();
  TouchControls::SetAlwaysShown(true);  // a phone, or the player's setting
  Frames(1);
  EXPECT_EQ(group->alpha(), 1.0f);
}

}  // namespace
}  // namespace sb

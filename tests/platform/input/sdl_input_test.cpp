// SDL's events as the named input and the UI pointer, fed as built events (no device needed).

#include "platform/input/sdl_input.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/data/registry.h"
#include "platform/input/on_screen_controls.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_fixture.h"
#include "testing/temp_dir.h"

namespace sb {

// Counts clicks on the Play button. The button reaches it by the strings "ClickCounter" and
// "Count", so renaming either side alone breaks the link.
class ClickCounter final : public ComponentOf<ClickCounter> {
 public:
  int clicks = 0;
  void Count() { ++clicks; }
};
SB_REGISTER(ClickCounter) {
  t.Handler("Count", &ClickCounter::Count);
}

namespace {

// Zeroing the event first leaves each field not set here at 0, so a test depends only on what it
// passes in. The other builders do the same.
SDL_Event KeyEvent(SDL_Keycode sym, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Takes window points with y down, as SDL reports them. The device id stays 0, which marks a real
// mouse; the test of copied touches overwrites it.
SDL_Event MouseButtonEvent(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MotionEvent(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Finger positions are fractions of the window, 0 .. 1 with y down, not points as for the mouse.
// The type is passed in because down, motion and up share these fields.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Turns a deflection of -1 .. 1 into SDL's signed 16-bit range. The cast drops the fraction, so
// 0.5 becomes 16383, and the tests on rescaled values allow for a small error.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value * 32767.0f);
  return e;
}

SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// A 1280 x 720 screen in a window of half as many points (a high-density display), with a
// button at the bottom left and an on-screen stick and button on the right.
class SdlInputTest : public testing::UiTest {
 protected:
  // The adapter is built on state, so state must stay declared before sdl: members are initialised
  // in the order of their declaration.
  SdlInputTest() : state(engine.AddSystem<InputSystem>().state()), sdl(state) {
    sdl.SetWindowSize({640, 360}, {1280, 720});
    GameObject& canvas = MakeCanvas("Canvas").gameObject();
    GameObject& play = Panel("Play", canvas, {0, 0}, {200, 100});
    counter = &play.AddComponent<ClickCounter>();
    // The entry names the target object, the component on it, the handler, and an empty argument.
    play.AddComponent<Button>().onClick.push_back(
        {Ref<GameObject>(play), "ClickCounter", "Count", {}});
    stick = &Panel("Stick", canvas, {900, 100}, {200, 200}).AddComponent<OnScreenStick>();
    // The pull, in screen pixels from the centre, that counts as full deflection.
    stick->movementRange = 100.0f;
    fire = &Panel("Fire", canvas, {1100, 500}, {100, 100}).AddComponent<OnScreenButton>();
  }
  // Handle answers whether the event was input at all, so even an event that changes nothing, such
  // as a key repeat, must pass here.
  void Feed(const SDL_Event& e) { EXPECT_TRUE(sdl.Handle(e)); }
  // Ends the last frame and latches the next without running the engine. The new frame stays open
  // afterwards, so down and up flags can be read straight from state, which they can't be after
  // Frames.
  void Latch() {
    state.EndFrame();
    state.Latch();
  }
  // Window points of a screen pixel (y up), for the half-size window.
  static int Px(float x) { return static_cast<int>(x / 2); }
  // Flips y as well as halving it: screen (100, 50), inside the Play panel, becomes window point
  // (50, 335).
  static int Py(float y) { return static_cast<int>((720 - y) / 2); }

  InputState& state;
  SdlInput sdl;
  ClickCounter* counter = nullptr;
  OnScreenStick* stick = nullptr;
  OnScreenButton* fire = nullptr;
};

TEST(SdlKeyTable, LabelsMapToTheTableAndOthersToNothing) {
  EXPECT_EQ(KeyFromSdl(SDLK_a), Key::A);
  EXPECT_EQ(KeyFromSdl(SDLK_z), Key::Z);
  EXPECT_EQ(KeyFromSdl(SDLK_0), Key::Alpha0);
  EXPECT_EQ(KeyFromSdl(SDLK_9), Key::Alpha9);
  EXPECT_EQ(KeyFromSdl(SDLK_SPACE), Key::Space);
  EXPECT_EQ(KeyFromSdl(SDLK_ESCAPE), Key::Escape);
  // Several keys may share one entry, as keypad Enter does with Return, but the right Shift isn't
  // folded into the left one.
  EXPECT_EQ(KeyFromSdl(SDLK_KP_ENTER), Key::Return);
  EXPECT_EQ(KeyFromSdl(SDLK_LSHIFT), Key::LeftShift);
  EXPECT_EQ(KeyFromSdl(SDLK_UP), Key::UpArrow);
  EXPECT_EQ(KeyFromSdl(SDLK_F12), Key::F12);
  EXPECT_EQ(KeyFromSdl(SDLK_RSHIFT), std::nullopt);
  EXPECT_EQ(KeyFromSdl(SDLK_TAB), Key::Tab);
  EXPECT_EQ(KeyFromSdl(SDLK_F5), std::nullopt);
}

TEST_F(SdlInputTest, KeysGoDownAndUpAndRepeatsAreIgnored) {
  Feed(KeyEvent(SDLK_ESCAPE, true));
  Feed(KeyEvent(SDLK_ESCAPE, true, true));
  Latch();
  EXPECT_TRUE(state.GetKeyDown(Key::Escape));
  Latch();
  EXPECT_TRUE(state.GetKey(Key::Escape));
  EXPECT_FALSE(state.GetKeyDown(Key::Escape));
  Feed(KeyEvent(SDLK_ESCAPE, false));
  Latch();
  EXPECT_TRUE(state.GetKeyUp(Key::Escape));
  // Not input: left for the runner.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(sdl.Handle(quit));
}

TEST_F(SdlInputTest, AKeyHeldOnTheKeyboardAndAPadStaysDownUntilBothLetGo) {
  Feed(KeyEvent(SDLK_SPACE, true));
  Feed(PadButton(3, SDL_CONTROLLER_BUTTON_A, true));
  Latch();
  EXPECT_TRUE(state.GetKey(Key::Space));
  EXPECT_TRUE(state.GetButton("Jump"));
  // The pad's A button feeds Space as well. Each source is tracked apart, so letting go of the key
  // alone gives no release.
  Feed(KeyEvent(SDLK_SPACE, false));
  Latch();
  EXPECT_TRUE(state.GetKey(Key::Space));
  Feed(PadButton(3, SDL_CONTROLLER_BUTTON_A, false));
  Latch();
  EXPECT_FALSE(state.GetKey(Key::Space));
  EXPECT_TRUE(state.GetButtonUp("Jump"));
}

TEST_F(SdlInputTest, MousePositionIsFlippedToTheBottomLeftAndScaledToPixels) {
  Feed(MotionEvent(0, 0));
  Latch();
  // The centre of the window point is what gets scaled: (0 + 0.5) x 2 = 1 from the left, and 720 -
  // 1 = 719 from the bottom. In the same way 639 gives 1279.
  EXPECT_EQ(state.mousePosition(), Vec2(1.0f, 719.0f));
  Feed(MotionEvent(639, 359));
  Latch();
  EXPECT_EQ(state.mousePosition(), Vec2(1279.0f, 1.0f));
}

TEST_F(SdlInputTest, MouseButtonsFireAwayFromTheInterfaceAndClickButtonsOnIt) {
  // Over the Play button: a click, no shot.
  Feed(MouseButtonEvent(SDL_BUTTON_LEFT, true, Px(100), Py(50)));
  Feed(MouseButtonEvent(SDL_BUTTON_LEFT, false, Px(100), Py(50)));
  Latch();
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_FALSE(state.GetButtonDown("Fire1"));
  // Over nothing: both buttons fire and nothing is clicked.
  Feed(MouseButtonEvent(SDL_BUTTON_LEFT, true, Px(600), Py(400)));
  Feed(MouseButtonEvent(SDL_BUTTON_RIGHT, true, Px(600), Py(400)));
  Latch();
  EXPECT_TRUE(state.GetButtonDown("Fire1"));
  EXPECT_TRUE(state.GetButtonDown("Fire2"));
  // A release goes to whatever took the press. Judged by its own position, it would leave Fire1
  // held for good and might click Play.
  Feed(MouseButtonEvent(SDL_BUTTON_LEFT, false, Px(100), Py(50)));  // released over the button
  Feed(MouseButtonEvent(SDL_BUTTON_RIGHT, false, Px(100), Py(50)));
  Latch();
  EXPECT_FALSE(state.GetButton("Fire1"));
  EXPECT_FALSE(state.GetButton("Fire2"));
  EXPECT_EQ(counter->clicks, 1);
  // SDL's copy of a touch as mouse events is dropped: the finger events carry it.
  SDL_Event copied = MouseButtonEvent(SDL_BUTTON_LEFT, true, Px(600), Py(400));
  copied.button.which = SDL_TOUCH_MOUSEID;
  Feed(copied);
  Latch();
  EXPECT_FALSE(state.GetButton("Fire1"));
}

TEST_F(SdlInputTest, FingersDriveOnScreenControlsAtOnce) {
  // Stick centre (1000, 200); a finger 50 right and 100 up of it.
  Feed(FingerEvent(SDL_FINGERDOWN, 1, 1000.0f / 1280, 1.0f - 200.0f / 720));
  // The pull of (50, 100) is 111.8 pixels long, beyond the range of 100, so it is cut to length 1
  // with its direction kept: 50 / 111.8 = 0.4472 and 100 / 111.8 = 0.8944.
  Feed(FingerEvent(SDL_FINGERMOTION, 1, 1050.0f / 1280, 1.0f - 300.0f / 720));
  // A second finger in the middle of the Fire panel, down while the first still holds the stick.
  Feed(FingerEvent(SDL_FINGERDOWN, 2, 1150.0f / 1280, 1.0f - 550.0f / 720));
  Latch();
  EXPECT_NEAR(state.GetAxis("Horizontal"), 0.4472f, 1e-3);  // clamped to the circle
  EXPECT_NEAR(state.GetAxis("Vertical"), 0.8944f, 1e-3);
  EXPECT_TRUE(state.GetButtonDown("Fire1"));
  // Lifted in the middle of the screen, far from the stick. The control follows the finger's id,
  // not its position, so the stick still lets go and the other finger keeps firing.
  Feed(FingerEvent(SDL_FINGERUP, 1, 0.5f, 0.5f));
  Latch();
  EXPECT_EQ(state.GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(state.GetButton("Fire1"));
  Feed(FingerEvent(SDL_FINGERUP, 2, 1150.0f / 1280, 1.0f - 550.0f / 720));
  Latch();
  EXPECT_TRUE(state.GetButtonUp("Fire1"));
}

TEST_F(SdlInputTest, TheLeftStickSteersThroughARadialDeadZone) {
  struct Case {
    float x, y, horizontal, vertical;
  };
  // The dead zone is judged by the length of the pull, not axis by axis: (0.15, 0.1) is 0.18 long,
  // under 0.2. The corner is 1.41 long and is cut to 1, or 0.7071 on each axis, with y negated
  // because SDL counts it downwards.
  const Case cases[] = {
      {1.0f, 0.0f, 1.0f, 0.0f},           // full right
      {0.0f, -1.0f, 0.0f, 1.0f},          // pushed away: up is +1
      {0.15f, 0.1f, 0.0f, 0.0f},          // inside the dead zone
      {0.6f, 0.0f, 0.5f, 0.0f},           // rescaled: (0.6 - 0.2) / 0.8
      {-1.0f, 1.0f, -0.7071f, -0.7071f},  // a corner reaches the circle, not beyond
  };
  for (const Case& c : cases) {
    // Both axes are fed in each case, since the pad remembers the one that isn't and would carry
    // it over from the case before.
    Feed(PadAxis(5, SDL_CONTROLLER_AXIS_LEFTX, c.x));
    Feed(PadAxis(5, SDL_CONTROLLER_AXIS_LEFTY, c.y));
    Latch();
    EXPECT_NEAR(state.GetAxis("Horizontal"), c.horizontal, 2e-3) << c.x << "," << c.y;
    EXPECT_NEAR(state.GetAxis("Vertical"), c.vertical, 2e-3) << c.x << "," << c.y;
  }
}

TEST_F(SdlInputTest, TriggersFireAndStartAndBackAreEscape) {
  Feed(PadAxis(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f));
  // Triggers act as buttons past a threshold: 0.3 leaves Fire2 up, while 0.8 further down presses
  // it.
  Feed(PadAxis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.3f));
  Feed(PadButton(1, SDL_CONTROLLER_BUTTON_START, true));
  Latch();
  EXPECT_TRUE(state.GetButton("Fire1"));
  EXPECT_FALSE(state.GetButton("Fire2"));
  EXPECT_TRUE(state.GetKeyDown(Key::Escape));
  Feed(PadButton(1, SDL_CONTROLLER_BUTTON_BACK, true));
  Feed(PadButton(1, SDL_CONTROLLER_BUTTON_START, false));
  Feed(PadAxis(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.8f));
  Latch();
  EXPECT_TRUE(state.GetKey(Key::Escape));  // Back holds it on
  // Start lets go in the same latch in which Back goes down; both feed Escape, so the key never
  // came up and there is no second press.
  EXPECT_FALSE(state.GetKeyDown(Key::Escape));
  EXPECT_TRUE(state.GetButton("Fire2"));
  Feed(PadButton(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
  Latch();
  EXPECT_TRUE(state.GetKey(Key::LeftArrow));
  EXPECT_EQ(state.GetAxis("Horizontal"), -1.0f);  // the arrows' own binding
}

TEST_F(SdlInputTest, APadAtRestLeavesOtherFeedsOfItsAxesAlone) {
  state.SetAxis("Horizontal", 0.5f);  // a script or an on-screen stick
  Feed(PadButton(2, SDL_CONTROLLER_BUTTON_A, true));
  // A resting stick must not write its 0 over the axis, or a pad lying on the desk would cancel
  // the value fed above.
  Feed(PadAxis(2, SDL_CONTROLLER_AXIS_LEFTX, 0.05f));  // jitter inside the dead zone
  Latch();
  EXPECT_EQ(state.GetAxis("Horizontal"), 0.5f);
}

TEST_F(SdlInputTest, AnUnpluggedPadAndLostFocusLetEverythingGo) {
  Feed(PadAxis(4, SDL_CONTROLLER_AXIS_LEFTX, 1.0f));
  Feed(PadAxis(4, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f));
  Latch();
  ASSERT_EQ(state.GetAxis("Horizontal"), 1.0f);
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // On removal SDL gives the instance id, the same number the pad's axis events carry, so it finds
  // the state to release.
  removed.cdevice.which = 4;
  Feed(removed);
  Latch();
  EXPECT_EQ(state.GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(state.GetButton("Fire1"));
  EXPECT_EQ(sdl.gamepadCount(), 0);

  // One held source of each kind: key, mouse button and stick. No up event follows for them, so
  // ReleaseAll alone has to clear all three.
  Feed(KeyEvent(SDLK_w, true));
  Feed(MouseButtonEvent(SDL_BUTTON_RIGHT, true, Px(600), Py(400)));
  Feed(PadAxis(6, SDL_CONTROLLER_AXIS_LEFTY, -1.0f));
  Latch();
  ASSERT_TRUE(state.GetKey(Key::W));
  sdl.ReleaseAll();
  Latch();
  EXPECT_FALSE(state.GetKey(Key::W));
  EXPECT_FALSE(state.GetButton("Fire2"));
  EXPECT_EQ(state.GetAxis("Vertical"), 0.0f);
  // The pad's next move counts again.
  Feed(PadAxis(6, SDL_CONTROLLER_AXIS_LEFTY, -1.0f));
  Latch();
  // The pad repeats the very position it had before the release, so that value must not be skipped
  // as unchanged.
  EXPECT_EQ(state.GetAxis("Vertical"), 1.0f);
}

TEST_F(SdlInputTest, TheWheelScrollsTheScrollViewUnderThePointer) {
  GameObject& canvas = *scene().FindByPath("/Canvas");
  GameObject& view = Panel("View", canvas, {300, 300}, {400, 200});
  GameObject& content = Panel("Content", view, {0, 0}, {1200, 200});
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  scroll.content = Ref<RectTransform>(*content.GetComponent<RectTransform>());
  scroll.vertical = false;  // sideways only: the wheel moves it sideways
  scroll.SetHorizontalNormalizedPosition(0.0f);
  // The wheel event below carries no position, so this motion decides which view scrolls; (500,
  // 400) is the middle of the view.
  Feed(MotionEvent(Px(500), Py(400)));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;  // towards the player
  Feed(wheel);
  // The content is 1200 wide in a view of 400, which leaves 800 to travel. Two notches move it 80
  // pixels, 40 each. No latch is needed, as the scroll happens while the event is handled.
  EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 80.0f / 800.0f, 1e-4);
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

TEST(SdlGamepadMappings, AFileInSdlsDatabaseFormatAddsItsMappingsAndABadOneIsSaid) {
  const testing::TempDir temp("sb-pads");
  const std::string dir = temp.path().string();
  const std::string file = dir + "/gamecontrollerdb.txt";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The first line is a comment in the database format, so one mapping is counted. SDL takes a
    // mapping only where its platform field names the running system.
    std::fputs(
        "# a player's own pad\n"
        "03000000aaaa0000bbbb000000000000,Home-made Pad,a:b0,b:b1,x:b2,y:b3,"
        "leftx:a0,lefty:a1,platform:Linux,\n",
        f);
    // Closing writes out the buffered text, which AddMappings needs when it opens the file by
    // name.
    std::fclose(f);
  }
  EXPECT_EQ(SdlInput::AddMappings(file), 1);
  LogCapture log;
  // A file that can't be read gives -1, which keeps it apart from a readable one that adds no
  // mappings.
  EXPECT_EQ(SdlInput::AddMappings(dir + "/missing.txt"), -1);
  EXPECT_TRUE(log.AnyContaining("missing.txt can't be read"));
}

}  // namespace
}  // namespace sb

/*
 * Feeds an InputState by hand and checks what game code reads once whole engine frames have run.
 * Fed changes wait until a frame latches them, so the tests feed first, run Frames, then read the
 * live state or the snapshots InputProbe took during Update. Down and up flags need the snapshots,
 * because they are over by the time Frames returns. Two plain tests stand apart: one for the key
 * name table, one for reads with no InputSystem installed.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/cursor.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

// Records, in each Update, what game code would see through Input.
class InputProbe final : public ComponentOf<InputProbe> {
 public:
  // One frame's reads. Update fills it by position, so a field added or moved here must move in
  // that brace list too.
  struct Seen {
    bool held, down, up;
    bool jump, jumpDown;
    float horizontal;
  };
  void Update() override {
    frames.push_back({Input::GetKey(Key::Space), Input::GetKeyDown(Key::Space),
                      Input::GetKeyUp(Key::Space), Input::GetButton("Jump"),
                      Input::GetButtonDown("Jump"), Input::GetAxis("Horizontal")});
  }
  std::vector<Seen> frames;
};

class InputTest : public testing::EngineTest {
 protected:
  // The engine belongs to the base fixture and so exists by now; state refers into the system it
  // has just been given, which is why it is bound in the initializer list.
  InputTest() : state(engine.AddSystem<InputSystem>().state()) {
    probe = &Create("Probe").AddComponent<InputProbe>();
  }
  InputState& state;
  InputProbe* probe = nullptr;
};

TEST(KeyTable, NamesRoundTripAndUnknownNamesAreRejected) {
  // Going from name to key and back also catches two names that share a key, since KeyName can
  // give back only one of them.
  for (std::string_view name : AllKeyNames()) {
    auto key = KeyFromName(name);
    ASSERT_TRUE(key.has_value()) << name;
    EXPECT_EQ(KeyName(*key), name);
  }
  for (const char* name : {"Space", "Escape", "Q", "C", "LeftShift", "Return", "A", "Z", "Alpha0",
                           "Alpha9", "UpArrow", "LeftArrow", "F11", "F12"})
    EXPECT_TRUE(KeyFromName(name).has_value()) << name;
  // A name must match whole and in case: "space" fails where "Space" passes, and "Shift" doesn't
  // stand for "LeftShift".
  for (const char* name : {"", "space", "Alpha10", "F13", "Shift", "AA"})
    EXPECT_FALSE(KeyFromName(name).has_value()) << name;
}

TEST_F(InputTest, LockedMouseMotionFeedsTheMouseAxesWithSensitivityAndInversion) {
  struct Case {
    float sensitivity;
    bool invertY;
    Vec2 motion;  // points, y down
    float x, y;
  };
  // Expected values are points x 0.1 x sensitivity, with y negated because the motion counts
  // downwards: -4 points at 2.5 give +1. Inversion undoes the negation, so 20 points give +2. The
  // last case is held to sensitivity 5, so 1 point gives 0.5.
  const Case cases[] = {
      {1.0f, false, {10.0f, 20.0f}, 1.0f, -2.0f},
      {2.5f, false, {10.0f, -4.0f}, 2.5f, 1.0f},
      {1.0f, true, {0.0f, 20.0f}, 0.0f, 2.0f},
      {9.0f, false, {1.0f, 0.0f}, 0.5f, 0.0f},  // sensitivity kept within 0.1 .. 5
  };
  Cursor::SetLockState(CursorLockMode::Locked);
  for (const Case& c : cases) {
    state.SetLookSettings(c.sensitivity, c.invertY);
    state.AddMouseMotion(c.motion * 0.5f);
    state.AddMouseMotion(c.motion * 0.5f);  // what comes between two frames adds up
    Frames(1);
    EXPECT_FLOAT_EQ(state.GetAxis("Mouse X"), c.x) << c.sensitivity;
    EXPECT_FLOAT_EQ(state.GetAxis("Mouse Y"), c.y) << c.sensitivity;
    Frames(1);
    EXPECT_EQ(state.GetAxis("Mouse X"), 0.0f);  // motion lasts its frame
  }
  // A fed value stays under the motion.
  state.SetLookSettings(1.0f, false);
  state.SetAxis("Mouse X", 0.25f);
  state.AddMouseMotion({5.0f, 0.0f});
  Frames(1);
  // 0.25 fed plus 5 points x 0.1 makes 0.75; a frame later the motion is spent and the fed part
  // remains.
  EXPECT_FLOAT_EQ(state.GetAxis("Mouse X"), 0.75f);
  Frames(1);
  EXPECT_FLOAT_EQ(state.GetAxis("Mouse X"), 0.25f);

  // With the pointer free the motion belongs to the interface.
  state.SetAxis("Mouse X", 0.0f);
  Cursor::SetLockState(CursorLockMode::None);
  state.AddMouseMotion({50.0f, 50.0f});
  Frames(1);
  EXPECT_EQ(state.GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(state.mouseDelta(), Vec2(0.0f));
  // The lock is set through static calls, not on this fixture's engine, so it is put back before
  // another test runs.
  Cursor::Reset();
}

TEST_F(InputTest, DownAndUpLastExactlyOneFrameEach) {
  state.SetKey(Key::Space, true);
  Frames(3);
  state.SetKey(Key::Space, false);
  Frames(2);
  // Stops the test on a wrong count, since the loop below indexes all five snapshots.
  ASSERT_EQ(probe->frames.size(), 5u);
  // Indexed by frame: the press is latched in frame 0 and the release in frame 3, where held is
  // already false while up is true.
  const bool held[] = {true, true, true, false, false};
  const bool down[] = {true, false, false, false, false};
  const bool up[] = {false, false, false, true, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(probe->frames[i].held, held[i]) << i;
    EXPECT_EQ(probe->frames[i].down, down[i]) << i;
    EXPECT_EQ(probe->frames[i].up, up[i]) << i;
  }
}

TEST_F(InputTest, TapIsDownInOneFrameAndUpInTheNext) {
  // A tap feeds press and release together; latching spreads them over two frames so that neither
  // is missed.
  state.TapKey(Key::Space);
  Frames(3);
  ASSERT_EQ(probe->frames.size(), 3u);
  EXPECT_TRUE(probe->frames[0].held && probe->frames[0].down);
  EXPECT_TRUE(!probe->frames[1].held && probe->frames[1].up);
  EXPECT_FALSE(probe->frames[2].held || probe->frames[2].down || probe->frames[2].up);
}

TEST_F(InputTest, ChangesFedBetweenTwoFramesAreNotLost) {
  // Press, release and press again before a frame runs: each shows in a frame of its own.
  state.SetKey(Key::Space, true);
  state.SetKey(Key::Space, false);
  state.SetKey(Key::Space, true);
  Frames(4);
  ASSERT_EQ(probe->frames.size(), 4u);
  EXPECT_TRUE(probe->frames[0].down);
  EXPECT_TRUE(probe->frames[1].up);
  EXPECT_TRUE(probe->frames[2].down);
  // The fourth frame has no change left to latch, so the second press has become a plain hold.
  EXPECT_TRUE(probe->frames[3].held);
  EXPECT_FALSE(probe->frames[3].down);
}

TEST_F(InputTest, RepeatingTheHeldStateIsNoNewPress) {
  state.SetKey(Key::Space, true);
  Frames(1);
  state.SetKey(Key::Space, true);
  Frames(1);
  EXPECT_TRUE(probe->frames[1].held);
  EXPECT_FALSE(probe->frames[1].down);
}

TEST_F(InputTest, DownIsNotSeenBeforeTheFrameLatchesOrAfterItEnds) {
  state.SetKey(Key::Escape, true);
  EXPECT_FALSE(state.GetKey(Key::Escape));  // fed, not yet latched
  Frames(1);
  EXPECT_TRUE(state.GetKey(Key::Escape));
  EXPECT_FALSE(state.GetKeyDown(Key::Escape));  // the frame that saw it is over
}

TEST_F(InputTest, NamedButtonsAndTheJumpKey) {
  state.TapButton("Fire1");
  state.SetKey(Key::Space, true);
  Frames(1);
  EXPECT_TRUE(probe->frames[0].jump);
  // Only Space was fed, so both Jump reads come from the key bound to that button.
  EXPECT_TRUE(probe->frames[0].jumpDown);
  // Fire1 was latched down in frame 1 and released in frame 2.
  Frames(1);
  EXPECT_FALSE(state.GetButton("Fire1"));
  EXPECT_FALSE(state.GetButton("NeverFed"));
  // Jump stays held while Space is, even though the button itself was never fed.
  state.SetButton("Jump", true);
  state.SetKey(Key::Space, false);
  Frames(1);
  EXPECT_TRUE(probe->frames[2].jump);
  // Button and key swap within one latch, so Jump is held throughout and the handover counts as no
  // new press.
  EXPECT_FALSE(probe->frames[2].jumpDown);
}

TEST_F(InputTest, AxesHoldTheirValueAndKeysTakeOverWhenStronger) {
  state.SetAxis("Horizontal", 0.25f);
  Frames(2);
  EXPECT_FLOAT_EQ(probe->frames[0].horizontal, 0.25f);
  EXPECT_FLOAT_EQ(probe->frames[1].horizontal, 0.25f);
  state.SetKey(Key::LeftArrow, true);
  Frames(1);
  EXPECT_FLOAT_EQ(probe->frames[2].horizontal, -1.0f);
  state.SetKey(Key::LeftArrow, false);
  state.SetKey(Key::A, true);
  state.SetKey(Key::D, true);  // opposite keys cancel: the fed value shows again
  Frames(2);
  // Index 4 is the last of the 2 + 1 + 2 frames run so far.
  EXPECT_FLOAT_EQ(probe->frames[4].horizontal, 0.25f);
  // Fed values are kept within -1 .. 1, so 7 reads as 1 and -3 as -1. An axis nobody has fed reads
  // 0.
  state.SetAxis("Horizontal", 7.0f);
  state.SetAxis("Vertical", -3.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(state.GetAxis("Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(state.GetAxis("Vertical"), -1.0f);
  EXPECT_FLOAT_EQ(state.GetAxis("Unknown"), 0.0f);
}

TEST_F(InputTest, PointerAndResolution) {
  state.SetMousePosition({320.0f, 200.5f});
  // The position is latched like the keys, so it still reads as the origin until a frame runs.
  EXPECT_EQ(Input::mousePosition(), Vec2(0.0f));
  Frames(1);
  EXPECT_EQ(Input::mousePosition(), Vec2(320.0f, 200.5f));
  EXPECT_EQ(Input::screenWidth(), 1280);
  EXPECT_EQ(Input::screenHeight(), 720);
  Input::SetResolution(1920, 1080, true, 0);
  // Unlike fed input, a new resolution shows at once, with no frame in between.
  EXPECT_EQ(state.screenWidth(), 1920);
  EXPECT_TRUE(state.fullScreen());
  Input::SetResolution(0, 1080);  // refused, logged
  EXPECT_EQ(state.screenWidth(), 1920);
  EXPECT_TRUE(log.AnyContaining("not a screen size"));
}

TEST_F(InputTest, UnknownKeyNamesReadFalseAndAreLoggedOnce) {
  state.SetKey(Key::Q, true);
  Frames(1);
  EXPECT_TRUE(Input::GetKey("Q"));
  EXPECT_FALSE(Input::GetKeyDown("Q"));
  EXPECT_FALSE(Input::GetKey("Shift"));
  EXPECT_FALSE(Input::GetKeyDown("Shift"));
  // Both reads of the bad name share one log entry, so polling it in each frame wouldn't flood the
  // log.
  EXPECT_EQ(log.Count("Input: unknown key name 'Shift'"), 1);
}

TEST(InputWithoutSystem, ReadsAreNeutral) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  EXPECT_EQ(Input::Installed(), nullptr);
  EXPECT_FALSE(Input::GetButton("Fire1"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  // With no system to hold it the request changes nothing, and the width stays at 1280.
  Input::SetResolution(800, 600);
  EXPECT_EQ(Input::screenWidth(), 1280);
  Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace sb

// Controls as data: the defaults file, the player's saved changes, and gamepad buttons through
// SDL's controller events (built, no device needed).

#include "platform/input/bindings.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/input/sdl_input.h"
#include "platform/store/memory_preference_store.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

// The three entries differ on purpose: Jump has a label, a fixed key and an empty key list, Car
// leaves out label and fixed, and Pause has two pad buttons. Tests below rely on this order, these
// names and these defaults, so a change here reaches most of them.
constexpr std::string_view kFile = R"({"actions": [
  {"name": "Jump", "label": "Jump / slam", "fixed": ["Space"], "keys": [], "pad": ["A"]},
  {"name": "Car", "keys": ["Alpha2"], "pad": ["DPadRight"]},
  {"name": "Pause", "keys": ["P"], "pad": ["Start", "Back"]}
]})";

// An EXPECT failure doesn't end the test, so a failed parse hands back empty Bindings instead of
// dereferencing an empty result.
Bindings Defaults() {
  std::string error;
  auto b = Bindings::Parse("bindings.json", kFile, error);
  EXPECT_TRUE(b) << error;
  return b ? *b : Bindings();
}

// The pad argument becomes the event's instance id, which lets one test play several gamepads with
// no device attached.
SDL_Event PadButtonEvent(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

TEST(BindingsFile, ReadsActionsAndNamesTheFileAndPlaceOfEveryProblem) {
  const Bindings b = Defaults();
  ASSERT_EQ(b.actions().size(), 3u);
  const ActionBinding& jump = b.actions()[0];
  EXPECT_EQ(jump.label, "Jump / slam");
  EXPECT_EQ(jump.fixed, std::vector<std::string>{"Space"});
  EXPECT_TRUE(jump.keys.empty());
  EXPECT_EQ(jump.pads, std::vector<PadButton>{PadButton::A});
  EXPECT_EQ(b.Find("Car")->label, "Car");  // the name when there is no label
  EXPECT_EQ(b.Find("Pause")->pads, (std::vector<PadButton>{PadButton::Start, PadButton::Back}));
  EXPECT_EQ(b.Find("Nothing"), nullptr);

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"[]", "f.json: /actions: expected a list of actions"},
      {R"({"actions": [{"keys": []}]})", "f.json: /actions/0: \"name\" is missing"},
      {R"({"actions": [{"name": "A", "keys": ["Alpha12"]}]})",
       "f.json: /actions/0/keys/0: unknown key \"Alpha12\""},
      {R"({"actions": [{"name": "A", "pad": ["Z"]}]})",
       "f.json: /actions/0/pad/0: unknown gamepad button \"Z\""},
      {R"({"actions": [{"name": "A"}, {"name": "A"}]})",
       "f.json: /actions/1/name: \"A\" is listed twice"},
      {R"({"actions": [{"name": "A", "keys": "Q"}]})",
       "f.json: /actions/0/keys: expected a list of names"},
  };
  // Each message is compared whole: file name, then the path to the offending element counted from
  // 0, then the problem. The repeated "A" is therefore reported at /actions/1, the second entry,
  // not the first.
  for (const auto& c : bad) {
    std::string error;
    EXPECT_FALSE(Bindings::Parse("f.json", c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_FALSE(Bindings::Parse("f.json", "{", error));
  // A result of 0 from rfind with start 0 means "begins with", so the wording after this prefix is
  // left open.
  EXPECT_EQ(error.rfind("f.json: /: invalid JSON", 0), 0u) << error;
}

TEST(BindingsStore, ChangesAreSavedUnderTheirOwnKeysAndWinOverTheFileUntilReset) {
  MemoryPreferenceStore store;
  store.SetString("Music", "kept");
  Bindings b = Defaults();
  // Rebind replaces both lists: DPadRight is gone afterwards, and Alpha2 stays only because it is
  // passed again.
  EXPECT_TRUE(b.Rebind("Car", {Key::C, Key::Alpha2}, {PadButton::Y}, store));
  EXPECT_FALSE(b.Rebind("Boat", {Key::B}, {}, store));
  // Key names keep the order given, joined by commas, with a semicolon before the pad half.
  EXPECT_EQ(store.GetString("Binding.Car"), "keys=C,Alpha2;pad=Y");

  Bindings next = Defaults();
  next.LoadOverrides(store);
  EXPECT_EQ(next.Find("Car")->keys, (std::vector<Key>{Key::C, Key::Alpha2}));
  EXPECT_EQ(next.Find("Car")->pads, std::vector<PadButton>{PadButton::Y});
  EXPECT_EQ(next.Find("Jump")->pads, std::vector<PadButton>{PadButton::A});
  // Nothing bound at all is a choice too.
  next.Rebind("Jump", {}, {}, store);
  // A saved empty binding has to differ from no saved binding: with nothing saved, Jump would come
  // back with pad A.
  Bindings third = Defaults();
  third.LoadOverrides(store);
  EXPECT_TRUE(third.Find("Jump")->pads.empty());

  // The reset acts on the store and on this object alike. Car returns to Alpha2 without a reload,
  // while the unrelated Music entry survives.
  next.ResetAll(store);
  EXPECT_FALSE(store.HasKey("Binding.Car"));
  EXPECT_FALSE(store.HasKey("Binding.Jump"));
  EXPECT_EQ(store.GetString("Music"), "kept");
  EXPECT_EQ(next.Find("Car")->keys, std::vector<Key>{Key::Alpha2});
}

TEST(BindingsStore, ADamagedSavedBindingKeepsTheDefault) {
  LogCapture log;
  MemoryPreferenceStore store;
  // A saved text is taken whole or not at all. In "keys=;pad=Z" the empty key list would be valid
  // alone, but the unknown button Z means Car still keeps Alpha2.
  for (const char* text : {"keys=Q", "keys=Nope;pad=A", "keys=;pad=Z", "garbage"}) {
    store.SetString("Binding.Car", text);
    Bindings b = Defaults();
    b.LoadOverrides(store);
    EXPECT_EQ(b.Find("Car")->keys, std::vector<Key>{Key::Alpha2}) << text;
    EXPECT_TRUE(log.AnyContaining("the saved binding Binding.Car")) << text;
  }
}

// What game code saw go down and up, in the frame it saw it.
class EdgeProbe final : public ComponentOf<EdgeProbe> {
 public:
  std::vector<std::string> names;
  std::set<std::string> down, up;
  // Both sets are emptied on each update, so they hold only the latest frame's edges. A test must
  // look at them before it runs another frame.
  void Update() override {
    down.clear();
    up.clear();
    for (const std::string& n : names) {
      if (Input::GetButtonDown(n)) down.insert(n);
      if (Input::GetButtonUp(n)) up.insert(n);
    }
  }
};

class BoundInputTest : public testing::EngineTest {
 protected:
  // The members initialize in declaration order, and both system and sdl need state, so state must
  // stay declared first.
  BoundInputTest()
      : state(engine.AddSystem<InputSystem>().state()),
        system(engine.AddSystem<BindingsSystem>(Defaults(), state)),
        sdl(state) {
    // This callback is how sdl receives the pad bindings; without it, pad buttons would not follow
    // a rebind.
    system.OnChange([this](const Bindings& b) { sdl.SetPadBindings(b); });
    probe = &Create("Probe").AddComponent<EdgeProbe>();
    probe->names = {"Jump", "Car", "Pause", "UI Submit", "UI Right", "UI Down"};
  }
  bool Down(const std::string& name) const { return probe->down.count(name) > 0; }
  bool Up(const std::string& name) const { return probe->up.count(name) > 0; }
  void Feed(const SDL_Event& e) { EXPECT_TRUE(sdl.Handle(e)); }
  InputState& state;
  BindingsSystem& system;
  SdlInput sdl;
  MemoryPreferenceStore store;
  EdgeProbe* probe = nullptr;
};

TEST_F(BoundInputTest, KeysHoldTheirActionsAndARebindTakesOverAtOnce) {
  state.TapKey(Key::Alpha2);
  Frames(1);
  EXPECT_TRUE(Down("Car"));
  system.bindings().Rebind("Car", {Key::K}, {}, store);
  system.Apply();
  // Alpha2 stays held from here on, so the later press of Car can only come from K.
  state.SetKey(Key::Alpha2, true);
  Frames(1);
  EXPECT_FALSE(state.GetButton("Car"));
  state.SetKey(Key::K, true);
  Frames(1);
  EXPECT_TRUE(Down("Car"));
  EXPECT_TRUE(state.GetButton("Jump") == state.GetKey(Key::Space));  // the built-in stays
  state.SetKey(Key::Space, true);
  Frames(1);
  EXPECT_TRUE(state.GetButton("Jump"));
}

TEST_F(BoundInputTest, GamepadButtonsHoldTheirActionsAndTheMenuButtons) {
  Feed(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_A, true));
  Frames(1);
  EXPECT_TRUE(Down("Jump"));
  EXPECT_TRUE(Down("UI Submit"));
  EXPECT_FALSE(state.GetKey(Key::Space));  // bound, the pad no longer stands in for keys
  Feed(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_A, false));
  Feed(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
  Frames(1);
  EXPECT_TRUE(Up("Jump"));
  EXPECT_TRUE(Down("Car"));
  EXPECT_TRUE(Down("UI Right"));
  EXPECT_FALSE(state.GetKey(Key::RightArrow));

  // Two buttons of one action, on two pads: held until both let go.
  Feed(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_START, true));
  // Pad 1 is still holding Back when pad 0 releases Start, so Pause remains held.
  Feed(PadButtonEvent(1, SDL_CONTROLLER_BUTTON_BACK, true));
  Frames(1);
  EXPECT_TRUE(Down("Pause"));
  Feed(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_START, false));
  Frames(1);
  EXPECT_TRUE(state.GetButton("Pause"));

  // Unplugged: what it held lets go.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // For a removal event SDL puts the instance id here, the same number the button events carry, so
  // this unplugs the pad holding Back.
  removed.cdevice.which = 1;
  Feed(removed);
  Frames(1);
  EXPECT_TRUE(Up("Pause"));

  // Rebound while held: the old action lets go, the new one takes the button.
  system.bindings().Rebind("Car", {}, {PadButton::X}, store);
  // DPadRight on pad 0 has been down since it pressed Car and is never released, so only the
  // rebind can end that hold.
  system.Apply();
  Frames(1);
  EXPECT_FALSE(state.GetButton("Car"));
  Feed(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_X, true));
  Frames(1);
  EXPECT_TRUE(Down("Car"));
}

TEST_F(BoundInputTest, TheLeftStickMovesTheMenuFocusPastHalfWay) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  e.caxis.value = 10000;  // a third of the way down: steers, doesn't move the focus
  Feed(e);
  Frames(1);
  EXPECT_FALSE(state.GetButton("UI Down"));
  // SDL counts a downward stick as positive, while the Vertical axis is negative for down, so the
  // sign flips on the way.
  EXPECT_LT(state.GetAxis("Vertical"), 0.0f);
  // SDL axes reach 32767, so this is about 0.92 of full travel, past the halfway point that 10000
  // (about 0.31) fell short of.
  e.caxis.value = 30000;
  Feed(e);
  Frames(1);
  EXPECT_TRUE(Down("UI Down"));
}

}  // namespace
}  // namespace sb

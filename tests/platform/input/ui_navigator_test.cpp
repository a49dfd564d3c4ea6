// Menus without a mouse: the focus over what the pointer could use, moved and pressed by keys
// and the gamepad's menu buttons.

#include "platform/input/ui_navigator.h"

#include <gtest/gtest.h>

#include "platform/data/registry.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_fixture.h"

namespace sb {

class NavPresses final : public ComponentOf<NavPresses> {
 public:
  std::vector<std::string> pressed;
  void Press(const std::string& name) { pressed.push_back(name); }
};
SB_REGISTER(NavPresses) {
  t.Handler("Press", &NavPresses::Press);
}

namespace {

// A menu: Play and Shop side by side at the top, Quit below Play; a dialog with OK and a
// Close marked as back, shown over the menu when asked; a volume slider under Quit.
class UiNavigatorTest : public testing::UiTest {
 protected:
  UiNavigatorTest()
      : nav(engine.AddSystem<UiNavigator>()), state(engine.AddSystem<InputSystem>().state()) {
    canvas = &MakeCanvas("Canvas").gameObject();
    presses = &canvas->AddComponent<NavPresses>();
    AddButton("Play", *canvas, {200, 500});
    AddButton("Shop", *canvas, {700, 500});
    AddButton("Quit", *canvas, {200, 300});
    GameObject& volume = Panel("Volume", *canvas, {200, 100}, {400, 60});
    slider = &volume.AddComponent<Slider>();
    dialog = &Panel("Dialog", *canvas, {100, 50}, {1000, 600});
    AddButton("OK", *dialog, {100, 100});
    closeButton = &AddButton("Close", *dialog, {600, 100});
    closeButton->gameObject().AddComponent<NavigationBack>();
    dialog->SetActive(false);
    Frames(1);
  }
  ~UiNavigatorTest() override { Cursor::Reset(); }

  Button& AddButton(const std::string& name, GameObject& parent, Vec2 min) {
    GameObject& o = Panel(name, parent, min, {300, 100});
    Button& b = o.AddComponent<Button>();
    b.onClick.push_back({Ref<GameObject>(*canvas), "NavPresses", "Press", HandlerArg(name)});
    return b;
  }
  std::string Focused() const {
    const Selectable* s = nav.focused();
    return s && nav.showing() ? s->gameObject().name() : "none";
  }
  void Tap(Key key) {
    state.TapKey(key);
    Frames(2);
  }
  void TapButton(const char* name) {
    state.TapButton(name);
    Frames(2);
  }

  UiNavigator& nav;
  InputState& state;
  GameObject* canvas = nullptr;
  GameObject* dialog = nullptr;
  NavPresses* presses = nullptr;
  Button* closeButton = nullptr;
  Slider* slider = nullptr;
};

TEST_F(UiNavigatorTest, TabGoesInReadingOrderAndArrowsToTheNearestThatWay) {
  EXPECT_EQ(Focused(), "none");  // nothing shows before the first key
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "Play");
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "Shop");
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "Quit");
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "Volume");
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "Play");  // round again
  state.SetKey(Key::LeftShift, true);
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "Volume");
  state.SetKey(Key::LeftShift, false);

  Tap(Key::UpArrow);
  EXPECT_EQ(Focused(), "Quit");
  Tap(Key::RightArrow);  // the slider lies just right of Quit, but more below than right
  EXPECT_EQ(Focused(), "Shop");
  Tap(Key::UpArrow);
  EXPECT_EQ(Focused(), "Shop");  // nothing that way: it stays
  TapButton("UI Left");          // the gamepad's d-pad
  EXPECT_EQ(Focused(), "Play");
  TapButton("UI Down");
  EXPECT_EQ(Focused(), "Quit");
  // The focus shows as a frame on the widget.
  const GameObject* frame = nav.focused()->gameObject().children().back().get();
  EXPECT_EQ(frame->name(), "FocusFrame");
  EXPECT_TRUE(frame->activeSelf());
}

TEST_F(UiNavigatorTest, SubmitPressesSlidersMoveAndBackPressesThePanelsBackButton) {
  Tap(Key::Tab);
  Tap(Key::Return);
  EXPECT_EQ(presses->pressed, std::vector<std::string>{"Play"});
  TapButton("UI Submit");
  EXPECT_EQ(presses->pressed.size(), 2u);
  Tap(Key::Escape);  // no back on this panel
  EXPECT_EQ(presses->pressed.size(), 2u);

  Tap(Key::DownArrow);
  Tap(Key::DownArrow);
  EXPECT_EQ(Focused(), "Volume");
  slider->SetValue(0.5f);
  Tap(Key::RightArrow);
  EXPECT_FLOAT_EQ(slider->value(), 0.6f);
  Tap(Key::LeftArrow);
  Tap(Key::LeftArrow);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);

  // A dialog over the menu: only its buttons take the focus, Escape or B closes it.
  dialog->SetActive(true);
  Frames(1);
  EXPECT_EQ(Focused(), "none");  // the slider under it let go of the focus
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "OK");
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "Close");
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "OK");
  TapButton("UI Cancel");
  Tap(Key::Escape);
  EXPECT_EQ(presses->pressed, (std::vector<std::string>{"Play", "Play", "Close", "Close"}));
  nav.SetEscapeIsBack(false);  // Android: Escape is the game's own back key
  Tap(Key::Escape);
  EXPECT_EQ(presses->pressed.size(), 4u);
}

TEST_F(UiNavigatorTest, ADialogThatOpensTakesTheFocusWhereItOffersItOnlyWhileKeysAreInUse) {
  Button& close = *closeButton;
  dialog->SetActive(true);  // opened by a click: the mouse is in use
  nav.Offer(close);
  Frames(1);
  EXPECT_EQ(Focused(), "none");
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "OK");  // the first key starts in reading order

  dialog->SetActive(false);
  Frames(1);
  Tap(Key::Tab);
  ASSERT_EQ(Focused(), "Play");
  dialog->SetActive(true);  // opened from the keys: the focus goes where the dialog says
  nav.Offer(close);
  Frames(1);
  EXPECT_EQ(Focused(), "Close");
  Tap(Key::Return);
  EXPECT_EQ(presses->pressed, std::vector<std::string>{"Close"});
}

TEST_F(UiNavigatorTest, TheMouseOrALockedCursorHideTheFocus) {
  Tap(Key::Tab);
  ASSERT_EQ(Focused(), "Play");
  state.SetMousePosition({5.0f, 5.0f});
  Frames(1);
  EXPECT_EQ(Focused(), "none");
  Tap(Key::DownArrow);  // the first key shows where the focus was
  EXPECT_EQ(Focused(), "Play");
  Tap(Key::DownArrow);
  EXPECT_EQ(Focused(), "Quit");

  Cursor::SetLockState(CursorLockMode::Locked);  // in play the arrows steer
  Frames(1);
  EXPECT_EQ(Focused(), "none");
  Tap(Key::Return);
  Tap(Key::Tab);
  EXPECT_EQ(Focused(), "none");
  EXPECT_TRUE(presses->pressed.empty());
}

}  // namespace
}  // namespace sb

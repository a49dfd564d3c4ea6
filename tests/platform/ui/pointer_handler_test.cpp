// A press on a pointer handler goes to it alone, from press to release, in canvas points.

#include "platform/ui/pointer_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "ui_fixture.h"

namespace sb::testing {
namespace {

// Writes each call down as text in order, so one comparison covers the kind, the place and the
// sequence of the calls.
class Follower final : public ComponentOf<Follower>, public PointerHandler {
 public:
  void OnPointerDown(const Vec2& p) override { seen.push_back("down " + Text(p)); }
  void OnPointerDrag(const Vec2& p) override { seen.push_back("drag " + Text(p)); }
  void OnPointerUp(const Vec2& p) override { seen.push_back("up " + Text(p)); }
  static std::string Text(const Vec2& p) {
    // The casts cut off fractions, so a point that is off by less than one unit can pass
    // unnoticed.
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
  std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

class PointerHandlerTest : public UiTest {
 protected:
  PointerHandlerTest() {
    // The pad covers (100, 100) to (300, 300), so a press at (150, 150) lands on it.
    canvas = &MakeCanvas("Canvas").gameObject();
    GameObject& pad = Panel("Pad", *canvas, {100, 100}, {200, 200});
    follower = &pad.AddComponent<Follower>();
  }
  GameObject* canvas = nullptr;
  Follower* follower = nullptr;
  UiPointer pointer;
};

TEST_F(PointerHandlerTest, FollowsEveryMoveFromPressToReleaseWherever) {
  pointer.Press({150, 150});
  pointer.MoveTo({152, 151});  // under the drag threshold still counts
  pointer.MoveTo({900, 600});  // off the handler too
  pointer.Release({900, 600});
  EXPECT_EQ(follower->seen, (Seen{"down 150,150", "drag 152,151", "drag 900,600", "up 900,600"}));
}

TEST_F(PointerHandlerTest, PointsAreInTheCanvasOfAScaledScreen) {
  // On this screen the canvas is scaled by 2, so (300, 300) arrives as (150, 150).
  SetScreenSize({2560, 1440});
  pointer.Press({300, 300});
  pointer.Release({300, 300});
  EXPECT_EQ(follower->seen, (Seen{"down 150,150", "up 150,150"}));
}

TEST_F(PointerHandlerTest, ASecondPressLetsGoOfTheFirst) {
  pointer.Press({150, 150});
  pointer.Press({200, 200});
  // The up comes before the new down and carries the old press's point.
  EXPECT_EQ(follower->seen, (Seen{"down 150,150", "up 150,150", "down 200,200"}));
}

TEST_F(PointerHandlerTest, ANearerButtonTakesTheClickAndAHandlerOverAButtonTakesThePress) {
  GameObject& pad = follower->gameObject();
  // Positions are relative to the parent, so the knob covers (100, 100) to (150, 150) and (120,
  // 120) lies on it.
  GameObject& knob = Panel("Knob", pad, {0, 0}, {50, 50});
  Button& button = knob.AddComponent<Button>();
  pointer.Press({120, 120});  // on the knob, a button inside the handler
  EXPECT_EQ(button.state(), Selectable::State::Pressed);
  pointer.Release({120, 120});
  EXPECT_TRUE(follower->seen.empty());

  GameObject& panel = Panel("ButtonPanel", *canvas, {500, 100}, {200, 200});
  Button& outer = panel.AddComponent<Button>();
  // Now the handler is the child and the button its parent. It covers (500, 100) to (600, 200), so
  // the press goes to it and the button stays unpressed.
  Follower& inner = Panel("Inner", panel, {0, 0}, {100, 100}).AddComponent<Follower>();
  pointer.Press({550, 150});
  EXPECT_EQ(inner.seen, Seen{"down 550,150"});
  EXPECT_NE(outer.state(), Selectable::State::Pressed);
}

TEST_F(PointerHandlerTest, AHandlerGoneMidPressIsLeftAlone) {
  pointer.Press({150, 150});
  // follower dangles from here on and must not be read; the pointer has to notice that its handler
  // is gone before it moves or releases.
  engine.DestroyImmediate(follower->gameObject());
  pointer.MoveTo({160, 160});
  EXPECT_FALSE(pointer.Release({160, 160}));
}

}  // namespace
}  // namespace sb::testing

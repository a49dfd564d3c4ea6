/*
 * Puts a robot, a car and a jet into one physics world and checks that a key tap moves input and
 * the active view together from one to the next. The fixture gives each its own key, view object
 * and slot in the switcher. The test then taps keys, steps frames and reads back the input flags,
 * the views and the jet's body.
 */
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "platform/kits/control_switcher/control_switcher.h"

namespace sb::testing {
namespace {

class ControlSwitcherTest : public KitWorldTest {
 protected:
  ControlSwitcherTest() : robot(Robot(Vec3(0.0f))), car(Car(Vec3(10.0f, 0.3f, 0.0f))), jet(Jet()) {
    auto made = std::make_unique<ControlSwitcher>();
    const Key keys[] = {Key::Alpha1, Key::Alpha2, Key::Alpha3};
    GameObject* targets[] = {&robot.gameObject(), &car.gameObject(), &jet.gameObject()};
    for (int i = 0; i < 3; ++i) {
      views[i] = &Create("View" + std::to_string(i + 1));
      // Only the jet's slot (i == 2) sets the last flag, and its body is expected to be kinematic
      // whenever another slot has control.
      made->slots.push_back(
          {NamedKey{keys[i]}, Ref<GameObject>(targets[i]), Ref<GameObject>(views[i]), i == 2});
    }
    switcher = &static_cast<ControlSwitcher&>(Create("Controls").AddComponent(std::move(made)));
  }
  Rigidbody& JetBody() const { return *jet.gameObject().GetComponent<Rigidbody>(); }

  ThirdPersonCharacter& robot;
  VehicleController& car;
  JetFlightController& jet;
  GameObject* views[3] = {};
  ControlSwitcher* switcher = nullptr;
};

TEST_F(ControlSwitcherTest, KeysHandControlAndTheViewToOneKitAtATime) {
  Frames(2);
  EXPECT_TRUE(robot.inputEnabled);
  EXPECT_FALSE(car.inputEnabled);
  EXPECT_FALSE(jet.inputEnabled);
  EXPECT_TRUE(views[0]->activeSelf());
  EXPECT_FALSE(views[1]->activeSelf());
  EXPECT_FALSE(views[2]->activeSelf());
  EXPECT_TRUE(JetBody().isKinematic);  // the jet waits in the air until it is chosen

  input.TapKey(Key::Alpha3);
  Frames(2);
  EXPECT_EQ(switcher->current, 2);
  EXPECT_FALSE(robot.inputEnabled);
  EXPECT_TRUE(jet.inputEnabled);
  EXPECT_FALSE(JetBody().isKinematic);
  EXPECT_FALSE(views[0]->activeSelf());
  EXPECT_TRUE(views[2]->activeSelf());

  input.TapKey(Key::Alpha2);
  Frames(2);
  EXPECT_TRUE(car.inputEnabled);
  EXPECT_FALSE(jet.inputEnabled);
  EXPECT_TRUE(JetBody().isKinematic);
  EXPECT_TRUE(views[1]->activeSelf());

  // The Alpha2 tap left slot 1 current, and an index past the three slots must not change that.
  switcher->Select(7);  // no such slot
  EXPECT_EQ(switcher->current, 1);
}

}  // namespace
}  // namespace sb::testing

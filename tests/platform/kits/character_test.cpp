/*
 * Drives a robot with simulated axes, keys and buttons, and checks its motion, jumps, rolls,
 * health, events and animator bools after a set number of frames. Most tests let a robot settle on
 * the ground first, then set input, run frames and read the robot's state. Input stays as set
 * until a test changes it, so later steps often rely on an axis pushed earlier. Frames run at 60 a
 * second, which turns frame counts into the distances expected. The last test needs no world: it
 * reads and writes a key field through the component registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "character_fixture.h"
#include "platform/anim/animator.h"
#include "platform/data/field_codecs.h"
#include "platform/physics/colliders.h"

namespace sb::testing {
namespace {

class CharacterTest : public KitWorldTest {
 protected:
  // A robot at rest on the ground.
  ThirdPersonCharacter& Standing(const Vec3& at = Vec3(0.0f)) {
    ThirdPersonCharacter& c = Robot(at);
    // Half a second for the body to settle, so that the tests start from a grounded robot with no
    // fall left in it.
    Frames(30);
    return c;
  }
  // The capsule's centre is 0.9 m up and its height 1.8 m, so this position is at the feet and y
  // is near 0 on the ground.
  Vec3 Where(const ThirdPersonCharacter& c) const { return c.transform().position(); }
};

TEST_F(CharacterTest, StandsOnTheGroundAndWalksForwardUnderVertical) {
  ThirdPersonCharacter& robot = Standing();
  EXPECT_TRUE(robot.isGrounded());
  EXPECT_NEAR(Where(robot).y, 0.0f, 0.06f);
  EXPECT_FALSE(robot.isWalking());

  input.SetAxis("Vertical", 1.0f);
  Frames(60);
  EXPECT_TRUE(robot.isWalking());
  EXPECT_FALSE(robot.isRunning());
  EXPECT_NEAR(robot.planarSpeed(), robot.walkSpeed, 0.1f);
  EXPECT_GT(Where(robot).z, 2.0f);  // a second at 2.5 m/s, less the start
  EXPECT_LT(Where(robot).z, 2.6f);
  EXPECT_NEAR(Where(robot).x, 0.0f, 0.01f);
  EXPECT_NEAR(Where(robot).y, 0.0f, 0.06f);

  input.SetAxis("Vertical", 0.0f);
  Frames(30);
  EXPECT_LT(robot.planarSpeed(), 0.05f);
  EXPECT_FALSE(robot.isWalking());
}

TEST_F(CharacterTest, MovesRelativeToTheCameraHeadingAndTurnsToFaceTheMotion) {
  ThirdPersonCharacter& robot = Standing();
  GameObject& view = Create("View");
  // With the tilt, the view's forward points partly into the ground. The robot must still cover
  // over 2 m along X in a second, on the heading alone.
  view.transform().SetEulerAngles(Vec3(20.0f, 90.0f, 0.0f));  // looking along +X, tilted down
  robot.cameraTransform = Ref<Transform>(view.transform());

  input.SetAxis("Vertical", 1.0f);
  Frames(60);
  EXPECT_GT(Where(robot).x, 2.0f);
  EXPECT_NEAR(Where(robot).z, 0.0f, 0.05f);
  EXPECT_NEAR(robot.transform().eulerAngles().y, 90.0f, 1.0f);

  // Right of a camera looking along +X is -Z.
  input.SetAxis("Vertical", 0.0f);
  input.SetAxis("Horizontal", 1.0f);
  // Measured from here because the first leg has already moved the robot. The limit of 1.5 m is
  // looser than the first leg's 2 m, as the robot is still moving along +X when the axis changes.
  const float z = Where(robot).z;
  Frames(60);
  EXPECT_LT(Where(robot).z, z - 1.5f);
  EXPECT_NEAR(robot.transform().eulerAngles().y, 180.0f, 1.0f);
}

TEST_F(CharacterTest, RunsFasterWhileLeftShiftIsHeld) {
  ThirdPersonCharacter& robot = Standing();
  input.SetAxis("Vertical", 1.0f);
  Frames(60);
  const float walking = robot.planarSpeed();

  input.SetKey(Key::LeftShift, true);
  Frames(60);
  EXPECT_TRUE(robot.isRunning());
  EXPECT_FALSE(robot.isWalking());
  EXPECT_NEAR(robot.planarSpeed(), robot.runSpeed, 0.1f);
  EXPECT_NEAR(robot.planarSpeed() / walking, robot.runSpeed / robot.walkSpeed, 0.1f);

  input.SetKey(Key::LeftShift, false);
  Frames(60);
  EXPECT_NEAR(robot.planarSpeed(), robot.walkSpeed, 0.1f);
}

TEST_F(CharacterTest, JumpsToItsJumpHeightOnceAndLands) {
  ThirdPersonCharacter& robot = Standing();
  const float rest = Where(robot).y;
  input.TapKey(Key::Space);
  float peak = rest;
  bool leftGround = false;
  // Two seconds, read frame by frame: the peak and the time off the ground would be lost in a
  // single reading at the end.
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    peak = std::max(peak, Where(robot).y);
    if (!robot.isGrounded()) {
      leftGround = true;
      EXPECT_TRUE(robot.isJumping());
    }
    // A press in the air (near the top) does not jump again.
    if (i == 25) input.TapButton("Jump");
  }
  EXPECT_TRUE(leftGround);
  // This also covers the press in the air, since a second jump would carry the peak past the
  // tolerance.
  EXPECT_NEAR(peak - rest, robot.jumpHeight, 0.15f);
  EXPECT_TRUE(robot.isGrounded());
  EXPECT_FALSE(robot.isJumping());
  EXPECT_NEAR(Where(robot).y, rest, 0.06f);

  // The "Jump" button jumps as well.
  input.TapButton("Jump");
  Frames(12);
  EXPECT_GT(Where(robot).y, rest + 0.5f);
}

TEST_F(CharacterTest, RollsADashAlongItsFacingThenStops) {
  ThirdPersonCharacter& robot = Standing();
  input.TapKey(Key::Q);  // rollSpeed 0: this character doesn't roll
  Frames(10);
  EXPECT_FALSE(robot.isRolling());
  EXPECT_LT(robot.planarSpeed(), 0.1f);

  robot.rollSpeed = 10.0f;
  robot.rollDuration = 0.5f;
  const float z = Where(robot).z;
  input.TapKey(Key::Q);
  // 15 frames are 0.25 s, halfway through the 0.5 s roll. The 30 after them bring the total to
  // 0.75 s, past its end.
  Frames(15);
  EXPECT_TRUE(robot.isRolling());
  EXPECT_NEAR(robot.planarSpeed(), 10.0f, 0.1f);
  Frames(30);
  EXPECT_FALSE(robot.isRolling());
  // 10 m/s for half a second along +Z, then it slows down at its acceleration.
  EXPECT_GT(Where(robot).z - z, 5.5f);
  // The roll itself covers 10 x 0.5 = 5 m, so the bounds leave 0.5 to 2 m for slowing down in the
  // remaining quarter second.
  EXPECT_LT(Where(robot).z - z, 7.0f);
  EXPECT_NEAR(Where(robot).x, 0.0f, 0.05f);
  Frames(60);
  EXPECT_LT(robot.planarSpeed(), 0.1f);

  // In the air the roll button does nothing.
  input.TapKey(Key::Space);
  Frames(6);
  // Stops the test here if the robot is still on the ground, where a roll would be allowed and the
  // check below would mean nothing.
  ASSERT_FALSE(robot.isGrounded());
  input.TapButton("Roll");
  Frames(2);
  EXPECT_FALSE(robot.isRolling());
}

TEST_F(CharacterTest, FallsOffALedgeOntoTheGroundAndNeverThroughIt) {
  // The ledge reaches from z = -2 to z = 2, so the robot starts in its middle and has 2 m to run
  // before the edge.
  Box("Ledge", Vec3(0.0f, 1.0f, 0.0f), Vec3(4.0f, 2.0f, 4.0f));  // top at y = 2
  ThirdPersonCharacter& robot = Robot(Vec3(0.0f, 2.0f, 0.0f));
  Frames(30);
  EXPECT_TRUE(robot.isGrounded());
  EXPECT_NEAR(Where(robot).y, 2.0f, 0.06f);

  input.SetAxis("Vertical", 1.0f);
  input.SetKey(Key::LeftShift, true);
  bool fell = false;
  float lowest = Where(robot).y;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    // Stays true once set. Asking for z beyond 2 leaves out a moment off the ground while still on
    // the ledge.
    fell |= !robot.isGrounded() && Where(robot).z > 2.0f;
    // The lowest point over the whole run shows a brief dip into the ground that the final height
    // would hide.
    lowest = std::min(lowest, Where(robot).y);
  }
  EXPECT_TRUE(fell);
  EXPECT_TRUE(robot.isGrounded());
  EXPECT_GT(lowest, -0.06f);
  EXPECT_NEAR(Where(robot).y, 0.0f, 0.06f);
  EXPECT_GT(Where(robot).z, 20.0f);
}

TEST_F(CharacterTest, TakesDamageRecordsTheAmountAndDiesOnceAtZero) {
  ThirdPersonCharacter& robot = Standing();
  // The maximum goes first because setting it can lower health; SetHealth then fixes the starting
  // value at 100.
  robot.SetMaxHealth(100);
  robot.SetHealth(100);
  GameObject& listener = Create("Listener");
  std::vector<int> hits;
  int deaths = 0;
  robot.onDamaged.AddListener(listener, [&](const DamageRecord& d) { hits.push_back(d.amount); });
  robot.onDeath.AddListener(listener, [&] { ++deaths; });

  robot.TakeDamage(DamageRecord{30, Ref<GameObject>(listener)});
  EXPECT_EQ(robot.health, 70);
  EXPECT_EQ(robot.lastDamage().amount, 30);
  EXPECT_EQ(robot.lastDamage().sender.Get(), &listener);

  // Hits below 1 are no hits: they neither heal nor count.
  robot.TakeDamage(0);
  robot.TakeDamage(-20);
  EXPECT_EQ(robot.health, 70);
  EXPECT_EQ(robot.hitCount(), 1);

  // Only 70 health is left. Health stops at 0, while the record and the listeners get the full
  // 500.
  robot.TakeDamage(500);
  EXPECT_EQ(robot.health, 0);
  EXPECT_TRUE(robot.isDead());
  EXPECT_EQ(robot.lastDamage().amount, 500);
  // A hit on a dead robot reaches no listener, so the list stays at two entries and deaths at one.
  robot.TakeDamage(10);
  EXPECT_EQ(hits, (std::vector<int>{30, 500}));
  EXPECT_EQ(deaths, 1);

  // The dead don't walk.
  input.SetAxis("Vertical", 1.0f);
  Frames(30);
  EXPECT_LT(robot.planarSpeed(), 0.05f);

  // Health pushed back in (a new spawn) revives it; the next fatal hit is a new death.
  robot.SetHealth(20);
  // "Vertical" is still at 1 from the step above, so the revived robot walks without new input.
  Frames(60);
  EXPECT_GT(robot.planarSpeed(), 2.0f);
  robot.TakeDamage(20);
  EXPECT_EQ(deaths, 2);
}

TEST_F(CharacterTest, ListenersWhoseOwnerIsGoneAreNotCalled) {
  ThirdPersonCharacter& robot = Standing();
  GameObject& keeper = Create("Keeper");
  GameObject& leaver = Create("Leaver");
  int kept = 0, left = 0;
  robot.onDamaged.AddListener(keeper, [&](const DamageRecord&) { ++kept; });
  robot.onDamaged.AddListener(leaver, [&](const DamageRecord&) { ++left; });
  engine.Destroy(leaver);
  Frames(1);
  robot.TakeDamage(5);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(left, 0);
  // The entry of the destroyed owner is removed from the list, not just skipped.
  EXPECT_EQ(robot.onDamaged.listenerCount(), 1u);
}

TEST_F(CharacterTest, SetMaxHealthBringsHealthDownToIt) {
  ThirdPersonCharacter& robot = Standing();
  robot.SetHealth(150);
  robot.SetMaxHealth(200);
  EXPECT_EQ(robot.health, 150);  // the game pushes health first, then the maximum
  robot.SetMaxHealth(80);
  EXPECT_EQ(robot.health, 80);
  // The maximum has a floor of 1, so 0 becomes 1.
  robot.SetMaxHealth(0);
  EXPECT_EQ(robot.maxHealth, 1);
}

TEST_F(CharacterTest, AKinematicBodyOrDisabledInputHoldsTheCharacter) {
  ThirdPersonCharacter& robot = Standing();
  // The axis stays pushed through all three phases, so only the kinematic flag and inputEnabled
  // decide whether the robot moves.
  input.SetAxis("Vertical", 1.0f);
  robot.gameObject().GetComponent<Rigidbody>()->isKinematic = true;
  Frames(30);
  EXPECT_NEAR(Where(robot).z, 0.0f, 1e-3f);

  robot.gameObject().GetComponent<Rigidbody>()->isKinematic = false;
  robot.inputEnabled = false;
  Frames(30);
  EXPECT_NEAR(Where(robot).z, 0.0f, 0.01f);

  robot.inputEnabled = true;
  Frames(30);
  EXPECT_GT(Where(robot).z, 0.5f);
}

TEST_F(CharacterTest, DrivesTheAnimatorBoolsItNames) {
  // Built with Object and MakeRobot, not Robot, because the child with the animator has to exist
  // before the character is added.
  GameObject& o = Object("Robot", Vec3(0.0f));
  auto made = std::make_unique<Animator>();  // filled in before it wakes, as a scene file is
  // "isJumping" is left out of the list so that the last check can show that a missing bool causes
  // no message.
  made->parameters.values = {{"isWalking", false}, {"isRunning", false}, {"isGrounded", false}};
  auto& animator = static_cast<Animator&>(Create("Body", &o).AddComponent(std::move(made)));
  MakeRobot(o);  // finds the animator on its child
  Frames(30);
  EXPECT_TRUE(animator.GetBool("isGrounded"));
  EXPECT_FALSE(animator.GetBool("isWalking"));

  input.SetAxis("Vertical", 1.0f);
  Frames(10);
  EXPECT_TRUE(animator.GetBool("isWalking"));
  input.SetKey(Key::LeftShift, true);
  Frames(10);
  EXPECT_FALSE(animator.GetBool("isWalking"));
  EXPECT_TRUE(animator.GetBool("isRunning"));
  // Bools the animator doesn't name are left alone: nothing is reported about them.
  EXPECT_FALSE(log.AnyContaining("isJumping"));
}

}  // namespace
}  // namespace sb::testing

namespace sb::testing {
namespace {

// Collects the loader's errors for one field read.
class ErrorsOnly : public LoadContext {
 public:
  // Messages keep their order, so a test can match each one to the read that caused it.
  void Error(const std::string& message) override { errors.push_back(message); }
  void DeferObject(const std::string&, std::function<void(GameObject*)>) override {}
  GameObject* Prefab(const std::string&) override { return nullptr; }
  Asset* LoadAsset(const std::type_info&, const std::string&) override { return nullptr; }
  std::vector<std::string> errors;
};

TEST(CharacterKeysTest, KeyFieldsReadKeyNamesAndRejectOthers) {
  const TypeInfo* type = ComponentRegistry::Get().Find("ThirdPersonCharacter");
  // The pointer is used on the next line, so a missing type has to end the test here.
  ASSERT_NE(type, nullptr);
  const FieldInfo* runKey = type->FindField("runKey");
  ASSERT_NE(runKey, nullptr);
  ThirdPersonCharacter character;
  ErrorsOnly ctx;
  runKey->read(character, Json("Q"), ctx);
  EXPECT_EQ(character.runKey.key, Key::Q);
  EXPECT_EQ(runKey->dump(character), "\"Q\"");
  // A string that names no key, a number and a null: each adds one error and leaves the earlier Q
  // in place.
  for (const Json& bad : {Json("Shift"), Json(5), Json(nullptr)}) runKey->read(character, bad, ctx);
  EXPECT_EQ(character.runKey.key, Key::Q);  // kept
  ASSERT_EQ(ctx.errors.size(), 3u);
  EXPECT_EQ(ctx.errors[0], "unknown key \"Shift\"");
}

}  // namespace
}  // namespace sb::testing

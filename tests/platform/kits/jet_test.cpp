#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "character_fixture.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/jet/jet_view.h"
#include "platform/kits/jet/jet_weapon_controller.h"

namespace sb::testing {
namespace {

// Stands in for the game's jet input reader.
class Pilot : public ComponentOf<Pilot> {};

class JetTest : public KitWorldTest {
 public:  // the table's checks read it
  JetTest() : jet(Jet()) {}

  Vec3 Nose() const { return jet.transform().forward(); }
  Vec3 RightWing() const { return jet.transform().right(); }
  Vec3 Where() const { return jet.transform().position(); }

  JetFlightController& jet;
};

TEST_F(JetTest, FliesForwardAlongItsNoseAtCruiseSpeed) {
  // Turned before the first frame, so the nose points along +X. The second of flight that follows
  // should then show up in x alone, as cruiseSpeed metres give or take 5%.
  jet.transform().SetEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  Frames(1);
  const Vec3 start = Where();
  Frames(60);
  EXPECT_FLOAT_EQ(jet.speed(), jet.cruiseSpeed);
  EXPECT_FALSE(jet.isBoosting());
  EXPECT_NEAR(Where().x - start.x, jet.cruiseSpeed, jet.cruiseSpeed * 0.05f);
  EXPECT_NEAR(Where().z, start.z, 0.01f);
  EXPECT_NEAR(Where().y, start.y, 0.01f);  // no gravity on its body, no sinking
}

TEST_F(JetTest, PitchesRollsAndYawsWithTheAxes) {
  // The checks capture nothing and take the fixture as an argument, so one table can hold them all
  // and each reads the jet's state when it is called.
  struct Case {
    const char* axis;
    float value;
    std::function<void(const JetTest&)> check;
  };
  const std::vector<Case> cases = {
      // The reader passes (h, -v): pushing "Vertical" up pulls the nose up.
      {"Vertical", 1.0f, [](const JetTest& t) { EXPECT_GT(t.Nose().y, 0.4f); }},
      {"Vertical", -1.0f, [](const JetTest& t) { EXPECT_LT(t.Nose().y, -0.4f); }},
      {"Horizontal", 1.0f,
       [](const JetTest& t) {
         EXPECT_LT(t.RightWing().y, -0.4f);                    // right wing down
         // The axis is held for 30 frames, half a second, hence 0.5 x yawSpeed.
         EXPECT_NEAR(t.jet.yaw, 0.5f * t.jet.yawSpeed, 1.0f);  // yaw grew by h x time x speed
         EXPECT_GT(YawOf(t.Nose()), 5.0f);                     // heading turned right
       }},
      {"Horizontal", -1.0f,
       [](const JetTest& t) {
         EXPECT_GT(t.RightWing().y, 0.4f);
         EXPECT_NEAR(t.jet.yaw, -0.5f * t.jet.yawSpeed, 1.0f);
         EXPECT_LT(YawOf(t.Nose()), -5.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axis) + " " + std::to_string(c.value));
    // Each case starts from the same pose. Yaw adds up over time, so without its reset the value
    // from one turn would spoil the check of the next.
    jet.transform().SetPositionAndRotation(Vec3(0.0f, 100.0f, 0.0f), Quat(1, 0, 0, 0));
    jet.yaw = 0.0f;
    Frames(2);
    input.SetAxis(c.axis, c.value);
    Frames(30);
    input.SetAxis(c.axis, 0.0f);
    Frames(1);
    c.check(*this);
  }
}

TEST_F(JetTest, SimpleControlKeepsWithinItsBankAndPitchAndLevelsOut) {
  jet.SimpleControl = true;
  input.SetAxis("Horizontal", 1.0f);
  input.SetAxis("Vertical", 1.0f);
  Frames(120);
  // Banked right and nose up: negative Z and X angles.
  const float bank = -SignedAngle(jet.transform().eulerAngles().z);
  const float climb = -SignedAngle(jet.transform().eulerAngles().x);
  EXPECT_NEAR(bank, jet.maxBankAngle, 1.0f);
  EXPECT_NEAR(climb, jet.maxPitchAngle, 1.5f);
  const float heading = YawOf(Nose());
  // Two seconds at 45 degrees a second give 90 degrees at most; 60 leaves room for the turn to
  // build up.
  EXPECT_GT(heading, 60.0f);  // turning by yaw, 45 degrees a second

  input.SetAxis("Horizontal", 0.0f);
  input.SetAxis("Vertical", 0.0f);
  Frames(60);
  EXPECT_NEAR(RightWing().y, 0.0f, 1e-3f);
  EXPECT_NEAR(Nose().y, 0.0f, 1e-3f);
  EXPECT_NEAR(YawOf(Nose()), heading, 1.5f);  // the heading stays where the turn left it
}

TEST_F(JetTest, BoostsWhileLeftShiftIsHeldUpToItsLimitThenSettlesBack) {
  Frames(2);
  input.SetKey(Key::LeftShift, true);
  Frames(30);
  EXPECT_TRUE(jet.isBoosting());
  EXPECT_GT(jet.speed(), jet.cruiseSpeed + 5.0f);
  // Half a second is too short to reach the limit, which shows that speed climbs gradually instead
  // of jumping to maxSpeed.
  EXPECT_LT(jet.speed(), jet.maxSpeed);
  Frames(180);
  // Exact equality: with the key still held after 3.5 seconds in all, speed rests on the limit and
  // does not pass it.
  EXPECT_FLOAT_EQ(jet.speed(), jet.maxSpeed);

  input.SetKey(Key::LeftShift, false);
  Frames(3);
  EXPECT_FALSE(jet.isBoosting());
  EXPECT_LT(jet.speed(), jet.maxSpeed);
  Frames(300);
  EXPECT_FLOAT_EQ(jet.speed(), jet.cruiseSpeed);
}

TEST_F(JetTest, HitPointsFallWithDamageAndTheJetDiesOnce) {
  GameObject& game = Create("Game");
  std::vector<int> forwarded;
  int deaths = 0;
  jet.onDamaged.AddListener(game, [&](int d) { forwarded.push_back(d); });
  jet.onDeath.AddListener(game, [&] { ++deaths; });
  jet.HP = 100;
  jet.TakeDamage(30);
  jet.TakeDamage(0);
  EXPECT_EQ(jet.HP, 70);
  // HP stops at 0, but listeners get the full 1000. The earlier hit of 0 and the later hit on the
  // dead jet are not passed on.
  jet.TakeDamage(1000);
  EXPECT_EQ(jet.HP, 0);
  jet.TakeDamage(5);
  EXPECT_EQ(forwarded, (std::vector<int>{30, 1000}));
  EXPECT_EQ(deaths, 1);

  // The game pushes its health in again at the next spawn.
  jet.HP = 40;
  jet.TakeDamage(40);
  EXPECT_EQ(deaths, 2);
}

TEST_F(JetTest, TheViewSwitchesBetweenChaseAndCockpitWithC) {
  auto& view = Create("FlyingCamera").AddComponent<JetView>();
  view.target = Ref<Transform>(jet.transform());
  Frames(2);
  EXPECT_EQ(jet.view.Get(), &view);  // the view made itself the jet's
  EXPECT_EQ(view.viewName(), "Chase");
  const Vec3 behind = view.transform().position() - Where();
  EXPECT_LT(glm::dot(behind, Nose()), -10.0f);
  EXPECT_GT(behind.y, 2.0f);

  input.TapKey(Key::C);
  Frames(2);
  EXPECT_EQ(view.viewName(), "Cockpit");
  const JetViewMode& cockpit = view.views[1];
  EXPECT_NEAR(glm::length(view.transform().position() -
                          (Where() + jet.transform().rotation() * cockpit.offset)),
              0.0f, 1e-3f);
  EXPECT_GT(glm::dot(view.transform().forward(), Nose()), 0.9999f);

  input.TapKey(Key::C);
  Frames(2);
  EXPECT_EQ(view.viewName(), "Chase");
  EXPECT_EQ(view.currentView, 0);

  // Looking up with the stick turns the view about the jet, within its limit.
  input.SetAxis("Look Y", 1.0f);
  Frames(60);
  input.SetAxis("Look Y", 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(view.freeLook().pitch, -view.maxLookPitch);
  const Vec3 offset = view.transform().position() - Where();
  EXPECT_LT(offset.y, 0.0f);  // from below the jet, looking up past it
}

TEST_F(JetTest, FireLaunchesTheCurrentWeaponAndFire2SwitchesToTheNext) {
  GameObject& bullet = Create("Bullet");
  bullet.SetActive(false);
  auto& weapons = jet.gameObject().AddComponent<JetWeaponController>();
  std::vector<Launcher*> guns;
  for (const char* name : {"Gun", "Rockets", "Missiles"}) {
    auto& gun = Create(name, &jet.gameObject()).AddComponent<Launcher>();
    gun.projectile = Ref<GameObject>(bullet);
    gun.fireRate = 0.0f;  // no limit: one shot per launch call
    gun.showHUD = false;
    weapons.weapons.push_back(Ref<Launcher>(gun));
    guns.push_back(&gun);
  }
  // Linked only after the three launchers are in the list, in the order that Fire2 steps through.
  jet.weapons = Ref<JetWeaponController>(weapons);
  Frames(1);

  input.SetButton("Fire1", true);
  Frames(5);
  input.SetButton("Fire1", false);
  Frames(1);
  EXPECT_EQ(guns[0]->shotCount(), 5);  // once per frame while held
  EXPECT_EQ(guns[1]->shotCount(), 0);

  std::vector<int> order;
  for (int press = 0; press < 3; ++press) {
    input.TapButton("Fire2");
    Frames(2);
    order.push_back(weapons.currentWeapon);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));  // the third press returns to the first

  // The fourth press moves from index 0 to 1, so the next shot belongs to the second launcher and
  // the first one's count stays at 5.
  input.TapButton("Fire2");
  Frames(2);
  input.TapButton("Fire1");
  Frames(2);
  EXPECT_EQ(guns[1]->shotCount(), 1);
  EXPECT_EQ(guns[0]->shotCount(), 5);
}

TEST_F(JetTest, ARegisteredPlayerControllerTakesOverFromTheJetsOwnInput) {
  Pilot& pilot = jet.gameObject().AddComponent<Pilot>();
  jet.RegisterPlayerController(pilot);
  Frames(2);
  input.SetAxis("Horizontal", 1.0f);
  input.SetKey(Key::LeftShift, true);
  Frames(30);
  // Exactly zero: the jet ignores the axis and the shift key while a controller is registered.
  EXPECT_EQ(jet.yaw, 0.0f);
  EXPECT_NEAR(RightWing().y, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(jet.speed(), jet.cruiseSpeed);

  // The controller's own calls steer it.
  for (int i = 0; i < 30; ++i) {
    // Called before each frame, for half a second in all. The x part is the horizontal input, so
    // the right wing drops as it does under the axis.
    jet.AxisControl(Vec2(1.0f, 0.0f));
    Frames(1);
  }
  EXPECT_LT(RightWing().y, -0.4f);

  // With the controller gone the jet reads its input again.
  engine.Destroy(pilot);
  Frames(30);
  EXPECT_GT(jet.yaw, 10.0f);
  EXPECT_TRUE(jet.isBoosting());
}

TEST_F(JetTest, AKinematicBodyHoldsTheJetStill) {
  Frames(2);
  jet.gameObject().GetComponent<Rigidbody>()->isKinematic = true;
  Frames(1);
  const Vec3 held = Where();
  input.SetAxis("Horizontal", 1.0f);
  Frames(60);
  EXPECT_NEAR(glm::length(Where() - held), 0.0f, 1e-3f);
  EXPECT_NEAR(RightWing().y, 0.0f, 1e-4f);

  // Released, it doesn't make up the turns asked for while it was held.
  input.SetAxis("Horizontal", 0.0f);
  Frames(1);
  jet.gameObject().GetComponent<Rigidbody>()->isKinematic = false;
  Frames(30);
  EXPECT_NEAR(YawOf(Nose()), 0.0f, 0.5f);
  EXPECT_GT(glm::length(Where() - held), 10.0f);
}

}  // namespace
}  // namespace sb::testing

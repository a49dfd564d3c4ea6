#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace sb::testing {
namespace {

using Lines = std::vector<std::string>;

class TriggerTest : public PhysicsTest {
 protected:
  TriggerTest() {
    zone = &Box("Zone", Vec3(0, 0, 0), Vec3(2, 2, 2), true);
    Log(zone->gameObject());
  }
  BoxCollider* zone = nullptr;
};

TEST_F(TriggerTest, KinematicBodyMovedThroughAZoneEntersAndLeavesOnce) {
  GameObject& mover = Box("Mover", Vec3(-3, 0, 0)).gameObject();
  Body(mover, true);
  Log(mover);
  // The centre runs from x = -3 to 3 and the boxes touch while it is within 1.5 of the origin,
  // roughly from i = 15 to 45. The steps in between must add no calls.
  for (int i = 0; i <= 60; ++i) {
    mover.transform().SetPosition(Vec3(-3 + 0.1f * i, 0, 0));
    Steps(1);
  }
  EXPECT_EQ(lines, (Lines{"Zone: enter Mover", "Mover: enter Zone", "Zone: exit Mover",
                          "Mover: exit Zone"}));
}

TEST_F(TriggerTest, CallsOfOneStepComeExitsFirstThenEntersEachInCreationOrder) {
  // Created out of position order; the mover lands in the first four at once, then jumps out of
  // them into the last one.
  Box("W", Vec3(0.5f, 0, 0), Vec3(2, 2, 2), true);
  Box("X", Vec3(-0.5f, 0, 0), Vec3(2, 2, 2), true);
  Box("Y", Vec3(0, 0.5f, 0), Vec3(2, 2, 2), true);
  Box("V", Vec3(3.5f, 0, 0), Vec3(2, 2, 2), true);
  GameObject& mover = Box("Mover", Vec3(0, 10, 0)).gameObject();
  Body(mover, true);
  Log(mover);
  Steps(2);
  mover.transform().SetPosition(Vec3(0, 0, 0));
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Mover", "Mover: enter Zone", "Mover: enter W",
                          "Mover: enter X", "Mover: enter Y"}));
  lines.clear();
  mover.transform().SetPosition(Vec3(3.5f, 0, 0));
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: exit Mover", "Mover: exit Zone", "Mover: exit W", "Mover: exit X",
                          "Mover: exit Y", "Mover: enter V"}));
}

TEST_F(TriggerTest, EnterAndExitFollowContactNotBoundingBoxes) {
  // The zone spans x in [-1, 1]; a unit cube touches it while its centre is within 1.5.
  GameObject& mover = Box("Mover", Vec3(-1.55f, 0, 0)).gameObject();
  Body(mover, true);
  // The cube's face is at -1.55 + 0.5 = -1.05, a gap of 0.05 to the zone. An enter here would mean
  // that near bounds were taken for contact.
  Steps(2);
  EXPECT_TRUE(lines.empty());
  mover.transform().SetPosition(Vec3(-1.45f, 0, 0));
  Steps(1);
  EXPECT_EQ(lines, Lines{"Zone: enter Mover"});
  // The jump goes from one side of the zone to the other, but the cube touches it at both ends, so
  // the step sees no parting.
  mover.transform().SetPosition(Vec3(1.45f, 0, 0));
  Steps(1);
  mover.transform().SetPosition(Vec3(1.55f, 0, 0));
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Mover", "Zone: exit Mover"}));
}

TEST_F(TriggerTest, DynamicBodyFallsIntoStaticZoneOnce) {
  GameObject& ball = Sphere("Ball", Vec3(0, 4, 0), 0.25f).gameObject();
  Body(ball);
  Box("Floor", Vec3(0, -1.5f, 0), Vec3(10, 1, 10));
  Steps(150);
  EXPECT_EQ(Count("Zone: enter Ball"), 1);
  EXPECT_EQ(Count("Zone: exit Ball"), 0);  // it rests inside, on the floor
  // The floor's top is at -1.5 + 0.5 = -1 and the ball's radius is 0.25, so it rests at -0.75,
  // within the zone's -1 to 1.
  EXPECT_NEAR(ball.transform().position().y, -0.75f, 0.05f);
}

TEST_F(TriggerTest, TransformMovedColliderWithoutBodyEnters) {
  GameObject& car = Box("Car", Vec3(-5, 0, 0)).gameObject();
  // Ten moves take Car from x = -5 to 0, and the faces meet at -1.5. Neither side has a body, so
  // the change of transform alone has to bring about the check.
  for (int i = 0; i < 10; ++i) {
    car.transform().Translate(Vec3(0.5f, 0, 0));
    Steps(1);
  }
  EXPECT_EQ(Count("Zone: enter Car"), 1);
}

TEST_F(TriggerTest, StaticCollidersTouchingWhenEnabledDoNotEnterUntilTheyPart) {
  // The top is at -1.5 + 0.6 = -0.9, which is 0.1 inside the zone's underside at -1, so the two
  // overlap from the first step.
  GameObject& ground = Box("Ground", Vec3(0, -1.5f, 0), Vec3(10, 1.2f, 10)).gameObject();
  Log(ground);
  Steps(5);
  EXPECT_TRUE(lines.empty());
  // Raised off the ground and put back: that is an entry.
  ground.transform().SetPosition(Vec3(0, -3, 0));
  Steps(1);
  ground.transform().SetPosition(Vec3(0, -1.5f, 0));
  Steps(1);
  // The parting at y = -3 gives no exit, because no enter had been sent for that first overlap.
  EXPECT_EQ(lines, (Lines{"Zone: enter Ground", "Ground: enter Zone"}));
}

TEST_F(TriggerTest, RestingCollidersInAZoneStayQuietWhileShiftedInside) {
  // Both rest for a while (the step leaves resting pairs alone); a nudge that keeps them
  // touching is still no entry, as they never parted.
  GameObject& ground = Box("Ground", Vec3(0, -1.5f, 0), Vec3(10, 1.2f, 10)).gameObject();
  Log(ground);
  Steps(20);
  // The top moves up to -1.4 + 0.6 = -0.8, so the overlap grows from 0.1 to 0.2 and never opens.
  ground.transform().SetPosition(Vec3(0.5f, -1.4f, 0));
  Steps(3);
  EXPECT_TRUE(lines.empty());
  ground.transform().SetPosition(Vec3(0, -3, 0));
  Steps(1);
  // A real parting this time, and still silent: an exit is owed only after an enter.
  EXPECT_TRUE(lines.empty());
}

TEST_F(TriggerTest, StillCollidersKeepTheirContactUntilAnEditOrTheLayersPartThem) {
  // Neither ever moves: a contact between them is left as it was from step to step, and only
  // what changes them ends it.
  BoxCollider& ground = Box("Ground", Vec3(0, -1.5f, 0), Vec3(10, 1.2f, 10));
  ground.gameObject().SetLayer(8);
  Log(ground.gameObject());
  Steps(10);
  EXPECT_TRUE(lines.empty());
  zone->size = Vec3(0.5f);  // apart
  Steps(1);
  zone->size = Vec3(2.0f);  // together again: an entry
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Ground", "Ground: enter Zone"}));
  Steps(30);
  EXPECT_EQ(lines.size(), 2u);
  world.SetLayersCollide(0, 8, false);
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Ground", "Ground: enter Zone", "Zone: exit Ground",
                          "Ground: exit Zone"}));
  world.SetLayersCollide(0, 8, true);
  Steps(30);
  EXPECT_EQ(lines.size(), 6u);  // met again, and no more after
  EXPECT_EQ(Count("Zone: enter Ground"), 2);
}

TEST_F(TriggerTest, ColliderCarriedByItsParentEntersAndLeaves) {
  // Only the parent moves; the collider's own local pose never changes.
  GameObject& truck = Object("Truck", Vec3(-5, 0, 0));
  GameObject& crate = Box("Crate", Vec3(-5, 0, 0)).gameObject();
  // The crate has to keep its world position here, which makes its local one 0. Had it kept -5 as
  // its local position, moving Truck to the origin would leave it outside the zone.
  crate.transform().SetParent(&truck.transform());
  Steps(10);
  EXPECT_TRUE(lines.empty());
  truck.transform().SetLocalPosition(Vec3(0, 0, 0));
  Steps(1);
  EXPECT_EQ(lines, Lines{"Zone: enter Crate"});
  truck.transform().SetLocalScale(Vec3(1, 1, 1));  // no change at all
  Steps(5);
  truck.transform().SetLocalRotation(QuatFromEuler(Vec3(0, 90, 0)));
  truck.transform().SetLocalPosition(Vec3(0, 0, 5));
  // The quarter turn alone would leave the crate in the zone; it is the move to z = 5 that takes
  // it out. Both changes fall into one step and give one exit.
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Crate", "Zone: exit Crate"}));
}

TEST_F(TriggerTest, BodyCreatedInsideAZoneEnters) {
  GameObject& crate = Box("Crate", Vec3(0, 0, 0)).gameObject();
  Body(crate, true);
  // With a body, being inside at the first step counts as an entry, unlike the bodiless Ground in
  // the tests above.
  Steps(1);
  EXPECT_EQ(lines, Lines{"Zone: enter Crate"});
}

TEST_F(TriggerTest, LeavingTheWorldInsideAZoneExitsOnBothSides) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below can't capture; what they act on comes in as
    // arguments.
    void (*leave)(Engine&, GameObject& visitor, Collider& collider);
    Lines expected;
  };
  const Case cases[] = {
      // The visitor's own calls stop with it; only a disabled collider leaves it a listener.
      {"collider disabled",
       [](Engine&, GameObject&, Collider& c) { c.SetEnabled(false); },
       {"Zone: exit Visitor", "Visitor: exit Zone"}},
      {"object deactivated",
       [](Engine&, GameObject& o, Collider&) { o.SetActive(false); },
       {"Zone: exit Visitor"}},
      {"object destroyed",
       [](Engine& e, GameObject& o, Collider&) { e.Destroy(o); },
       {"Zone: exit Visitor"}},
      {"rigid body's object deactivated",
       [](Engine&, GameObject& o, Collider&) { o.parent()->SetActive(false); },
       {"Zone: exit Visitor"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The body is on the parent and the collider on the child, which lets the last case switch off
    // the body's object without touching the visitor itself.
    GameObject& carrier = Object("Carrier", Vec3(0, 0, 0));
    Body(carrier, true);
    GameObject& visitor = Create("Visitor", &carrier);
    auto& box = visitor.AddComponent<BoxCollider>();
    Log(visitor);
    Steps(1);
    // Without this enter no exit would be due, and the comparison below would say nothing about
    // leaving.
    ASSERT_EQ(Count("Zone: enter Visitor"), 1);
    lines.clear();
    c.leave(engine, visitor, box);
    Frames(1);  // the end-of-frame destroy
    Steps(3);
    EXPECT_EQ(lines, c.expected);
    lines.clear();
    // The exit has already been sent, so removing what is left must not send a second one. It also
    // clears the zone for the next case.
    engine.DestroyImmediate(carrier);
    Steps(1);
    EXPECT_TRUE(lines.empty());
  }
}

TEST_F(TriggerTest, DisabledTriggerExitsAndReentersWhenEnabledAgain) {
  GameObject& mover = Box("Mover", Vec3(0, 0, 0)).gameObject();
  Body(mover, true);
  Steps(1);
  // Mover stays where it is, so the exit and the second enter come from the zone's collider alone.
  // The zone's log is a component of its own and stays enabled to hear them.
  zone->SetEnabled(false);
  Steps(2);
  zone->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Mover", "Zone: exit Mover", "Zone: enter Mover"}));
}

TEST_F(TriggerTest, CallsGoToTheRigidBodysObjectAndSkipDisabledComponents) {
  GameObject& player = Object("Player", Vec3(-5, 0, 0));
  Body(player, true);
  ContactLog& playerLog = Log(player);
  GameObject& feet = Create("Feet", &player);
  feet.AddComponent<SphereCollider>();
  Log(feet);
  Steps(1);
  player.transform().SetPosition(Vec3(0, 0, 0));
  Steps(1);
  // The zone is told of the collider's object, Feet, not of the body's. On the other side both
  // objects are called, the collider's before the body's.
  EXPECT_EQ(lines, (Lines{"Zone: enter Feet", "Feet: enter Zone", "Player: enter Zone"}));
  lines.clear();
  // Only this component is switched off, so the Player line goes missing below while Feet still
  // gets its exit.
  playerLog.SetEnabled(false);
  player.transform().SetPosition(Vec3(-5, 0, 0));
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: exit Feet", "Feet: exit Zone"}));
}

TEST_F(TriggerTest, HookThatDisablesTheOtherColliderGetsItsExitAndNoStaleEnter) {
  // The zone's listener switches the visitor's collider off on entry; the visitor, whose
  // enter never came, gets no exit either.
  struct Disabler : ComponentOf<Disabler> {
    void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
  };
  zone->gameObject().AddComponent<Disabler>();
  GameObject& visitor = Box("Visitor", Vec3(0, 0, 0)).gameObject();
  Body(visitor, true);
  Log(visitor);
  Steps(3);
  // The visitor's enter is due after the zone's, when its collider is already off. Calls collected
  // earlier in the step therefore need checking again just before each is sent.
  EXPECT_EQ(lines, (Lines{"Zone: enter Visitor", "Zone: exit Visitor"}));
}

TEST_F(TriggerTest, LayersThatDoNotCollideNeverTouch) {
  // The zone is on layer 0, so this pair decides whether Ghost can touch it. Ghost never moves,
  // and the calls below come from layer changes alone.
  world.SetLayersCollide(0, 8, false);
  GameObject& ghost = Box("Ghost", Vec3(0, 0, 0)).gameObject();
  ghost.SetLayer(8);
  Body(ghost, true);
  Steps(2);
  EXPECT_TRUE(lines.empty());
  world.SetLayersCollide(0, 8, true);
  Steps(1);
  EXPECT_EQ(lines, Lines{"Zone: enter Ghost"});
  // Moving to a layer that doesn't collide is a way out.
  world.SetLayersCollide(0, 9, false);
  ghost.SetLayer(9);
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Ghost", "Zone: exit Ghost"}));
}

TEST_F(TriggerTest, TriggerOnABodyIgnoresItsOwnBodyAndReportsOthers) {
  GameObject& player = Object("Player", Vec3(5, 0, 0));
  Body(player, true);
  // The capsule and the reach sphere overlap from the start but belong to the same body, so the
  // trigger must not report it.
  player.AddComponent<CapsuleCollider>();
  GameObject& reach = Create("Reach", &player);
  auto& sphere = reach.AddComponent<SphereCollider>();
  sphere.radius = 1.5f;
  sphere.isTrigger = true;
  Log(reach);
  Steps(2);
  EXPECT_TRUE(lines.empty());
  // The sphere's near side is at 2 - 1.5 = 0.5, past the zone's face at 1. The capsule stays short
  // of it, or the zone would report Player as well.
  player.transform().SetPosition(Vec3(2, 0, 0));  // the reach sphere touches the zone
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Reach", "Reach: enter Zone"}));
}

TEST_F(TriggerTest, AnObjectsOwnCollidersNeverTouch) {
  // A walker without a body: a solid box and a trigger around it, moved by its transform.
  GameObject& walker = Box("Walker", Vec3(-6, 0, 0)).gameObject();
  auto& sense = walker.AddComponent<SphereCollider>();
  sense.radius = 1;
  sense.isTrigger = true;
  Log(walker);
  for (int i = 0; i < 3; ++i) {
    walker.transform().Translate(Vec3(0.5f, 0, 0));
    Steps(1);
  }
  EXPECT_TRUE(lines.empty());
  // The trigger reaches -1.8 + 1 = -0.8, inside the zone, while the solid box ends at -1.3,
  // outside it. That gives one pair of calls, not two.
  walker.transform().SetPosition(Vec3(-1.8f, 0, 0));  // the trigger reaches the zone
  Steps(1);
  EXPECT_EQ(lines, (Lines{"Zone: enter Walker", "Walker: enter Zone"}));
}

TEST_F(TriggerTest, SceneUnloadSendsNoCalls) {
  GameObject& mover = Box("Mover", Vec3(0, 0, 0)).gameObject();
  Body(mover, true);
  Steps(1);
  lines.clear();
  CodeSceneSource source;
  source.Add("Empty", [](Scene&) {});
  engine.scenes().SetSource(&source);
  // The load unloads the zone along with the mover, so the fixture's zone pointer must not be used
  // after this.
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Empty"));
  Steps(2);
  EXPECT_TRUE(lines.empty());
  // The colliders have left the world even though no exit was sent for them.
  EXPECT_TRUE(world.OverlapSphere(Vec3(0), 10).empty());
}

}  // namespace
}  // namespace sb::testing

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace sb::testing {
namespace {

class RigidbodyTest : public PhysicsTest {
 protected:
  RigidbodyTest() { floor = &Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20)); }
  BoxCollider* floor = nullptr;
};

TEST_F(RigidbodyTest, FallsOntoAStaticBoxRestsAndReportsOneCollision) {
  GameObject& crate = Box("Crate", Vec3(0, 3, 0)).gameObject();
  Rigidbody& rb = Body(crate);
  ContactLog& crateLog = Log(crate);
  ContactLog& floorLog = Log(floor->gameObject());
  Steps(200);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.01f);
  EXPECT_TRUE(rb.IsSleeping());
  EXPECT_EQ(Count("Crate: collide Floor"), 1);
  EXPECT_EQ(Count("Floor: collide Crate"), 1);
  ASSERT_EQ(crateLog.collisions.size(), 1u);
  const Collision& hit = crateLog.collisions[0];
  EXPECT_EQ(hit.collider, floor);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);  // from the floor towards the crate
  EXPECT_NEAR(hit.point.y, 0.0f, 0.1f);    // within a step's fall of the surface
  // Dropped from 2.5 m: about 7 m/s, the floor coming up at the crate.
  EXPECT_NEAR(hit.relativeVelocity.y, 7.0f, 0.4f);
  ASSERT_EQ(floorLog.collisions.size(), 1u);
  EXPECT_NEAR(floorLog.collisions[0].normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(floorLog.collisions[0].rigidbody, &rb);
}

TEST_F(RigidbodyTest, FallFollowsTheFixedStepAtAnyTimeScale) {
  // Half a second of game time at a tenth of the speed, the fixed step scaled alike.
  GameObject& ball = Sphere("Ball", Vec3(0, 10, 0)).gameObject();
  Body(ball);
  engine.time().SetTimeScale(0.1f);
  engine.time().SetFixedDeltaTime(0.002f);
  engine.RunFor(5.0, kFrame);
  EXPECT_EQ(world.stepCount(), 250);
  // Semi-implicit Euler: y = 10 - g dt^2 n(n+1)/2.
  const float dt = 0.002f;
  EXPECT_NEAR(ball.transform().position().y, 10 - 9.81f * dt * dt * 250 * 251 / 2, 1e-3f);
}

TEST_F(RigidbodyTest, SettingsChangedAtRunTimeTakeEffect) {
  GameObject& form = Sphere("Form", Vec3(0, 5, 0)).gameObject();
  Rigidbody& rb = Body(form, true);
  Steps(20);
  EXPECT_FLOAT_EQ(form.transform().position().y, 5.0f);  // kinematic: held by its transform
  rb.isKinematic = false;
  Steps(20);
  EXPECT_LT(form.transform().position().y, 4.5f);
  rb.useGravity = false;
  rb.SetVelocity(Vec3(0));
  const float y = form.transform().position().y;
  Steps(20);
  EXPECT_FLOAT_EQ(form.transform().position().y, y);
}

TEST_F(RigidbodyTest, SettingTheTransformTeleportsADynamicBody) {
  GameObject& ball = Sphere("Ball", Vec3(0, 5, 0)).gameObject();
  Rigidbody& rb = Body(ball);
  Steps(10);
  ball.transform().SetPosition(Vec3(7, 20, 0));
  Steps(1);
  EXPECT_NEAR(ball.transform().position().x, 7.0f, 1e-4f);
  EXPECT_GT(ball.transform().position().y, 19.0f);
  EXPECT_LT(rb.velocity().y, -1.0f);  // it keeps falling as it was
}

TEST_F(RigidbodyTest, KinematicMovePositionPushesDynamicBodies) {
  GameObject& pusher = Box("Pusher", Vec3(-3, 0.5f, 0)).gameObject();
  Rigidbody& kinematic = Body(pusher, true);
  GameObject& crate = Box("Crate", Vec3(0, 0.5f, 0)).gameObject();
  Body(crate);
  Log(crate);
  Steps(5);
  for (int i = 1; i <= 50; ++i) {
    kinematic.MovePosition(Vec3(-3 + 0.1f * i, 0.5f, 0));
    Steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 2.0f, 1e-4f);  // written after the step
  EXPECT_GT(crate.transform().position().x, 2.5f);            // pushed ahead of it
  EXPECT_NEAR(kinematic.velocity().x, 5.0f, 0.1f);            // 0.1 per 0.02 s
  EXPECT_EQ(Count("Crate: collide Pusher"), 1);
}

TEST_F(RigidbodyTest, ImpulsesForcesAndDrag) {
  GameObject& puck = Sphere("Puck", Vec3(0, 5, 0)).gameObject();
  Rigidbody& rb = Body(puck);
  rb.useGravity = false;
  rb.mass = 2;
  Steps(1);
  rb.AddImpulse(Vec3(4, 0, 0));
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f);  // at once: impulse / mass
  rb.AddForce(Vec3(0, 0, 100));               // for one step: 100 / 2 x 0.02 = 1
  Steps(1);
  EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-4f);
  Steps(1);
  EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-4f);
  rb.drag = 1;
  Steps(50);  // one second: v / (1 + 0.02)^50
  EXPECT_NEAR(rb.velocity().x, 2.0f / std::pow(1.02f, 50.0f), 1e-3f);
}

TEST_F(RigidbodyTest, FrozenRotationKeepsABodyUpright) {
  GameObject& pole = Box("Pole", Vec3(0, 2, 0), Vec3(0.2f, 2, 0.2f)).gameObject();
  pole.transform().SetEulerAngles(Vec3(0, 0, 20));
  Rigidbody& rb = Body(pole);
  rb.freezeRotation = true;
  Steps(100);
  EXPECT_NEAR(pole.transform().eulerAngles().z, 20.0f, 1e-3f);
  rb.freezeRotation = false;
  Steps(100);
  EXPECT_GT(std::abs(pole.transform().eulerAngles().z - 20.0f), 5.0f);  // it topples
}

TEST_F(RigidbodyTest, BodyFromChildCollidersTurnsAboutItsCentre) {
  // Two spheres to one side of the object's origin: the centre of mass lies between them.
  GameObject& dumbbell = Object("Dumbbell", Vec3(0, 5, 0));
  Rigidbody& rb = Body(dumbbell);
  rb.useGravity = false;
  rb.angularDrag = 0;
  for (float x : {2.0f, 4.0f}) {
    GameObject& end = Create("End", &dumbbell);
    end.transform().SetLocalPosition(Vec3(x, 0, 0));
    end.AddComponent<SphereCollider>();
  }
  Steps(1);
  EXPECT_NEAR(rb.worldCenterOfMass().x, 3.0f, 1e-4f);
  rb.SetAngularVelocity(Vec3(0, 3.14159265f, 0));  // half a turn in a second
  Steps(50);
  EXPECT_NEAR(rb.worldCenterOfMass().x, 3.0f, 1e-3f);
  EXPECT_NEAR(dumbbell.transform().position().x, 6.0f, 0.02f);  // the origin went round it
}

TEST_F(RigidbodyTest, DisablingTheBodyLeavesItsCollidersStatic) {
  GameObject& crate = Box("Crate", Vec3(0, 3, 0)).gameObject();
  Rigidbody& rb = Body(crate);
  Steps(5);
  const Vec3 velocity = rb.velocity();
  rb.SetEnabled(false);
  const float y = crate.transform().position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  EXPECT_EQ(world.OverlapSphere(crate.transform().position(), 0.1f).size(), 1u);
  EXPECT_EQ(crate.GetComponent<Collider>()->attachedRigidbody(), nullptr);
  rb.SetEnabled(true);  // and it carries on as it was
  EXPECT_EQ(crate.GetComponent<Collider>()->attachedRigidbody(), &rb);
  EXPECT_FLOAT_EQ(rb.velocity().y, velocity.y);
}

TEST_F(RigidbodyTest, InstantiatedCopiesAreBodiesOfTheirOwn) {
  GameObject& crate = Box("Crate", Vec3(0, 3, 0)).gameObject();
  Body(crate);
  GameObject& copy = engine.Instantiate(crate, Vec3(5, 3, 0), Quat(1, 0, 0, 0));
  Steps(100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(copy.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(copy.transform().position().x, 5.0f, 1e-3f);
  EXPECT_NE(copy.GetComponent<Collider>()->attachedRigidbody(), crate.GetComponent<Rigidbody>());
}

}  // namespace
}  // namespace sb::testing

namespace sb::testing {
namespace {

// Drawing between steps: a falling body is drawn part of the way from its pose at the step
// before to its pose now; a camera that follows it moves with it; a body moved since its step
// is drawn where it is. The simulation itself is untouched.
TEST_F(RigidbodyTest, BodiesAreDrawnBetweenTheirLastTwoSteps) {
  GameObject& ball = Sphere("Ball", Vec3(0, 10, 0)).gameObject();
  Body(ball);
  GameObject& camera = engine.scenes().GetActiveScene().CreateObject("Camera");
  world.DrawFollowing(camera.transform(), &ball.transform());
  Steps(10);
  const float before = ball.transform().position().y;
  world.Step(0.02f);
  const float now = ball.transform().position().y;
  std::vector<PhysicsWorld::DrawnMotion> motions;
  world.DrawnMotions(0.25f, motions);
  ASSERT_EQ(motions.size(), 2u);
  EXPECT_EQ(motions[0].transform, &ball.transform());
  EXPECT_EQ(motions[1].transform, &camera.transform());
  const Vec3 drawn = Vec3(motions[0].correction * glm::vec4(ball.transform().position(), 1.0f));
  EXPECT_NEAR(drawn.y, before + (now - before) * 0.25f, 1e-4f);
  EXPECT_EQ(motions[1].correction, motions[0].correction);
  EXPECT_EQ(ball.transform().position().y, now);  // asking changed nothing

  world.DrawnMotions(1.0f, motions);
  EXPECT_NEAR(Vec3(motions[0].correction * glm::vec4(0, now, 0, 1)).y, now, 1e-4f);

  ball.transform().SetPosition(Vec3(0, 50, 0));  // a teleport since the step
  world.DrawnMotions(0.25f, motions);
  EXPECT_TRUE(motions.empty());
  world.Step(0.02f);  // 40 m in one step: drawn as it is, not through the air
  world.DrawnMotions(0.25f, motions);
  EXPECT_TRUE(motions.empty());
  world.Step(0.02f);
  world.DrawnMotions(0.5f, motions);
  EXPECT_EQ(motions.size(), 2u);
  world.DrawFollowing(camera.transform(), nullptr);
  world.DrawnMotions(0.5f, motions);
  EXPECT_EQ(motions.size(), 1u);
}

}  // namespace
}  // namespace sb::testing

/*
 * Casts rays and spheres through a small fixed row of colliders and checks which one is hit, how
 * far away, and with what normal. The fixture builds the row along +z and steps the world once, so
 * tests can query straight away; those that add objects step again first. Most checks compare only
 * the name of the object hit, with a miss reading as "none".
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace sb::testing {
namespace {

class RaycastTest : public PhysicsTest {
 protected:
  // Seen from the origin along +z, Zone spans z = 1.5 to 2.5, Near 4 to 6 and Far 9 to 11. Most
  // expected distances below follow from these faces, so moving a shape means working them out
  // again.
  RaycastTest() {
    Box("Near", Vec3(0, 0, 5), Vec3(2, 2, 2));
    Sphere("Far", Vec3(0, 0, 10), 1.0f).gameObject().SetLayer(2);
    Box("Zone", Vec3(0, 0, 2), Vec3(1, 1, 1), true);
    Steps(1);
  }
  // Turning a miss into a name lets a test compare it like a hit, without reading an empty
  // optional.
  static std::string NameOf(const std::optional<RaycastHit>& hit) {
    return hit ? hit->collider->gameObject().name() : "none";
  }
};

TEST_F(RaycastTest, HitsTheNearestWithItsNormal) {
  // The last argument leaves triggers out; otherwise Zone would be hit first, at 1.5.
  const auto hit = world.Raycast(Vec3(0), Vec3(0, 0, 1), 100, kAllLayers, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(NameOf(hit), "Near");
  EXPECT_NEAR(hit->distance, 4.0f, 1e-4f);
  EXPECT_NEAR(hit->point.z, 4.0f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  // At a slant onto the sphere from the side: the normal points back out of the sphere.
  const auto side = world.Raycast(Vec3(5, 0, 10), Vec3(-1, 0, 0));
  // From x = 5 straight towards the sphere's centre, the ray meets its surface at x = 1, so the
  // distance is 4.
  ASSERT_TRUE(side);
  EXPECT_EQ(NameOf(side), "Far");
  EXPECT_NEAR(side->normal.x, 1.0f, 1e-3f);
  EXPECT_NEAR(side->distance, 4.0f, 1e-3f);
}

TEST_F(RaycastTest, MasksTriggersAndDistanceDecideWhatIsHit) {
  const Vec3 origin(0), forward(0, 0, 1);
  // Triggers are hit unless the caller turns them off.
  EXPECT_EQ(NameOf(world.Raycast(origin, forward)), "Zone");
  EXPECT_EQ(NameOf(world.Raycast(origin, forward, 100, kAllLayers, false)), "Near");
  // The mask lets the ray through both nearer colliders, which are not on layer 2.
  EXPECT_EQ(NameOf(world.Raycast(origin, forward, 100, LayerBit(2))), "Far");
  EXPECT_EQ(NameOf(world.Raycast(origin, forward, 100, LayerBit(5))), "none");
  // Just short of Near's front face at z = 4.
  EXPECT_EQ(NameOf(world.Raycast(origin, forward, 3.9f, kAllLayers, false)), "none");
  // A zero direction has no length to normalise; it counts as a miss.
  EXPECT_EQ(NameOf(world.Raycast(origin, Vec3(0), 100)), "none");
  // Run from the far end, the line meets Far first: nearest means nearest to the start.
  EXPECT_EQ(NameOf(world.Linecast(Vec3(0, 0, 20), origin, kAllLayers, false)), "Far");
}

TEST_F(RaycastTest, RaysStartingInsideAColliderDoNotHitIt) {
  // The ray starts at Near's centre and leaves through its face at z = 6 without a hit there.
  EXPECT_EQ(NameOf(world.Raycast(Vec3(0, 0, 5), Vec3(0, 0, 1))), "Far");
}

TEST_F(RaycastTest, RaycastAllListsEachColliderOnceNearestFirst) {
  const auto hits = world.RaycastAll(Vec3(0), Vec3(0, 0, 1));
  std::vector<std::string> names;
  for (const RaycastHit& h : hits) names.push_back(h.collider->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Near", "Far"}));
  // Distances are measured to the face where the ray enters, not to where it leaves.
  EXPECT_NEAR(hits[1].distance, 4.0f, 1e-4f);
}

TEST_F(RaycastTest, SphereCastsAndSweepsHitWhatARayWouldMiss) {
  // A ray 1.2 to the side passes the 2 x 2 box; a sphere of 0.5 does not.
  const Vec3 beside(1.2f, 0, 0);
  EXPECT_EQ(NameOf(world.Raycast(beside, Vec3(0, 0, 1), 8, kAllLayers, false)), "none");
  const auto hit = world.SphereCast(beside, 0.5f, Vec3(0, 0, 1), 8, kAllLayers, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(NameOf(hit), "Near");
  // The sphere's centre passes 0.2 beside the box's edge, so they touch when it is sqrt(0.25 -
  // 0.04) = 0.458 short of the edge: 4 - 0.458 = 3.542.
  EXPECT_NEAR(hit->distance, 4.0f - 0.5f * std::sqrt(1 - 0.2f * 0.2f / 0.25f), 0.02f);
  const auto swept = world.SweepSphere(Vec3(0, 0, 20), Vec3(0, 0, 10), 0.25f);
  ASSERT_TRUE(swept);
  EXPECT_EQ(NameOf(swept), "Far");
  // Far's surface on this side is at z = 11, so the centre of a 0.25 sphere stops at 11.25, which
  // is 8.75 from the start.
  EXPECT_NEAR(swept->distance, 20 - 11.25f, 0.02f);
  EXPECT_NEAR(swept->normal.z, 1.0f, 0.01f);
  // Starting in contact with the box, it is passed over.
  EXPECT_EQ(NameOf(world.SphereCast(Vec3(0, 0, 3.8f), 0.5f, Vec3(0, 0, 1), 20, kAllLayers, false)),
            "Far");
}

TEST_F(RaycastTest, RaysFindCollidersOfBodiesAndMeshes) {
  GameObject& car = Object("Car", Vec3(10, 0, 0));
  // The body's own object has no collider, so a hit has to name the child that carries the shape.
  Body(car, true);
  GameObject& wheel = Create("Wheel", &car);
  wheel.transform().SetLocalPosition(Vec3(0, 0, 2));
  wheel.AddComponent<SphereCollider>();
  auto& ground = Object("Ground", Vec3(0, -3, 0)).AddComponent<MeshCollider>();
  ground.primitive = MeshPrimitive::Plane;
  Steps(1);
  EXPECT_EQ(NameOf(world.Raycast(Vec3(10, 5, 2), Vec3(0, -1, 0))), "Wheel");
  // The plane reaches 5 m each way, and x = 3, z = 3 is clear of the fixture's row. From y = 5
  // down to -3 makes 8.
  const auto down = world.Raycast(Vec3(3, 5, 3), Vec3(0, -1, 0));
  EXPECT_EQ(NameOf(down), "Ground");
  EXPECT_NEAR(down->distance, 8.0f, 1e-4f);
  EXPECT_NEAR(down->normal.y, 1.0f, 1e-4f);
  // From below, the plane's other side faces the ray.
  const auto up = world.Raycast(Vec3(3, -5, 3), Vec3(0, 1, 0));
  EXPECT_EQ(NameOf(up), "Ground");
  EXPECT_NEAR(up->normal.y, -1.0f, 1e-4f);
}

// A body's compound is one object to Bullet; a sphere inside one of its parts passes over that
// part and still hits the other.
TEST_F(RaycastTest, SphereCastFromInsideOnePartOfABodyHitsItsOtherPart) {
  GameObject& car = Object("Car", Vec3(10, 0, 0));
  Body(car, true);
  // Cab spans z = -1 to 1 and Trailer 3 to 5, with a gap of 2 m between them.
  for (const float z : {0.0f, 4.0f}) {
    GameObject& part = Create(z == 0.0f ? "Cab" : "Trailer", &car);
    part.transform().SetLocalPosition(Vec3(0, 0, z));
    part.AddComponent<BoxCollider>().size = Vec3(2.0f);
  }
  Steps(1);
  const auto hit = world.SphereCast(Vec3(10, 0, 0), 0.25f, Vec3(0, 0, 1), 10, kAllLayers, false);
  EXPECT_EQ(NameOf(hit), "Trailer");
  ASSERT_TRUE(hit);
  // The distance is that of the sphere's centre, which stops its radius short of Trailer's face at
  // z = 3.
  EXPECT_NEAR(hit->distance, 3.0f - 0.25f, 0.02f);
  // Inside the trailer, nothing of the car is ahead.
  EXPECT_EQ(NameOf(world.SphereCast(Vec3(10, 0, 4), 0.25f, Vec3(0, 0, 1), 3, kAllLayers, false)),
            "none");
}

}  // namespace
}  // namespace sb::testing

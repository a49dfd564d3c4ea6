/*
 * Lays colliders in a scene, bakes a navigation mesh from them, and checks the result by sampling
 * points and by walking agents over it. The bake takes colliders and settings as they stand at
 * that moment, so the tests set them up first and bake again after a change, while loading a scene
 * bakes without being asked. The sample points sit where a wrong collider rule, transform or
 * setting would flip the answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "nav_fixture.h"
#include "platform/nav/nav_mesh_settings.h"

namespace sb::testing {
namespace {

class BakeTest : public NavTest {
 protected:
  // Walkable at p: a point of the mesh within 30 cm of it.
  bool WalkableAt(const Vec3& p) const {
    // The search box reaches further than 30 cm at its corners, so a point found in it still has
    // to pass the distance check, which counts height too.
    const std::optional<Vec3> q = nav.SamplePosition(p, Vec3(0.3f, 0.5f, 0.3f));
    return q && glm::length(*q - p) < 0.3f;
  }
};

// One way to alter a block standing on the ground, and whether the ground at its centre must then
// be cut out of the mesh. The name becomes part of the test's name, so it has to be unique and
// purely alphanumeric.
struct StaticCase {
  const char* name;
  std::function<void(GameObject&, BoxCollider&)> change;
  bool obstacle;
};

class StaticGeometryTest : public BakeTest, public ::testing::WithParamInterface<StaticCase> {};

TEST_P(StaticGeometryTest, WhatCountsAsAnObstacle) {
  Ground(20.0f);
  BoxCollider& box = Block("Block", Vec3(0.0f), Vec3(4, 2, 4));
  // Applied before the bake, since a change made afterwards would not show in the mesh.
  GetParam().change(box.gameObject(), box);
  Bake();
  ASSERT_TRUE(nav.hasMesh());
  // A control point 4 m clear of the block along both axes: it shows that the ground was baked, so
  // a miss at the centre really comes from the block.
  EXPECT_TRUE(WalkableAt(Vec3(6, 0, 6)));
  // The block's walkable roof cannot pass for the ground here: at 2 m up it is beyond the 30 cm
  // that WalkableAt allows.
  EXPECT_EQ(WalkableAt(Vec3(0, 0, 0)), !GetParam().obstacle);
}

// Triggers, disabled or inactive colliders, and those moved by a dynamic body or an agent leave
// the ground open. A kinematic body, or a dynamic one that is disabled, leaves its collider an
// obstacle.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticGeometryTest,
    ::testing::Values(
        StaticCase{"Box", [](GameObject&, BoxCollider&) {}, true},
        StaticCase{"Trigger", [](GameObject&, BoxCollider& b) { b.isTrigger = true; }, false},
        StaticCase{"Disabled", [](GameObject&, BoxCollider& b) { b.SetEnabled(false); }, false},
        StaticCase{"Inactive", [](GameObject& o, BoxCollider&) { o.SetActive(false); }, false},
        StaticCase{"DynamicBody", [](GameObject& o, BoxCollider&) { o.AddComponent<Rigidbody>(); },
                   false},
        StaticCase{
            "KinematicBody",
            [](GameObject& o, BoxCollider&) { o.AddComponent<Rigidbody>().isKinematic = true; },
            true},
        StaticCase{
            "DisabledDynamicBody",
            [](GameObject& o, BoxCollider&) { o.AddComponent<Rigidbody>().SetEnabled(false); },
            true},
        StaticCase{"UnderADynamicBody",
                   [](GameObject& o, BoxCollider&) {
                     // The block has no body of its own; only the one on its parent can exempt it,
                     // so the bake has to look up the hierarchy.
                     auto& parent = o.scene()->CreateObject("Cart");
                     parent.AddComponent<Rigidbody>();
                     o.transform().SetParent(&parent.transform());
                   },
                   false},
        StaticCase{"AnAgentsOwn",
                   [](GameObject& o, BoxCollider&) { o.AddComponent<NavMeshAgent>(); }, false},
        StaticCase{"SunkIntoTheGround",
                   [](GameObject& o, BoxCollider& b) {
                     // Its roof 5 m up leaves room under it, but the inside is solid.
                     o.transform().SetPosition(Vec3(0, 2, 0));
                     // Centred at y = 2 and 6 m high, the box spans y = -1 to 5, so the ground
                     // plane passes through it.
                     b.size = Vec3(4, 6, 4);
                   },
                   true},
        StaticCase{"SphereAsItsBox",
                   [](GameObject& o, BoxCollider& b) {
                     // With the box off, only the sphere added next can block the centre.
                     b.SetEnabled(false);
                     o.AddComponent<SphereCollider>().radius = 2.0f;
                   },
                   true},
        StaticCase{"MeshBox",
                   [](GameObject& o, BoxCollider& b) {
                     b.SetEnabled(false);
                     // The mesh collider takes its size from the object's scale, so the scale
                     // repeats the 4 x 2 x 4 of the box just disabled.
                     o.transform().SetLocalScale(Vec3(4, 2, 4));
                     o.AddComponent<MeshCollider>().primitive = MeshPrimitive::Box;
                   },
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BakeTest, ScaledRotatedAndNestedCollidersAreWhereTheyStand) {
  Ground(30.0f);
  // A 1 x 1 x 1 box scaled to a 10 m long wall along z, under a parent turned by 90 degrees,
  // so that it runs along x at z = 5.
  GameObject& parent = Create("Walls");
  parent.transform().SetPosition(Vec3(0, 0, 5));
  parent.transform().SetEulerAngles(Vec3(0, 90, 0));
  GameObject& wall = Create("Wall", &parent);
  // Half the wall's height of 2, which puts its foot on the ground.
  wall.transform().SetLocalPosition(Vec3(0, 1, 0));
  wall.transform().SetLocalScale(Vec3(1, 2, 10));
  wall.AddComponent<BoxCollider>();
  Bake();
  // The wall covers x = -5 to 5 and z = 4.5 to 5.5. If the parent's turn were ignored it would
  // cover z = 0 to 10 at x = 0, leaving both of these points open.
  EXPECT_FALSE(WalkableAt(Vec3(4, 0, 5)));
  EXPECT_FALSE(WalkableAt(Vec3(-4, 0, 5)));
  // 1.5 m in front of the wall's face, but inside the wall if it had not been turned. The next
  // point lies 2 m past its end.
  EXPECT_TRUE(WalkableAt(Vec3(0, 0, 3)));
  EXPECT_TRUE(WalkableAt(Vec3(7, 0, 5)));
}

TEST_F(BakeTest, NothingWalkableBakesAnEmptyMeshAndAgentsReportNoPath) {
  // A wall (steep) and a trigger floor: nothing to walk on.
  Block("Wall", Vec3(0.0f), Vec3(0.2f, 5, 10));
  Block("Zone", Vec3(5, 0, 0), Vec3(10, 0.1f, 10)).isTrigger = true;
  // Created before any mesh exists; the failed bake must leave it idle, not break it.
  NavMeshAgent& a = Agent("A", Vec3(5, 0.1f, 0));
  Bake();
  EXPECT_FALSE(nav.hasMesh());
  EXPECT_EQ(nav.lastBake().polygons, 0);
  // The wall's triangles did go into the bake, so the mesh is empty because none of them can be
  // walked on, not for want of input.
  EXPECT_GT(nav.lastBake().triangles, 0);
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.SetDestination(Vec3(8, 0, 0)));
  EXPECT_FALSE(a.hasPath());
  EXPECT_FALSE(a.pathPending());
  // Without a path the distance left reads 0, so a caller that takes a small distance for arrival
  // has to check hasPath as well.
  EXPECT_EQ(a.remainingDistance(), 0.0f);
  Frames(30);
  // Compared exactly: an agent off the mesh must not drift or drop at all.
  EXPECT_EQ(Position(a), Vec3(5, 0.1f, 0));
  EXPECT_FALSE(nav.SamplePosition(Vec3(5, 0, 0), Vec3(10)).has_value());

  // And a scene with no colliders at all.
  scene().FindRoot("Wall")->SetActive(false);
  // Inactive objects give the bake nothing, so this stands for a scene without colliders, and the
  // triangle count falls to 0.
  scene().FindRoot("Zone")->SetActive(false);
  Bake();
  EXPECT_EQ(nav.lastBake().triangles, 0);
  EXPECT_FALSE(nav.hasMesh());
  EXPECT_FALSE(a.SetDestination(Vec3(8, 0, 0)));
  Frames(5);
}

TEST_F(BakeTest, TheScenesSettingsShapeTheMesh) {
  Ground(20.0f);
  Block("Block", Vec3(0.0f), Vec3(4, 2, 4));
  Bake();
  EXPECT_TRUE(WalkableAt(Vec3(2.8f, 0, 0)));  // 0.8 m from the block: room for radius 0.5

  auto& settings = Create("Navigation").AddComponent<NavMeshSettings>();
  settings.agentRadius = 1.5f;
  Bake();
  // The block's face is at x = 2, so a radius of 1.5 starts the mesh at about x = 3.5. That is 0.7
  // m from this point, but within reach of the one at 3.8.
  EXPECT_FALSE(WalkableAt(Vec3(2.8f, 0, 0)));
  EXPECT_TRUE(WalkableAt(Vec3(3.8f, 0, 0)));

  // A step of 0.3 m: climbable by default, not with a climb of 0.1.
  settings.agentRadius = 0.5f;
  Block("Step", Vec3(6, 0, -5), Vec3(3, 0.3f, 3));
  Bake();
  EXPECT_TRUE(WalkableAt(Vec3(6, 0.3f, -5)));
  NavMeshAgent& a = Agent("A", Vec3(-6, 0, -5));
  // At z = -5 the straight way passes clear of the block, which ends at z = -2, and has to climb
  // the step.
  EXPECT_TRUE(a.SetDestination(Vec3(6, 0.3f, -5)));
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(a), Vec3(6, 0, -5)) < 0.1f; }));
  // The tolerance is kept below 0.3, so an agent still at ground height, y = 0, would fail.
  EXPECT_NEAR(Position(a).y, 0.3f, 0.21f);  // on the step, within a cell height
}

TEST_F(BakeTest, BadSettingsAreReportedAndReplacedByDefaults) {
  Ground(20.0f);
  auto& settings = Create("Navigation").AddComponent<NavMeshSettings>();
  // One value below its range, one above, and one negative where even 0 is excluded. Each is
  // replaced on its own, with a message naming the object, the field, the allowed range and the
  // default used.
  settings.cellSize = 0.0f;
  settings.agentMaxSlope = 120.0f;
  settings.agentHeight = -1.0f;
  // A second component in the same scene: one is baked with and the clash is logged.
  Create("Second").AddComponent<NavMeshSettings>();
  Bake();
  EXPECT_TRUE(nav.hasMesh());
  EXPECT_TRUE(
      log.Contains("NavMeshSettings on /Navigation: cellSize 0 is outside [0.01, 10]; using 0.3"));
  EXPECT_TRUE(log.Contains(
      "NavMeshSettings on /Navigation: agentMaxSlope 120 is outside [0, 89]; using 45"));
  EXPECT_TRUE(
      log.Contains("NavMeshSettings on /Navigation: agentHeight -1 is outside (0, 100]; using 2"));
  EXPECT_TRUE(
      log.Contains("scene 'Untitled' has 2 NavMeshSettings; baking with the one on /Navigation"));
}

TEST_F(BakeTest, ACityOfBlocksBakesAndAnAgentCrossesItByTheStreets) {
  // 100 x 100 m: 8 x 8 blocks of 8 m with 4 m streets, and small props on the pavements. One
  // tile for all of this took seconds to triangulate; tiles keep it quick.
  Ground(100.0f);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      // Corners run from -46 to 38 in steps of 12: 8 m of block and 4 m of street. The last block
      // ends at 46, which leaves a 4 m margin along every edge of the ground.
      const Vec3 corner(-46.0f + i * 12.0f, 0, -46.0f + j * 12.0f);
      Block("Block", corner + Vec3(4, 0, 4), Vec3(8, 12, 8));
      Block("Lamp", corner + Vec3(-1, 0, -1), Vec3(0.3f, 3, 0.3f));
    }
  Bake();
  EXPECT_GT(nav.lastBake().polygons, 100);
  // Start and goal lie in that margin at opposite corners, with the whole grid between them.
  NavMeshAgent& a = Agent("A", Vec3(-48, 0, -48));
  a.speed = 10.0f;
  ASSERT_TRUE(a.SetDestination(Vec3(48, 0, 48)));
  // The goal is 96 m off along both axes, so even a straight line of about 136 m takes over 13 s
  // at 10 m/s; hence the explicit frame limit.
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(a), Vec3(48, 0, 48)) < 0.1f; }, 60 * 60));
}

TEST_F(BakeTest, ReloadingASceneBakesItsOwnMeshAndKeepsSurvivingAgentsGoing) {
  CodeSceneSource source;
  // A plane scaled by 3 is 30 m wide, so the grounds at x = 0 and x = 100 end at 15 and begin at
  // 85, and no path can join them.
  auto ground = [](Scene& s, const Vec3& center) {
    GameObject& o = s.CreateObject("Ground");
    o.transform().SetPosition(center);
    o.transform().SetLocalScale(Vec3(3, 1, 3));
    o.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
  };
  source.Add("East", [&](Scene& s) {
    ground(s, Vec3(100, 0, 0));
    s.CreateObject("Walker").AddComponent<NavMeshAgent>().transform().SetPosition(Vec3(95, 0, 0));
  });
  source.Add("Both", [&](Scene& s) {
    ground(s, Vec3(0, 0, 0));
    ground(s, Vec3(100, 0, 0));
  });
  engine.scenes().SetSource(&source);

  GameObject& survivor = Create("Survivor");
  survivor.transform().SetPosition(Vec3(-5, 0, 0));
  auto& kept = survivor.AddComponent<NavMeshAgent>();
  engine.scenes().DontDestroyOnLoad(survivor);
  Ground(30.0f);
  Bake();
  ASSERT_TRUE(kept.SetDestination(Vec3(5, 0, 0)));
  // Lets the agent set off, so that the next load comes while it has a path on the old mesh.
  Frames(10);

  ASSERT_TRUE(engine.scenes().LoadSceneNow("East"));
  EXPECT_EQ(nav.lastBake().scene, "East");
  // The mesh around the origin went with its scene; only the ground at x = 100 is left to find.
  EXPECT_FALSE(nav.SamplePosition(Vec3(0), Vec3(1)).has_value());
  EXPECT_TRUE(nav.SamplePosition(Vec3(100, 0, 0), Vec3(1)).has_value());
  EXPECT_FALSE(kept.isOnNavMesh());  // no mesh under it there
  auto* walker = engine.scenes().FindByPath("/Walker")->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(walker->isOnNavMesh());
  ASSERT_TRUE(walker->SetDestination(Vec3(105, 0, 0)));
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(*walker), Vec3(105, 0, 0)) < 0.1f; }));

  // The walker belongs to the scene being replaced, so its pointer must not be used from here on.
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Both"));
  EXPECT_EQ(nav.lastBake().scene, "Both");
  EXPECT_TRUE(nav.SamplePosition(Vec3(0), Vec3(1)).has_value());
  EXPECT_TRUE(kept.isOnNavMesh());  // placed again where it stood
  // A fresh destination shows that the agent works on the new mesh, whatever became of its old
  // path.
  ASSERT_TRUE(kept.SetDestination(Vec3(5, 0, 0)));
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(kept), Vec3(5, 0, 0)) < 0.1f; }));
}

}  // namespace
}  // namespace sb::testing

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace sb::testing {
namespace {

using List = std::vector<std::string>;

class OverlapTest : public PhysicsTest {};

TEST_F(OverlapTest, ShapesJustInsideTheRadiusAreFoundJustOutsideAreNot) {
  struct Case {
    const char* what;
    Collider& (*make)(OverlapTest&);
    Vec3 near;  // the shape's closest point to the query centre, the origin
  };
  const Case cases[] = {
      {"box corner",
       [](OverlapTest& t) -> Collider& {
         return t.Box("Shape", Vec3(3.5f / std::sqrt(3.0f) + 0.5f), Vec3(1.0f));
       },
       Vec3(3.5f / std::sqrt(3.0f) + 0.5f) - Vec3(0.5f)},
      {"rotated box face",
       [](OverlapTest& t) -> Collider& {
         auto& box = t.Box("Shape", Vec3(0, 0, 4), Vec3(4, 4, 2));
         box.transform().SetEulerAngles(Vec3(0, 0, 45));  // about the axis to the origin
         return box;
       },
       Vec3(0, 0, 3)},
      {"scaled sphere",
       [](OverlapTest& t) -> Collider& {
         auto& s = t.Sphere("Shape", Vec3(4, 0, 0), 0.5f);
         s.transform().SetLocalScale(Vec3(1, 2, 1));  // radius 1: the largest axis
         return s;
       },
       Vec3(3, 0, 0)},
      {"capsule side",
       [](OverlapTest& t) -> Collider& {
         auto& c = t.Object("Shape", Vec3(0, 0, -3.5f)).AddComponent<CapsuleCollider>();
         c.direction = 0;  // lying along X, radius 0.5
         return c;
       },
       Vec3(0, 0, -3)},
      {"capsule cap",
       [](OverlapTest& t) -> Collider& {
         auto& c = t.Object("Shape", Vec3(0, -4.5f, 0)).AddComponent<CapsuleCollider>();
         c.height = 3;  // caps reach 1.5 from the centre
         return c;
       },
       Vec3(0, -3, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Collider& shape = c.make(*this);
    Steps(1);
    const float distance = glm::length(c.near);
    ASSERT_NEAR(glm::length(shape.ClosestPoint(Vec3(0))), distance, 1e-4f);
    EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), distance + 0.01f)), List{"Shape"});
    EXPECT_TRUE(world.OverlapSphere(Vec3(0), distance - 0.01f).empty());
    engine.DestroyImmediate(shape.gameObject());
  }
}

TEST_F(OverlapTest, BoxCornerIsSharpForQueries) {
  // Bullet rounds box edges by its margin; the query does not.
  Box("Shape", Vec3(1.5f), Vec3(1.0f));
  Steps(1);
  const float corner = std::sqrt(3.0f);  // the corner (1, 1, 1)
  EXPECT_EQ(world.OverlapSphere(Vec3(0), corner + 0.001f).size(), 1u);
  EXPECT_TRUE(world.OverlapSphere(Vec3(0), corner - 0.001f).empty());
}

TEST_F(OverlapTest, DisabledCollidersAreNeverFound) {
  auto& marker = Box("Marker", Vec3(2, 0, 0));
  Box("Other", Vec3(-2, 0, 0));
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 5)), (List{"Marker", "Other"}));
  marker.SetEnabled(false);  // found no more, at once and later
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 5)), List{"Other"});
  Steps(3);
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 5)), List{"Other"});
  marker.gameObject().SetActive(false);
  marker.SetEnabled(true);  // enabled, but on an inactive object
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 5)), List{"Other"});
}

TEST_F(OverlapTest, StaticCollidersFollowEveryWayTheirPoseChanges) {
  // A step looks only at colliders whose transforms changed: each way of moving one is seen, a
  // second move after a step is seen too, and a pose read in between hides nothing.
  GameObject& root = Object("Root", Vec3(0));
  GameObject& middle = Create("Middle", &root);
  auto& box = Create("Box", &middle).AddComponent<BoxCollider>();
  GameObject& other = Object("Other", Vec3(50, 0, 0));
  Steps(1);
  struct Case {
    const char* what;
    void (*move)(GameObject& root, GameObject& middle, GameObject& box, GameObject& other);
    Vec3 at;
  };
  const Case cases[] = {
      {"its own transform",
       [](GameObject&, GameObject&, GameObject& b, GameObject&) {
         b.transform().SetLocalPosition(Vec3(5, 0, 0));
       },
       Vec3(5, 0, 0)},
      {"again, the step after",
       [](GameObject&, GameObject&, GameObject& b, GameObject&) {
         b.transform().SetLocalPosition(Vec3(7, 0, 0));
       },
       Vec3(7, 0, 0)},
      {"its grandparent",
       [](GameObject& r, GameObject&, GameObject&, GameObject&) {
         r.transform().SetPosition(Vec3(0, 0, 10));
       },
       Vec3(7, 0, 10)},
      {"its parent, read before the step",
       [](GameObject&, GameObject& m, GameObject& b, GameObject&) {
         m.transform().SetLocalPosition(Vec3(0, 4, 0));
         (void)b.transform().position();
       },
       Vec3(7, 4, 10)},
      {"the grandparent twice in one frame",
       [](GameObject& r, GameObject&, GameObject& b, GameObject&) {
         r.transform().SetPosition(Vec3(0, 0, 20));
         (void)b.transform().position();
         r.transform().SetPosition(Vec3(0, 0, 30));
       },
       Vec3(7, 4, 30)},
      {"a new parent",
       [](GameObject&, GameObject&, GameObject& b, GameObject& o) {
         b.transform().SetParent(&o.transform(), false);
       },
       Vec3(57, 0, 0)},
  };
  Vec3 was(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.move(root, middle, box.gameObject(), other);
    Steps(1);
    EXPECT_EQ(Names(world.OverlapSphere(c.at, 0.1f)), List{"Box"});
    EXPECT_TRUE(world.OverlapSphere(was, 0.1f).empty());
    was = c.at;
  }
}

TEST_F(OverlapTest, ResultsComeInCreationOrderEveryTime) {
  // Created far apart and out of position order; a dynamic body and a trigger among them.
  Box("C", Vec3(3, 0, 0));
  Sphere("A", Vec3(-3, 0, 0));
  Body(Sphere("D", Vec3(0, 0, 3)).gameObject()).useGravity = false;
  Box("B", Vec3(0, 0, -3), Vec3(1.0f), true);
  const List expected = {"C", "A", "D", "B"};
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 4)), expected);
  Steps(5);
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 4)), expected);
  // Re-enabling keeps a collider's place.
  auto* c = engine.scenes().FindByPath("/C")->GetComponent<Collider>();
  c->SetEnabled(false);
  c->SetEnabled(true);
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 4)), expected);
}

TEST_F(OverlapTest, MaskAndTriggerFilters) {
  Box("Solid", Vec3(1, 0, 0)).gameObject().SetLayer(3);
  Box("Zone", Vec3(-1, 0, 0), Vec3(1.0f), true);
  Steps(1);
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 2, LayerBit(3))), List{"Solid"});
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 2, ~LayerBit(3))), List{"Zone"});
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 2, kAllLayers, false)), List{"Solid"});
}

TEST_F(OverlapTest, CollidersOfABodyAreFoundEachByItsOwnShape) {
  GameObject& body = Object("Body", Vec3(0, 0, 0));
  Body(body).useGravity = false;
  GameObject& left = Create("Left", &body);
  left.transform().SetLocalPosition(Vec3(-3, 0, 0));
  left.AddComponent<SphereCollider>();
  GameObject& right = Create("Right", &body);
  right.transform().SetLocalPosition(Vec3(3, 0, 0));
  right.AddComponent<SphereCollider>();
  right.SetLayer(4);
  Steps(1);
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(3, 0, 0), 1)), List{"Right"});
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 2.6f)), (List{"Left", "Right"}));
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0), 2.6f, ~LayerBit(4))), List{"Left"});
  EXPECT_TRUE(world.OverlapSphere(Vec3(0), 2.4f).empty());
}

TEST_F(OverlapTest, MovesAndScaleChangesArePickedUpAtTheNextStep) {
  auto& box = Box("Box", Vec3(0, 0, 5));
  Steps(1);
  box.transform().SetPosition(Vec3(0, 0, 2));
  EXPECT_TRUE(world.OverlapSphere(Vec3(0), 1).empty());  // the world hasn't stepped yet
  world.SyncTransforms();
  EXPECT_EQ(world.OverlapSphere(Vec3(0), 1.6f).size(), 1u);
  box.transform().SetLocalScale(Vec3(4, 4, 4));  // now reaches z = 0
  Steps(1);
  EXPECT_EQ(world.OverlapSphere(Vec3(0), 0.1f).size(), 1u);
  box.size = Vec3(0.5f);  // a field change rebuilds too: reaches z = 1
  Steps(1);
  EXPECT_TRUE(world.OverlapSphere(Vec3(0), 0.9f).empty());
  EXPECT_EQ(world.OverlapSphere(Vec3(0), 1.1f).size(), 1u);
}

// Colliders that stay as they were are passed over step after step; whatever changes them later,
// a field, a flag, a layer or an ancestor's move, is still picked up at the next step.
TEST_F(OverlapTest, ChangesAfterQuietStepsArePickedUpAtTheNextStep) {
  auto& holder = Object("Holder", Vec3(0));
  auto& ball = Create("Ball", &holder).AddComponent<SphereCollider>();
  ball.transform().SetLocalPosition(Vec3(0, 0, 5));
  Steps(5);
  auto near = [&](float radius, LayerMask mask = kAllLayers) {
    return world.OverlapSphere(Vec3(0, 0, 5), radius, mask, false).size();
  };
  EXPECT_EQ(near(0.1f), 1u);
  ball.radius = 0.2f;
  Steps(1);
  EXPECT_EQ(near(0.1f), 1u);
  EXPECT_EQ(world.OverlapSphere(Vec3(0, 0, 5.4f), 0.1f).size(), 0u);
  Steps(5);
  ball.isTrigger = true;
  Steps(1);
  EXPECT_EQ(near(0.1f), 0u);
  ball.isTrigger = false;
  Steps(5);
  EXPECT_EQ(near(0.1f), 1u);
  ball.gameObject().SetLayer(4);
  Steps(1);
  EXPECT_EQ(near(0.1f, ~LayerBit(4)), 0u);
  EXPECT_EQ(near(0.1f, LayerBit(4)), 1u);
  Steps(5);
  holder.transform().SetPosition(Vec3(10, 0, 0));  // the ball goes with it
  Steps(1);
  EXPECT_EQ(near(0.1f), 0u);
  EXPECT_EQ(world.OverlapSphere(Vec3(10, 0, 5), 0.1f).size(), 1u);
}

TEST_F(OverlapTest, MeshPlaneIsFoundByItsTriangles) {
  auto& plane = Object("Ground", Vec3(0, 0, 0)).AddComponent<MeshCollider>();
  plane.primitive = MeshPrimitive::Plane;
  plane.transform().SetLocalScale(Vec3(2, 1, 2));  // 20 x 20
  Steps(1);
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(9, 0.5f, -9), 0.6f)), List{"Ground"});
  EXPECT_TRUE(world.OverlapSphere(Vec3(9, 0.5f, -9), 0.4f).empty());
  EXPECT_TRUE(world.OverlapSphere(Vec3(11, 0, 0), 0.9f).empty());  // beyond its edge
}

TEST_F(OverlapTest, BadMeshIsReportedAndLeftOut) {
  // Reported at the step, so that code may fill a collider in after adding it.
  auto& mesh = Object("Wall", Vec3(0)).AddComponent<MeshCollider>();
  EXPECT_FALSE(log.AnyContaining("MeshCollider"));
  Steps(1);
  EXPECT_TRUE(log.Contains("/Wall: MeshCollider has no triangles"));
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.triangles = {0, 1, 3};
  Steps(1);
  EXPECT_TRUE(log.Contains("/Wall: MeshCollider has the triangle index 3, outside its 3 vertices"));
  EXPECT_FALSE(mesh.inWorld());
  mesh.triangles = {0, 1, 2};
  Steps(1);
  EXPECT_TRUE(mesh.inWorld());  // the edit in place was noticed
  EXPECT_EQ(world.OverlapSphere(Vec3(0.2f, 0.2f, 0), 0.1f).size(), 1u);
}

}  // namespace
}  // namespace sb::testing

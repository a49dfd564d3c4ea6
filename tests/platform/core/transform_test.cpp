/*
 * Checks the transform hierarchy: rotation conventions, world poses derived from parents,
 * reparenting, and the notices sent when a pose changes. Expected positions are worked out by hand
 * from scale, rotation and offset, and compared with a tolerance. Because world poses are cached,
 * several tests read a pose before changing something above it; without that read there would be
 * no stale value to catch.
 */
#include <glm/gtx/string_cast.hpp>

#include "platform/core/engine.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

// Compares each axis separately but prints both vectors in full, so one failing axis still shows
// the whole result.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << glm::to_string(a) << " vs " << glm::to_string(b);
  EXPECT_NEAR(a.y, b.y, tolerance) << glm::to_string(a) << " vs " << glm::to_string(b);
  EXPECT_NEAR(a.z, b.z, tolerance) << glm::to_string(a) << " vs " << glm::to_string(b);
}

using TransformTest = testing::EngineTest;

TEST_F(TransformTest, EulerAnglesRoundTripInZeroTo360) {
  const Vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 200, 350}, {-20, -90, 0}, {89, 10, 20}};
  for (const Vec3& e : cases) {
    const Vec3 back = EulerFromQuat(QuatFromEuler(e));
    const Quat q1 = QuatFromEuler(e), q2 = QuatFromEuler(back);
    // Compares rotations, since different angles can describe the same one. The absolute value is
    // needed because q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f) << glm::to_string(e);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // Negative angles come back with 360 added: -20 becomes 340 and -90 becomes 270.
  ExpectNear(EulerFromQuat(QuatFromEuler({-20, -90, 0})), {340, 270, 0});
}

TEST_F(TransformTest, YawTurnsForwardTowardRightAndPitchDown) {
  auto& o = Create("O");
  o.transform().SetEulerAngles({0, 90, 0});
  // Unrotated forward is +Z. A yaw of 90 degrees takes it to +X, and a pitch of 90 takes it
  // straight down.
  ExpectNear(o.transform().forward(), {1, 0, 0});
  o.transform().SetEulerAngles({90, 0, 0});
  ExpectNear(o.transform().forward(), {0, -1, 0});
}

TEST_F(TransformTest, ChildWorldPoseFollowsParent) {
  auto& parent = Create("P");
  auto& child = Create("C", &parent);
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), and added
  // to the parent's (10, 0, 0).
  ExpectNear(child.transform().position(), {12, 0, 0});
  ExpectNear(child.transform().eulerAngles(), {0, 90, 0});
  child.transform().SetPosition({10, 4, 0});
  // The way back: 4 units above the parent divided by its scale of 2. The yaw leaves the vertical
  // axis alone.
  ExpectNear(child.transform().localPosition(), {0, 2, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseUnlessAskedNotTo) {
  auto& a = Create("A");
  auto& b = Create("B");
  auto& c = Create("C");
  a.transform().SetPosition({5, 0, 0});
  a.transform().SetEulerAngles({0, 45, 0});
  c.transform().SetPosition({1, 2, 3});
  c.transform().SetEulerAngles({0, 10, 0});
  c.transform().SetParent(&a.transform());
  ExpectNear(c.transform().position(), {1, 2, 3});
  ExpectNear(c.transform().eulerAngles(), {0, 10, 0});
  EXPECT_EQ(engine.scenes().FindByPath("/A/C"), &c);
  EXPECT_EQ(engine.scenes().FindByPath("/C"), nullptr);

  const Vec3 local = c.transform().localPosition();
  // With false the local pose is kept instead, so the object moves in the world.
  c.transform().SetParent(&b.transform(), false);
  ExpectNear(c.transform().localPosition(), local);

  c.transform().SetParent(nullptr);
  EXPECT_EQ(engine.scenes().FindByPath("/C"), &c);
  a.transform().SetParent(&c.transform());
  b.transform().SetParent(&a.transform());
  // C is above A and A above B, so C can't go below B; it stays a root.
  c.transform().SetParent(&b.transform());  // a cycle is refused
  EXPECT_EQ(c.transform().parent(), nullptr);
}

// World poses are cached; every change up the chain, after a read, must still show below.
TEST_F(TransformTest, WorldPoseReadAgainAfterAnyChangeUpTheChain) {
  auto& a = Create("A");
  auto& b = Create("B", &a);
  auto& c = Create("C", &b);
  auto& other = Create("Other");
  other.transform().SetPosition({0, 100, 0});
  c.transform().SetLocalPosition({0, 0, 1});
  ExpectNear(c.transform().position(), {0, 0, 1});
  const uint32_t before = c.transform().worldVersion();
  EXPECT_EQ(c.transform().worldVersion(), before);  // reading changes nothing

  a.transform().SetPosition({10, 0, 0});
  ExpectNear(c.transform().position(), {10, 0, 1});
  const uint32_t moved = c.transform().worldVersion();
  EXPECT_NE(moved, before);
  b.transform().SetLocalEulerAngles({0, 90, 0});
  a.transform().SetLocalScale({3, 3, 3});  // two changes before the next read
  // The scale makes the local offset (0, 0, 3), B's yaw turns it to (3, 0, 0), and A adds 10.
  ExpectNear(c.transform().position(), {13, 0, 0});
  ExpectNear(c.transform().lossyScale(), {3, 3, 3});
  EXPECT_NE(c.transform().worldVersion(), moved);

  b.transform().SetParent(&other.transform(), false);
  // B keeps its local pose under the new parent. A's scale and offset no longer count, so C is 1
  // unit along X from Other's (0, 100, 0).
  ExpectNear(c.transform().position(), {1, 100, 0});
  other.transform().Rotate({0, 180, 0});
  ExpectNear(c.transform().position(), {-1, 100, 0});
  ExpectNear(a.transform().position(), {10, 0, 0});  // no longer above it

  GameObject& copy = engine.Instantiate(a, &other.transform());
  copy.transform().SetLocalPosition({0, 0, 0});
  EXPECT_EQ(copy.transform().parent(), &other.transform());
  // At local zero the copy sits exactly on its parent. Its scale of 3 is A's own, which the copy
  // took over.
  ExpectNear(copy.transform().position(), {0, 100, 0});
  ExpectNear(copy.transform().lossyScale(), {3, 3, 3});
}

struct CountingWatcher final : TransformWatcher {
  int calls = 0;
  void WorldPoseChanged() override { ++calls; }
};

TEST_F(TransformTest, WatchersHearOfEachChangeOnceUntilThePoseIsRead) {
  auto& a = Create("A");
  auto& c = Create("C", &a);
  CountingWatcher w;
  (void)c.transform().position();
  c.transform().AddWatcher(w);
  a.transform().SetPosition({1, 0, 0});
  // The pose hasn't been read since the first move, so the watcher already knows it is out of
  // date.
  a.transform().SetPosition({2, 0, 0});  // already stale: not told again
  EXPECT_EQ(w.calls, 1);
  (void)c.transform().position();
  c.transform().SetLocalScale({2, 2, 2});
  // The read in between made the pose current again, so this change is reported.
  EXPECT_EQ(w.calls, 2);

  GameObject& copy = engine.Instantiate(c);  // a copy is not watched
  (void)copy.transform().position();
  copy.transform().SetPosition({5, 5, 5});
  EXPECT_EQ(w.calls, 2);

  // Takes just the watcher, which itself knows the transform it is attached to. The read that
  // follows matters: without it a missing notice could be due to a stale pose instead of the
  // removal.
  Transform::RemoveWatcher(w);
  (void)c.transform().position();
  c.transform().SetPosition({0, 0, 0});
  EXPECT_EQ(w.calls, 2);

  // A watcher outliving its transform is left watching nothing.
  c.transform().AddWatcher(w);
  engine.DestroyImmediate(c);
  // The dying transform clears the watcher's link, so the removal below finds nothing to detach
  // from.
  EXPECT_EQ(w.watched(), nullptr);
  Transform::RemoveWatcher(w);
}

TEST_F(TransformTest, ReparentingUnderInactiveParentDeactivates) {
  auto& hidden = Create("Hidden");
  hidden.SetActive(false);
  auto& o = Create("O");
  o.transform().SetParent(&hidden.transform());
  // The object's own flag was never touched; the new parent alone makes it inactive.
  EXPECT_FALSE(o.activeInHierarchy());
}

TEST_F(TransformTest, LookAtPointsForward) {
  auto& o = Create("O");
  o.transform().SetPosition({1, 1, 1});
  // The argument is a point in the world, not a direction: (1, 1, 5) seen from (1, 1, 1) lies
  // along +Z.
  o.transform().LookAt({1, 1, 5});
  ExpectNear(o.transform().forward(), {0, 0, 1});
  o.transform().LookAt({4, 1, 1});
  ExpectNear(o.transform().forward(), {1, 0, 0});
  ExpectNear(o.transform().up(), {0, 1, 0});
}

}  // namespace
}  // namespace sb

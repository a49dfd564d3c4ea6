#include "platform/kits/waypoint_mover/waypoint_mover.h"

#include <gtest/gtest.h>

#include "platform/data/field_codecs.h"
#include "testing/engine_fixture.h"

namespace sb::testing {
namespace {

class WaypointMoverTest : public EngineTest {
 public:
  // A square of 10 m sides: (0,0,10), (10,0,10), (10,0,0), driven at 10 m/s from the origin.
  WaypointMover& Mover(WaypointLoop loop) {
    GameObject& path = Create("Path");
    const Vec3 corners[] = {Vec3(0, 0, 10), Vec3(10, 0, 10), Vec3(10, 0, 0)};
    GameObject& car = Create("Car");
    auto& mover = car.AddComponent<WaypointMover>();
    for (const Vec3& c : corners) {
      GameObject& p = Create("Point", &path);
      p.transform().SetPosition(c);
      mover.waypoints.emplace_back(p.transform());
    }
    mover.speed = 10.0f;
    mover.loopType = loop;
    return mover;
  }
  // The waypoint it heads for, sampled once a second.
  std::vector<int> Route(WaypointMover& mover, int seconds) {
    std::vector<int> out;
    for (int s = 0; s < seconds; ++s) {
      Frames(60);
      out.push_back(mover.targetIndex());
    }
    return out;
  }
};

TEST_F(WaypointMoverTest, FollowsThePathByItsLoopTypeFacingWhereItGoes) {
  struct Case {
    WaypointLoop loop;
    std::vector<int> route;
  };
  const Case cases[] = {
      {WaypointLoop::Loop, {1, 2, 0, 1, 2, 0}},
      {WaypointLoop::PingPong, {1, 2, 1, 0, 1, 2}},
      {WaypointLoop::Once, {1, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FieldCodec<WaypointLoop>::Dump(c.loop));
    WaypointMover& mover = Mover(c.loop);
    Frames(30);  // half way up the first side
    EXPECT_NEAR(mover.transform().position().z, 5.0f, 0.01f);
    EXPECT_LT(glm::length(mover.transform().forward() - Vec3(0, 0, 1)), 1e-4f);
    // Sampled in the middle of each leg (the third side back to the start is longer).
    EXPECT_EQ(Route(mover, 6), c.route);
    EXPECT_EQ(mover.finished(), c.loop == WaypointLoop::Once);
    engine.DestroyImmediate(mover.gameObject());
  }
}

TEST_F(WaypointMoverTest, APauseOfZeroHoldsUntilResumedAndATimedOneEndsByItself) {
  WaypointMover& mover = Mover(WaypointLoop::Loop);
  GameObject& car = mover.gameObject();
  Frames(6);
  const Vec3 held = mover.transform().position();
  // As a scene's trigger or the automation would call it.
  ASSERT_TRUE(InvokeHandler(car, "WaypointMover", "Pause", 0.0f));
  Frames(600);
  EXPECT_EQ(mover.transform().position(), held);
  EXPECT_TRUE(mover.isPaused());
  ASSERT_TRUE(InvokeHandler(car, "WaypointMover", "Resume", {}));
  Frames(6);
  EXPECT_NEAR(mover.transform().position().z, held.z + 1.0f, 1e-3f);

  mover.Pause(2.0f);
  const Vec3 waited = mover.transform().position();
  Frames(119);
  EXPECT_EQ(mover.transform().position(), waited);
  EXPECT_NEAR(mover.pauseLeft(), 1.0f / 60.0f, 1e-3f);
  Frames(1);  // two seconds on: it drives again in that frame
  EXPECT_FALSE(mover.isPaused());
  Frames(6);
  EXPECT_NEAR(mover.transform().position().z, waited.z + 1.0f, 1e-3f);

  // A hold called during a timed pause replaces it.
  mover.Pause(0.5f);
  mover.Pause(0.0f);
  Frames(60);
  EXPECT_TRUE(mover.isPaused());
}

}  // namespace
}  // namespace sb::testing

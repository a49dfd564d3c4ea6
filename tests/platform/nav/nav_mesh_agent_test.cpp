#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nav_fixture.h"
#include "platform/data/registry.h"

namespace sb::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A 20 m square of ground with a 4 x 2 x 4 block in the middle.
class AgentTest : public NavTest {
 protected:
  void GroundWithBlock() {
    Ground(20.0f);
    Block("Block", Vec3(0.0f), Vec3(4.0f, 2.0f, 4.0f));
  }
  static bool InsideBlock(const Vec3& p, float margin) {
    return std::abs(p.x) < 2.0f + margin && std::abs(p.z) < 2.0f + margin;
  }
};

TEST_F(AgentTest, WalksAroundAnObstacleToItsDestination) {
  GroundWithBlock();
  NavMeshAgent& a = Agent("A", Vec3(-6, 0, 0));
  Bake();
  ASSERT_TRUE(a.SetDestination(Vec3(6, 0, 0)));
  float widest = 0.0f;
  const bool arrived = FramesUntil([&] {
    EXPECT_FALSE(InsideBlock(Position(a), 0.3f)) << "at " << Position(a).x << "," << Position(a).z;
    widest = std::max(widest, std::abs(Position(a).z));
    return Flat(Position(a), Vec3(6, 0, 0)) < 0.1f && glm::length(a.velocity()) < 0.01f;
  });
  EXPECT_TRUE(arrived) << Position(a).x << "," << Position(a).z;
  EXPECT_GT(widest, 2.3f);                  // went round the block, clear of it by about its radius
  EXPECT_NEAR(Position(a).y, 0.0f, 0.05f);  // on the ground, not floating
  EXPECT_TRUE(a.hasPath());
  EXPECT_LT(a.remainingDistance(), 0.1f);
}

struct StopCase {
  float stoppingDistance;
  bool autoBraking;
};

class StoppingTest : public AgentTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppingTest, StopsWithinItsStoppingDistanceBrakingOnlyWhenAsked) {
  const StopCase c = GetParam();
  Ground(30.0f);
  NavMeshAgent& a = Agent("A", Vec3(-10, 0, 0));
  a.stoppingDistance = c.stoppingDistance;
  a.autoBraking = c.autoBraking;
  Bake();
  const Vec3 end(10, 0, 0);
  ASSERT_TRUE(a.SetDestination(end));
  float speedNearEnd = -1.0f;
  ASSERT_TRUE(FramesUntil([&] {
    if (speedNearEnd < 0 && !a.pathPending() && a.remainingDistance() < c.stoppingDistance + 0.3f)
      speedNearEnd = glm::length(a.velocity());
    return speedNearEnd >= 0 && glm::length(a.velocity()) < 0.01f;
  }));
  Frames(60);  // and it stays there
  const float d = Flat(Position(a), end);
  EXPECT_LE(d, std::max(c.stoppingDistance, 0.05f) + 0.02f);
  // Braking by acceleration from full speed takes v^2 / 2a = 0.77 m past the stopping point.
  EXPECT_GE(d, c.stoppingDistance - (c.autoBraking ? 0.1f : 0.85f));
  if (c.autoBraking) {
    EXPECT_LT(speedNearEnd, 0.8f * a.speed);
  } else {
    EXPECT_GT(speedNearEnd, 0.95f * a.speed);
  }
  EXPECT_TRUE(a.hasPath());
  EXPECT_NEAR(a.remainingDistance(), d, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppingTest,
                         ::testing::Values(StopCase{0.0f, true}, StopCase{0.0f, false},
                                           StopCase{2.0f, true}, StopCase{2.0f, false},
                                           StopCase{4.0f, true}));

TEST_F(AgentTest, RemainingDistanceIsTheLengthLeftAlongThePath) {
  GroundWithBlock();
  NavMeshAgent& a = Agent("A", Vec3(-6, 0, 0));
  EXPECT_EQ(a.remainingDistance(), 0.0f);  // no path
  Bake();
  ASSERT_TRUE(a.SetDestination(Vec3(6, 0, 0)));
  EXPECT_EQ(a.remainingDistance(), kInf);  // not planned yet
  Frames(1);
  ASSERT_FALSE(a.pathPending());
  // Round the block: longer than the 12 m straight line, shorter than going round two sides.
  const float first = a.remainingDistance();
  EXPECT_GT(first, 12.5f);
  EXPECT_LT(first, 16.0f);
  float previous = first;
  Vec3 last = Position(a);
  int frames = 0;
  while (a.remainingDistance() > 0.1f && frames++ < 600) {
    Frames(1);
    const float now = a.remainingDistance();
    const float moved = glm::length(Position(a) - last);
    last = Position(a);
    EXPECT_LE(now, previous + 1e-3f);
    // What it lost is what it walked, give or take corner cutting.
    EXPECT_NEAR(previous - now, moved, 0.02f + 0.1f * moved);
    EXPECT_GE(now, Flat(Position(a), Vec3(6, 0, 0)) - 0.01f);  // never less than the crow flies
    if (Position(a).x > 2.6f) {  // past the block, the rest is a straight line
      EXPECT_NEAR(now, glm::length(Position(a) - a.destination()), 0.05f);
    }
    previous = now;
  }
  EXPECT_LT(frames, 600);
  a.ResetPath();
  EXPECT_FALSE(a.hasPath());
  EXPECT_EQ(a.remainingDistance(), 0.0f);
}

struct PendingCase {
  const char* name;
  bool field;
};

class PendingTest : public AgentTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingTest, PendingFromSetDestinationUntilPlanned) {
  Vec3 start(-6, 0, 0), end(6, 0, 0);
  if (GetParam().field) {
    // A field of pillars: hundreds of polygons between the corners, more than the crowd
    // searches in one step.
    Ground(60.0f);
    for (int i = 0; i < 14; ++i)
      for (int j = 0; j < 14; ++j)
        Block("Pillar", Vec3(-26.0f + i * 4.0f, 0, -26.0f + j * 4.0f), Vec3(1.5f, 2.0f, 1.5f));
    start = Vec3(-28, 0, -28);
    end = Vec3(28, 0, 28);
  } else {
    GroundWithBlock();
  }
  NavMeshAgent& a = Agent("A", start);
  Bake();
  ASSERT_TRUE(a.SetDestination(end));
  EXPECT_TRUE(a.pathPending());
  EXPECT_FALSE(a.hasPath());
  EXPECT_EQ(a.remainingDistance(), kInf);
  Frames(1);
  EXPECT_EQ(a.pathPending(), GetParam().field);  // the long one takes a few steps
  int frames = 0;
  ASSERT_TRUE(FramesUntil(
      [&] {
        if (a.pathPending()) {
          EXPECT_EQ(a.remainingDistance(), kInf);
        }
        return !a.pathPending() || ++frames > 60;
      },
      61));
  EXPECT_FALSE(a.pathPending());
  EXPECT_TRUE(a.hasPath());
  EXPECT_GT(a.remainingDistance(), glm::length(end - start) - 0.5f);
  EXPECT_LT(a.remainingDistance(), kInf);
  // On its way, losing what it walks.
  const float planned = a.remainingDistance();
  Frames(60);
  EXPECT_GT(planned - a.remainingDistance(), 2.5f);  // a second, starting from rest
  EXPECT_LT(planned - a.remainingDistance(), 3.6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PendingTest,
                         ::testing::Values(PendingCase{"short", false}, PendingCase{"long", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgentTest, RetargetedEveryStepItFollowsAMovingTarget) {
  Ground(30.0f);
  NavMeshAgent& a = Agent("A", Vec3(-8, 0, -8));
  Bake();
  // The target circles at 2 m/s (radius 5, 0.4 rad/s); the agent walks at 3.5.
  auto target = [&] {
    const float t = engine.time().time() * 0.4f;
    return Vec3(5.0f * std::cos(t), 0.0f, 5.0f * std::sin(t));
  };
  float worstLate = 0.0f;
  for (int i = 0; i < 60 * 12; ++i) {
    ASSERT_TRUE(a.SetDestination(target()));
    Frames(1);
    if (i > 60 * 8) worstLate = std::max(worstLate, Flat(Position(a), target()));
  }
  EXPECT_LT(worstLate, 0.6f);
  EXPECT_FALSE(a.pathPending());

  // Chasing a still target with a stopping distance, asked every step: it doesn't creep in.
  a.stoppingDistance = 3.0f;
  const Vec3 still = Position(a) + Vec3(8, 0, 0);
  for (int i = 0; i < 60 * 5; ++i) {
    ASSERT_TRUE(a.SetDestination(still));
    Frames(1);
  }
  const Vec3 held = Position(a);
  EXPECT_NEAR(Flat(held, still), 3.0f, 0.15f);
  for (int i = 0; i < 60 * 2; ++i) {
    ASSERT_TRUE(a.SetDestination(still));
    Frames(1);
  }
  EXPECT_LT(glm::length(Position(a) - held), 0.01f);
}

TEST_F(AgentTest, APatrolWithoutBrakingRunsFromWaypointToWaypoint) {
  // The enemy patrol's way of walking: next waypoint when the path is planned and less than
  // 0.5 m is left (no path counts as arrived), automatic braking off. Round the block, a quarter
  // turn at each corner.
  GroundWithBlock();
  NavMeshAgent& a = Agent("A", Vec3(-6, 0, -6));
  a.autoBraking = false;
  a.speed = 2.5f;
  Bake();
  const Vec3 points[4] = {Vec3(6, 0, -6), Vec3(6, 0, 6), Vec3(-6, 0, 6), Vec3(-6, 0, -6)};
  int next = 0;
  std::vector<int> visited;
  float slowest = 100.0f;
  for (int i = 0; i < 60 * 40; ++i) {
    if (!a.pathPending() && a.remainingDistance() < 0.5f) {
      if (a.hasPath()) visited.push_back((next + 3) % 4);
      ASSERT_TRUE(a.SetDestination(points[next]));
      next = (next + 1) % 4;
    }
    Frames(1);
    if (i > 60 * 2) slowest = std::min(slowest, glm::length(a.velocity()));
  }
  ASSERT_GE(visited.size(), 7u);
  for (std::size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i], int(i % 4));
  EXPECT_GT(slowest, 1.2f);  // it turns at each waypoint without stopping there
}

TEST_F(AgentTest, IsStoppedHaltsItAndResumingKeepsThePath) {
  Ground(30.0f);
  NavMeshAgent& a = Agent("A", Vec3(-10, 0, 0));
  Bake();
  ASSERT_TRUE(a.SetDestination(Vec3(10, 0, 0)));
  Frames(60);
  a.Stop();
  EXPECT_TRUE(a.isStopped());
  Frames(60);  // slows by its acceleration, then stands
  const Vec3 held = Position(a);
  EXPECT_LT(glm::length(a.velocity()), 0.01f);
  Frames(30);
  EXPECT_LT(glm::length(Position(a) - held), 1e-3f);
  EXPECT_TRUE(a.hasPath());
  EXPECT_NEAR(a.remainingDistance(), Flat(held, Vec3(10, 0, 0)), 0.05f);

  // A new destination while stopped is planned, not walked to.
  ASSERT_TRUE(a.SetDestination(Vec3(10, 0, 5)));
  Frames(30);
  EXPECT_FALSE(a.pathPending());
  EXPECT_TRUE(a.hasPath());
  EXPECT_LT(glm::length(Position(a) - held), 1e-3f);

  a.SetIsStopped(false);
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(a), Vec3(10, 0, 5)) < 0.1f; }));
}

TEST_F(AgentTest, DestinationsOffTheMesh) {
  Ground(20.0f);
  // An island the agent can't reach, 10 m beyond the ground's edge at x = 10.
  Ground(6.0f, Vec3(23, 0, 0));
  NavMeshAgent& a = Agent("A", Vec3(-5, 0, 0));
  Bake();

  // High above the ground: no polygon in the search box, refused; the agent keeps its path.
  ASSERT_TRUE(a.SetDestination(Vec3(0, 0, 5)));
  Frames(1);
  EXPECT_FALSE(a.SetDestination(Vec3(0, 30, 0)));
  EXPECT_TRUE(a.hasPath());
  EXPECT_NEAR(a.destination().z, 5.0f, 0.01f);

  // Just past the edge: the nearest point on the mesh, inside the edge by the agent radius.
  ASSERT_TRUE(a.SetDestination(Vec3(0, 0, 12)));
  EXPECT_NEAR(a.destination().z, 9.5f, 0.35f);
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(a), a.destination()) < 0.1f; }));

  // On the island: a path to the nearest point it can reach, where it stops.
  ASSERT_TRUE(a.SetDestination(Vec3(23, 0, 0)));
  ASSERT_TRUE(FramesUntil([&] {
    return !a.pathPending() && a.hasPath() && glm::length(a.velocity()) < 0.01f &&
           Position(a).x > 5.0f;
  }));
  EXPECT_NEAR(Position(a).x, 9.5f, 0.35f);
  EXPECT_NEAR(Position(a).z, 0.0f, 0.5f);
  Frames(120);  // the crowd tries again now and then; the agent stays put
  EXPECT_NEAR(Position(a).x, 9.5f, 0.35f);
}

struct SpawnCase {
  const char* name;
  Vec3 spawn;
  bool placed;
  Vec3 expected;
};

class SpawnTest : public AgentTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnTest, PlacedOnTheMeshWhenSpawnedNearIt) {
  const SpawnCase c = GetParam();
  Ground(20.0f);
  NavMeshAgent& a = Agent("A", c.spawn);
  Bake();
  EXPECT_EQ(a.isOnNavMesh(), c.placed);
  Frames(30);
  if (c.placed) {
    EXPECT_NEAR(Position(a).x, c.expected.x, 0.35f);
    EXPECT_NEAR(Position(a).y, c.expected.y, 0.05f);
    EXPECT_NEAR(Position(a).z, c.expected.z, 0.35f);
    EXPECT_FALSE(log.AnyContaining("not on the navigation mesh"));
    EXPECT_TRUE(a.SetDestination(Vec3(0)));
  } else {
    EXPECT_EQ(Position(a), c.spawn);  // stays put
    int warnings = 0;
    for (const auto& line : log.lines())
      warnings += line.text.find("not on the navigation mesh") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log.AnyContaining("NavMeshAgent on /A at ("));
    EXPECT_FALSE(a.SetDestination(Vec3(0)));
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.pathPending());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnTest,
    ::testing::Values(SpawnCase{"OneMetreAbove", Vec3(3, 1, 2), true, Vec3(3, 0, 2)},
                      SpawnCase{"BelowTheGround", Vec3(3, -1.5f, 2), true, Vec3(3, 0, 2)},
                      SpawnCase{"BesideTheEdge", Vec3(13, 0, 0), true, Vec3(9.5f, 0, 0)},
                      SpawnCase{"HighAbove", Vec3(3, 5, 2), false, Vec3(0)},
                      SpawnCase{"FarBeside", Vec3(20, 0, 0), false, Vec3(0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgentTest, AnAgentAddedAfterTheBakeIsPlacedAtOnce) {
  Ground(20.0f);
  Bake();
  NavMeshAgent& a = Agent("Late", Vec3(2, 1, 2));
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_NEAR(Position(a).y, 0.0f, 0.05f);
  EXPECT_TRUE(a.SetDestination(Vec3(-2, 0, -2)));
}

TEST_F(AgentTest, ARequestBeforeTheBakeWaitsForIt) {
  Ground(20.0f);
  NavMeshAgent& a = Agent("A", Vec3(-5, 0, 0));
  EXPECT_TRUE(a.SetDestination(Vec3(5, 0, 0)));
  EXPECT_TRUE(a.pathPending());
  Frames(5);
  EXPECT_EQ(Position(a), Vec3(-5, 0, 0));
  Bake();
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(a), Vec3(5, 0, 0)) < 0.1f; }));
}

TEST_F(AgentTest, DestroyingOrDisablingAnAgentMidPathIsSafe) {
  GroundWithBlock();
  NavMeshAgent& a = Agent("A", Vec3(-6, 0, -1));
  NavMeshAgent& b = Agent("B", Vec3(-6, 0, 1));
  NavMeshAgent& c = Agent("C", Vec3(6, 0, 5));
  Bake();
  EXPECT_EQ(nav.agentCount(), 3);
  ASSERT_TRUE(a.SetDestination(Vec3(6, 0, -1)));
  ASSERT_TRUE(b.SetDestination(Vec3(6, 0, 1)));
  ASSERT_TRUE(c.SetDestination(Vec3(-6, 0, 5)));
  Frames(40);
  const Ref<NavMeshAgent> gone(a);
  engine.Destroy(a.gameObject());
  ASSERT_TRUE(b.SetDestination(Vec3(6, 0, 2)));  // asked in the frame it goes
  Frames(1);
  EXPECT_FALSE(gone.Alive());
  EXPECT_EQ(nav.agentCount(), 2);

  // Disabled: out of the crowd and without a path; enabled again: placed where it stands.
  c.SetEnabled(false);
  EXPECT_EQ(nav.agentCount(), 1);
  EXPECT_FALSE(c.hasPath());
  const Vec3 left = Position(c);
  Frames(20);
  EXPECT_EQ(Position(c), left);
  c.SetEnabled(true);
  EXPECT_EQ(nav.agentCount(), 2);
  EXPECT_TRUE(c.isOnNavMesh());
  ASSERT_TRUE(c.SetDestination(Vec3(-6, 0, 5)));

  // Its object switched off mid-path, and the component alone destroyed.
  b.gameObject().SetActive(false);
  EXPECT_EQ(nav.agentCount(), 1);
  engine.Destroy(c);
  Frames(1);
  EXPECT_EQ(nav.agentCount(), 0);
  b.gameObject().SetActive(true);
  EXPECT_EQ(nav.agentCount(), 1);
  Frames(30);
}

TEST_F(AgentTest, TheCrowdGrowsAndKeepsItsAgentsPaths) {
  // A system that starts with two slots.
  Engine other;
  NavMeshSystemDef def;
  def.initialCapacity = 2;
  auto& small = other.AddSystem<NavMeshSystem>(def);
  Scene& s = other.scenes().GetActiveScene();
  GameObject& ground = s.CreateObject("Ground");
  ground.transform().SetLocalScale(Vec3(4, 1, 4));
  ground.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
  std::vector<NavMeshAgent*> agents;
  auto add = [&](float z) {
    GameObject& o = s.CreateObject("Agent");
    o.transform().SetPosition(Vec3(-15, 0, z));
    agents.push_back(&o.AddComponent<NavMeshAgent>());
    EXPECT_TRUE(agents.back()->SetDestination(Vec3(15, 0, z)));
  };
  small.Bake(s);
  add(-10);
  add(-8);
  EXPECT_EQ(small.capacity(), 2);
  other.RunFrames(30, kFrame);
  const Vec3 before = agents[0]->transform().position();
  const float remaining = agents[0]->remainingDistance();
  for (int i = 0; i < 8; ++i) add(-6.0f + 2.0f * i);
  EXPECT_GE(small.capacity(), 10);
  EXPECT_EQ(small.agentCount(), 10);
  // The first ones carry on where they were, with their paths.
  EXPECT_EQ(agents[0]->transform().position(), before);
  EXPECT_FALSE(agents[0]->pathPending());
  EXPECT_TRUE(agents[0]->hasPath());
  EXPECT_NEAR(agents[0]->remainingDistance(), remaining, 1e-3f);
  EXPECT_GT(glm::length(agents[0]->velocity()), 1.0f);
  other.RunFrames(60 * 15, kFrame);
  for (NavMeshAgent* a : agents) {
    const Vec3 p = a->transform().position();
    EXPECT_LT(glm::length(Vec2(p.x - 15, p.z - a->destination().z)), 0.15f)
        << p.x << "," << p.z << " dest " << a->destination().z;
  }
}

TEST_F(AgentTest, AgentsGoRoundEachOther) {
  Ground(30.0f);
  NavMeshAgent& a = Agent("A", Vec3(-8, 0, 0));
  NavMeshAgent& b = Agent("B", Vec3(8, 0, 0.05f));
  Bake();
  ASSERT_TRUE(a.SetDestination(Vec3(8, 0, 0)));
  ASSERT_TRUE(b.SetDestination(Vec3(-8, 0, 0)));
  float closest = 100.0f;
  ASSERT_TRUE(FramesUntil([&] {
    closest = std::min(closest, Flat(Position(a), Position(b)));
    return Flat(Position(a), Vec3(8, 0, 0)) < 0.1f && Flat(Position(b), Vec3(-8, 0, 0)) < 0.1f;
  }));
  EXPECT_GT(closest, 0.8f);  // two radii of 0.5, give or take
}

TEST_F(AgentTest, MovingItsTransformOrWarpingPutsItThereAndKeepsTheDestination) {
  Ground(30.0f);
  NavMeshAgent& a = Agent("A", Vec3(-10, 0, 0));
  Bake();
  ASSERT_TRUE(a.SetDestination(Vec3(10, 0, 0)));
  Frames(30);
  a.transform().SetPosition(Vec3(0, 0.5f, 8));  // a designer's or a script's teleport
  Frames(1);
  EXPECT_NEAR(Position(a).z, 8.0f, 0.2f);
  EXPECT_NEAR(Position(a).y, 0.0f, 0.05f);
  ASSERT_TRUE(FramesUntil([&] { return Flat(Position(a), Vec3(10, 0, 0)) < 0.1f; }));

  ASSERT_TRUE(a.SetDestination(Vec3(-10, 0, 0)));
  EXPECT_TRUE(a.Warp(Vec3(0, 1, -8)));
  EXPECT_NEAR(Position(a).z, -8.0f, 1e-3f);
  EXPECT_NEAR(Position(a).y, 0.0f, 0.05f);
  EXPECT_TRUE(a.pathPending());
  float southmost = 0.0f;
  ASSERT_TRUE(FramesUntil([&] {
    southmost = std::min(southmost, Position(a).z);
    return Flat(Position(a), Vec3(-10, 0, 0)) < 0.1f;
  }));
  EXPECT_LT(southmost, -7.5f);  // it went on from where it was put

  EXPECT_FALSE(a.Warp(Vec3(0, 0, 40)));  // nowhere near the mesh: refused, it stays
  EXPECT_NEAR(Position(a).x, -10.0f, 0.1f);
  EXPECT_TRUE(a.isOnNavMesh());
}

TEST_F(AgentTest, TurnsTowardsItsMotionAtItsAngularSpeed) {
  Ground(30.0f);
  NavMeshAgent& a = Agent("A", Vec3(0, 0, 0));
  NavMeshAgent& fixed = Agent("Fixed", Vec3(0, 0, 5));
  fixed.updateRotation = false;
  Bake();
  a.angularSpeed = 90.0f;
  ASSERT_TRUE(a.SetDestination(Vec3(10, 0, 0)));  // to its right: a quarter turn
  ASSERT_TRUE(fixed.SetDestination(Vec3(10, 0, 5)));
  Frames(30);  // half a second turns at most 45 degrees
  const Vec3 f = a.transform().forward();
  EXPECT_LE(glm::degrees(std::atan2(f.x, f.z)), 45.5f);
  EXPECT_GT(glm::degrees(std::atan2(f.x, f.z)), 20.0f);
  Frames(60);
  EXPECT_NEAR(a.transform().forward().x, 1.0f, 0.01f);
  EXPECT_NEAR(a.transform().eulerAngles().y, 90.0f, 1.0f);
  EXPECT_NEAR(fixed.transform().forward().z, 1.0f, 1e-5f);
}

TEST_F(AgentTest, ItsFieldsApplyWhileItWalksAndItMovesOnGameTime) {
  Ground(40.0f);
  NavMeshAgent& a = Agent("A", Vec3(-15, 0, 0));
  Bake();
  a.acceleration = 100.0f;
  ASSERT_TRUE(a.SetDestination(Vec3(15, 0, 0)));
  Frames(30);
  EXPECT_NEAR(glm::length(a.velocity()), 3.5f, 0.05f);
  a.speed = 6.0f;
  Frames(30);
  EXPECT_NEAR(glm::length(a.velocity()), 6.0f, 0.05f);
  // Half the time scale, half the way per real second.
  engine.time().SetTimeScale(0.5f);
  const float x = Position(a).x;
  Frames(60);
  EXPECT_NEAR(Position(a).x - x, 3.0f, 0.1f);
  engine.time().SetTimeScale(0.0f);
  const Vec3 frozen = Position(a);
  Frames(10);
  EXPECT_EQ(Position(a), frozen);
}

TEST_F(AgentTest, ItsDumpShowsItsFieldsAndPathState) {
  Ground(20.0f);
  NavMeshAgent& a = Agent("A", Vec3(-5, 0, 0));
  Bake();
  const TypeInfo* type = ComponentRegistry::Get().Of(a);
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->dumpState);
  EXPECT_EQ(type->dumpState(a),
            "speed=3.5 angularSpeed=120 acceleration=8 stoppingDistance=0 autoBraking=1 "
            "radius=0.5 height=2 updateRotation=1 hasPath=0 remainingDistance=0 isStopped=0 "
            "pathPending=0");
  ASSERT_TRUE(a.SetDestination(Vec3(5, 0, 0)));
  EXPECT_NE(type->dumpState(a).find("hasPath=0 remainingDistance=inf isStopped=0 pathPending=1"),
            std::string::npos);
  Frames(1);
  a.Stop();
  EXPECT_NE(type->dumpState(a).find("hasPath=1 remainingDistance=9.9"), std::string::npos)
      << type->dumpState(a);
  EXPECT_NE(type->dumpState(a).find("isStopped=1 pathPending=0"), std::string::npos);
  EXPECT_TRUE(InvokeHandler(a.gameObject(), "NavMeshAgent", "ResetPath", {}));
  EXPECT_FALSE(a.hasPath());
}

TEST(NavMeshAgentWithoutSystem, WarnsOnceAndStaysPut) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  LogCapture log;
  GameObject& o = engine.scenes().GetActiveScene().CreateObject("Lost");
  o.transform().SetPosition(Vec3(1, 2, 3));
  auto& a = o.AddComponent<NavMeshAgent>();
  EXPECT_FALSE(a.SetDestination(Vec3(0)));
  engine.RunFrames(10, kFrame);
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(log.Count("NavMeshAgent on /Lost: no NavMeshSystem is installed; it stays where it is"),
            1);
  Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace sb::testing

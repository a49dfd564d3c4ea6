// Navigation: 1000 agents walking a 100 x 100 m plane with 150 boxes, stepped through our
// NavMeshAgent components and NavMeshSystem, beside a bare dtCrowd doing the same on the same
// mesh (same agent parameters, same avoidance set-up, same targets, each agent taking its next
// target when it comes within 1 m of the last). The bare crowd gets what the system adds to
// Detour's own work: reading positions out each step, and avoidance only for agents with
// neighbours. Goal: ours within 10 % of the bare crowd. Also the bake of that scene, and of a
// city of regular blocks.
//   nav_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// BM_Interleaved steps both in turn and reports the ratio of their times as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/colliders.h"

namespace sb {
namespace {

constexpr int kAgents = 1000;
constexpr int kBoxes = 150;
constexpr int kTargets = 64;  // per agent, visited in a loop
constexpr float kStep = 1.0f / 60.0f;
constexpr int kWarmUpSteps = 300;

struct Lcg {
  uint32_t state = 12345;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

void BuildCity(Scene& scene) {
  GameObject& ground = scene.CreateObject("Ground");
  ground.transform().SetLocalScale(Vec3(10, 1, 10));
  ground.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
  Lcg random;
  for (int i = 0; i < kBoxes; ++i) {
    GameObject& o = scene.CreateObject("Box");
    const Vec3 size(random.Next(1, 6), random.Next(2, 12), random.Next(1, 6));
    o.transform().SetPosition(Vec3(random.Next(-47, 47), size.y / 2, random.Next(-47, 47)));
    o.transform().SetEulerAngles(Vec3(0, random.Next(0, 90), 0));
    o.AddComponent<BoxCollider>().size = size;
  }
}

// The same agents on both sides: start points and targets on the mesh.
struct Plan {
  std::vector<Vec3> starts;
  std::vector<std::vector<Vec3>> targets;
};

Plan MakePlan(const NavMeshSystem& nav) {
  Plan plan;
  Lcg random{777};
  auto point = [&] {
    for (;;) {
      const Vec3 p(random.Next(-49, 49), 0, random.Next(-49, 49));
      if (auto q = nav.SamplePosition(p, Vec3(0.5f, 2, 0.5f))) return *q;
    }
  };
  for (int i = 0; i < kAgents; ++i) {
    plan.starts.push_back(point());
    plan.targets.emplace_back();
    for (int j = 0; j < kTargets; ++j) plan.targets.back().push_back(point());
  }
  return plan;
}

bool Near(const float* p, const Vec3& target) {
  const float dx = p[0] - target.x, dz = p[2] - target.z;
  return dx * dx + dz * dz < 1.0f;
}

// Our side: an engine, the system, one object with a NavMeshAgent per agent.
struct Ours {
  Ours() {
    Log::SetConsoleEnabled(false);
    nav = &engine.AddSystem<NavMeshSystem>();
    Scene& scene = engine.scenes().GetActiveScene();
    BuildCity(scene);
    nav->Bake(scene);
    plan = MakePlan(*nav);
    for (int i = 0; i < kAgents; ++i) {
      GameObject& o = scene.CreateObject("Agent");
      o.transform().SetPosition(plan.starts[i]);
      agents.push_back(&o.AddComponent<NavMeshAgent>());
      agents.back()->SetDestination(plan.targets[i][0]);
    }
    next.assign(kAgents, 0);
    for (int i = 0; i < kWarmUpSteps; ++i) Step();
  }
  void Step() {
    for (int i = 0; i < kAgents; ++i) {
      const Vec3 p = agents[i]->transform().position();
      if (Near(&p.x, plan.targets[i][next[i]])) {
        next[i] = (next[i] + 1) % kTargets;
        agents[i]->SetDestination(plan.targets[i][next[i]]);
      }
    }
    engine.Step(kStep);
  }

  Engine engine;
  NavMeshSystem* nav = nullptr;
  Plan plan;
  std::vector<NavMeshAgent*> agents;
  std::vector<int> next;
};

// The bare side: a dtCrowd of its own on our system's mesh.
struct Bare {
  explicit Bare(Ours& ours) : plan(ours.plan), world(ours.nav->impl()) {
    crowd.reset(dtAllocCrowd());
    crowd->init(kAgents, 0.5f, world.mesh.get());
    ConfigureAvoidance(*crowd);
    query.reset(dtAllocNavMeshQuery());
    query->init(world.mesh.get(), 2048);
    const dtCrowdAgentParams params = MakeAgentParams(0.5f, 2.0f, 3.5f, 8.0f);
    for (int i = 0; i < kAgents; ++i) {
      indices.push_back(crowd->addAgent(&plan.starts[i].x, &params));
      Request(i, plan.targets[i][0]);
    }
    positions.resize(kAgents);
    next.assign(kAgents, 0);
    for (int i = 0; i < kWarmUpSteps; ++i) Step();
  }
  void Request(int i, const Vec3& target) {
    const float extents[3] = {5, 10, 5};
    dtPolyRef ref;
    float end[3];
    query->findNearestPoly(&target.x, extents, &filter, &ref, end);
    crowd->requestMoveTarget(indices[i], ref, end);
  }
  void Step() {
    for (int i = 0; i < kAgents; ++i) {
      dtCrowdAgent* ag = crowd->getEditableAgent(indices[i]);
      if (Near(ag->npos, plan.targets[i][next[i]])) {
        next[i] = (next[i] + 1) % kTargets;
        Request(i, plan.targets[i][next[i]]);
      }
      const unsigned char flags =
          ag->nneis ? kNavAgentFlags : kNavAgentFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE;
      if (ag->params.updateFlags != flags) {
        dtCrowdAgentParams p = ag->params;
        p.updateFlags = flags;
        crowd->updateAgentParameters(indices[i], &p);
      }
    }
    crowd->update(kStep, nullptr);
    for (int i = 0; i < kAgents; ++i) {
      const float* p = crowd->getAgent(indices[i])->npos;
      positions[i] = Vec3(p[0], p[1], p[2]);
    }
  }

  const Plan& plan;
  NavMeshSystem::Impl& world;
  DetourPtr<dtCrowd> crowd;
  DetourPtr<dtNavMeshQuery> query;
  dtQueryFilter filter;
  std::vector<int> indices;
  std::vector<Vec3> positions;
  std::vector<int> next;
};

Ours& TheOurs() {
  static auto* ours = new Ours();
  return *ours;
}

Bare& TheBare() {
  static auto* bare = new Bare(TheOurs());
  return *bare;
}

void BM_OurAgents(benchmark::State& state) {
  Ours& ours = TheOurs();
  for (auto _ : state) ours.Step();
  state.counters["agents"] = ours.nav->agentCount();
}
BENCHMARK(BM_OurAgents)->Unit(benchmark::kMillisecond);

void BM_BareCrowd(benchmark::State& state) {
  Bare& bare = TheBare();
  for (auto _ : state) bare.Step();
  benchmark::DoNotOptimize(bare.positions.data());
}
BENCHMARK(BM_BareCrowd)->Unit(benchmark::kMillisecond);

// Both in turn, each step timed: the ratio is ours over bare.
void BM_Interleaved(benchmark::State& state) {
  Ours& ours = TheOurs();
  Bare& bare = TheBare();
  using Clock = std::chrono::steady_clock;
  double oursSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours.Step();
    auto t1 = Clock::now();
    bare.Step();
    auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursSeconds / n * 1e3;
  state.counters["bare_ms"] = bareSeconds / n * 1e3;
  state.counters["ratio"] = oursSeconds / bareSeconds;
}
BENCHMARK(BM_Interleaved)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The scene's bake, from gathering the colliders to a loaded mesh (no cache).
void BakeScene(benchmark::State& state, void (*build)(Scene&)) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  auto& nav = engine.AddSystem<NavMeshSystem>();
  Scene& scene = engine.scenes().GetActiveScene();
  build(scene);
  for (auto _ : state) nav.Bake(scene);
  state.counters["polygons"] = nav.lastBake().polygons;
}

void BM_Bake(benchmark::State& state) {
  BakeScene(state, &BuildCity);
}
BENCHMARK(BM_Bake)->Unit(benchmark::kMillisecond);

// 8 x 8 blocks of 8 m with 4 m streets and a lamp post at each corner: the regular layout
// that made a single-tile bake take seconds.
void BuildBlocks(Scene& scene) {
  GameObject& ground = scene.CreateObject("Ground");
  ground.transform().SetLocalScale(Vec3(10, 1, 10));
  ground.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
  auto block = [&](const Vec3& foot, const Vec3& size) {
    GameObject& o = scene.CreateObject("Block");
    o.transform().SetPosition(foot + Vec3(0, size.y / 2, 0));
    o.AddComponent<BoxCollider>().size = size;
  };
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const Vec3 corner(-46.0f + i * 12.0f, 0, -46.0f + j * 12.0f);
      block(corner + Vec3(4, 0, 4), Vec3(8, 12, 8));
      block(corner + Vec3(-1, 0, -1), Vec3(0.3f, 3, 0.3f));
    }
}

void BM_BakeBlocks(benchmark::State& state) {
  BakeScene(state, &BuildBlocks);
}
BENCHMARK(BM_BakeBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();

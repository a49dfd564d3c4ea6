// Sphere overlap queries: ours (broadphase box query plus our own exact test) beside Bullet's
// contactTest doing the same query, against 500 static colliders, r = 2; and the cost of a fixed
// step over them. Run both in one process and compare the medians:
//   physics_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"

namespace sb {
namespace {

constexpr int kColliders = 500;
constexpr float kRadius = 2.0f;
constexpr float kField = 60.0f;  // colliders spread over kField x kField
constexpr int kQueries = 1024;

// A small fixed generator, so every run queries the same scene.
struct Lcg {
  uint32_t state = 12345;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

struct Field {
  // count colliders at the same density as the 500 over kField x kField.
  explicit Field(int count = kColliders) {
    const float side = kField * std::sqrt(static_cast<float>(count) / kColliders);
    Log::SetConsoleEnabled(false);
    world = &engine.AddSystem<PhysicsWorld>();
    Scene& scene = engine.scenes().GetActiveScene();
    Lcg random;
    for (int i = 0; i < count; ++i) {
      GameObject& o = scene.CreateObject("C");
      o.transform().SetPosition(
          Vec3(random.Next(0, side), random.Next(0, 2), random.Next(0, side)));
      o.transform().SetEulerAngles(Vec3(0, random.Next(0, 360), 0));
      switch (i % 3) {
        case 0:
          o.AddComponent<BoxCollider>().size =
              Vec3(random.Next(0.5f, 2), random.Next(0.5f, 2), random.Next(0.5f, 2));
          break;
        case 1:
          o.AddComponent<SphereCollider>().radius = random.Next(0.3f, 1);
          break;
        default:
          o.AddComponent<CapsuleCollider>().radius = random.Next(0.3f, 0.6f);
          break;
      }
    }
    for (int i = 0; i < kQueries; ++i)
      queries.emplace_back(random.Next(0, kField), random.Next(0, 2), random.Next(0, kField));
    engine.RunFrames(2, 0.02);
  }

  Engine engine;
  PhysicsWorld* world = nullptr;
  std::vector<Vec3> queries;
};

Field& TheField() {
  static auto* field = new Field();
  return *field;
}

// Distinct objects that a probe touches at zero distance or deeper.
struct TouchingObjects final : btCollisionWorld::ContactResultCallback {
  std::vector<const btCollisionObject*> found;
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper* other, int, int) override {
    const btCollisionObject* o = other->getCollisionObject();
    if (point.getDistance() <= 0 && std::find(found.begin(), found.end(), o) == found.end())
      found.push_back(o);
    return 0;
  }
};

void BM_OverlapSphere(benchmark::State& state) {
  Field& field = TheField();
  std::vector<Collider*> results;
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    found += field.world->OverlapSphere(field.queries[i++ % kQueries], kRadius, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["found_per_query"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere);

void BM_BulletContactTest(benchmark::State& state) {
  Field& field = TheField();
  btDiscreteDynamicsWorld& world = field.world->bulletWorld();
  btSphereShape sphere(kRadius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  TouchingObjects callback;
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const Vec3& q = field.queries[i++ % kQueries];
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(q.x, q.y, q.z)));
    callback.found.clear();
    world.contactTest(&probe, callback);
    found += callback.found.size();
    benchmark::DoNotOptimize(callback.found.data());
  }
  state.counters["found_per_query"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletContactTest);

// A fixed step when nothing moves, over 500 to 8,000 colliders at one density: what it costs
// should grow with their number and no faster (perColliderNs stays flat).
void BM_FixedStepStatic(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto field = std::make_unique<Field>(count);
  for (auto _ : state) field->world->Step(0.02f);
  state.counters["perColliderNs"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixedStepStatic)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(2000)->Arg(8000);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();

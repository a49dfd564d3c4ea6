// The weapons kit's per-frame costs: a launcher searching a scene of N objects for a target to
// lock on to (the worst case: tagged objects all outside its cone, so it scans every frame), and
// a fixed step with shots in flight against 500 static boxes, beside the same step without them.
//   weapons_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/kits/weapons/launcher.h"
#include "platform/kits/weapons/projectile.h"
#include "platform/kits/weapons/weapon_damage.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"

namespace sb {
namespace {

struct Lcg {
  uint32_t state = 12345;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

// N objects in a field behind the launcher, one in ten tagged, each with a child.
void BM_LockOnSearch(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  Scene& scene = engine.scenes().GetActiveScene();
  Lcg lcg;
  const int objects = static_cast<int>(state.range(0));
  for (int i = 0; i < objects / 2; ++i) {
    GameObject& o = scene.CreateObject("Thing" + std::to_string(i));
    o.transform().SetPosition(Vec3(lcg.Next(-100, 100), 0.0f, lcg.Next(-200, -10)));
    if (i % 5 == 0) o.SetTag("Enemy");
    scene.CreateObject("Part", &o);
  }
  auto& launcher = scene.CreateObject("Launcher").AddComponent<Launcher>();
  launcher.targetTag = "Enemy";
  for (auto _ : state) {
    launcher.Update();
    benchmark::DoNotOptimize(launcher.candidate());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockOnSearch)->Arg(100)->Arg(1000)->Arg(5000);

// One fixed step of a world of 500 boxes with `shots` projectiles flying through it; they are
// replaced as they hit or run out, so the count stays put.
void BM_StepWithShots(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  engine.AddSystem<PhysicsWorld>();
  Scene& scene = engine.scenes().GetActiveScene();
  Lcg lcg;
  for (int i = 0; i < 500; ++i) {
    GameObject& o = scene.CreateObject("Box");
    o.transform().SetPosition(Vec3(lcg.Next(-60, 60), lcg.Next(0, 4), lcg.Next(20, 140)));
    o.AddComponent<BoxCollider>();
  }
  GameObject& shot = engine.scenes().templates().CreateObject("Shot");
  shot.AddComponent<Projectile>().speed = 80.0f;
  shot.AddComponent<WeaponDamage>();
  auto& launcher = scene.CreateObject("Launcher").AddComponent<Launcher>();
  launcher.projectile = Ref<GameObject>(shot);
  launcher.fireRate = 0.0f;
  const int shots = static_cast<int>(state.range(0));
  auto fill = [&] {
    int live = 0;
    engine.scenes().ForEachObject(false, [&](GameObject& o) {
      live += o.GetComponent<Projectile>() != nullptr;
      return true;
    });
    for (; live < shots; ++live) {
      launcher.transform().SetEulerAngles(Vec3(0.0f, lcg.Next(-30, 30), 0.0f));
      launcher.Shoot();
    }
  };
  engine.Step(0.02);
  for (auto _ : state) {
    state.PauseTiming();
    fill();
    state.ResumeTiming();
    engine.Step(0.02);
  }
}
BENCHMARK(BM_StepWithShots)->Arg(0)->Arg(100)->Arg(400);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();

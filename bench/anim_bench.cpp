// Particle, animator and clip costs per frame.
#include <benchmark/benchmark.h>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"

namespace sb {
namespace {

// Times the per-frame cost of particles, animators and clip players, each benchmark building its
// own headless world and warming it up before the timed loop. The two particle benchmarks call
// Simulate directly, so the rest of the engine stays out of their figures, while the animator and
// clip ones step the whole engine and charge the full frame to their components. Each turns its
// total time into a cost per item through an inverted rate counter.
constexpr float kFrame = 1.0f / 60.0f;

// A full looping system, advanced by one frame: the per-particle cost of moving and renewing.
void BM_ParticleStep(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  auto& p = engine.scenes().GetActiveScene().CreateObject("P").AddComponent<ParticleSystem>();
  // The argument sets both the cap and the emission rate. With a lifetime of one second, 1000
  // particles born per second settle at about 1000 alive, right at the cap.
  p.maxParticles = static_cast<int>(state.range(0));
  p.startLifetime = 1.0f;
  p.rateOverTime = static_cast<float>(state.range(0));
  p.gravityModifier = 1.0f;
  // 120 frames of 1/60 s make two seconds, twice the lifetime, so births and deaths are balanced
  // before timing starts.
  for (int i = 0; i < 120; ++i) p.Simulate(kFrame);
  for (auto _ : state) p.Simulate(kFrame);
  // kIsRate with kInvert gives elapsed time divided by the value, in seconds, so 12 ns shows as
  // 12n. The particle count is read once, after the loop, and stands for every iteration, which
  // holds only while the population is steady.
  state.counters["ns_per_particle"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * p.particleCount(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with each particle's move swept through a world of 200 boxes.
void BM_CollidingParticleStep(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  engine.AddSystem<PhysicsWorld>();
  Scene& scene = engine.scenes().GetActiveScene();
  for (int i = 0; i < 200; ++i) {
    GameObject& box = scene.CreateObject("Box");
    // Lays out 20 columns and 10 rows, 3 units apart. Box 47 has column 7 and row 2, so it lands
    // at x = -9, z = 14.
    box.transform().SetPosition(Vec3((i % 20) * 3.0f - 30.0f, 0.0f, 8.0f + (i / 20) * 3.0f));
    box.AddComponent<BoxCollider>();
  }
  engine.Step(kFrame);
  auto& p = scene.CreateObject("P").AddComponent<ParticleSystem>();
  p.maxParticles = static_cast<int>(state.range(0));
  p.startLifetime = 1.0f;
  p.rateOverTime = static_cast<float>(state.range(0));
  p.angle = 60.0f;
  p.startSpeed = 12.0f;
  p.collision = true;
  for (int i = 0; i < 120; ++i) p.Simulate(kFrame);
  for (auto _ : state) p.Simulate(kFrame);
  state.counters["ns_per_particle"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * p.particleCount(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CollidingParticleStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Frames of many walking enemies, each animator bobbing its body, half of them blending.
void BM_Animators(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  Scene& scene = engine.scenes().GetActiveScene();
  std::vector<Animator*> animators;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& enemy = scene.CreateObject("Enemy");
    scene.CreateObject("Body", &enemy);
    auto a = std::make_unique<Animator>();
    AnimatorState walk, run, idle;
    walk.name = "Walk";
    walk.when.values = {{"Walk", true}};
    walk.motion = MakeMotion(MotionKind::WalkBob, "Body");
    run.name = "Run";
    run.when.values = {{"Run", true}};
    run.motion = MakeMotion(MotionKind::RunBob, "Body");
    idle.name = "Idle";
    a->states = {run, walk, idle};
    // The move leaves the local pointer empty, so the animator's address is taken from the
    // reference AddComponent returns.
    animators.push_back(&static_cast<Animator&>(enemy.AddComponent(std::move(a))));
    animators.back()->SetBool("Walk", true);
  }
  engine.Step(kFrame);
  int frame = 0;
  for (auto _ : state) {
    // Every 30th frame flips Run on the even-indexed animators: off at frame 30, on at 60, off at
    // 90. Walk stays true throughout.
    if (++frame % 30 == 0)
      for (std::size_t i = 0; i < animators.size(); i += 2)
        animators[i]->SetBool("Run", frame % 60 == 0);
    engine.Step(kFrame);
  }
  state.counters["ns_per_animator"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Animators)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Frames of clip players sampling a looping three-track clip with an event per cycle.
void BM_ClipPlayers(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  auto clip = std::make_unique<AnimationClip>("spin", 0.5f, WrapMode::Loop);
  for (ClipProperty property :
       {ClipProperty::LocalPosition, ClipProperty::LocalEulerAngles, ClipProperty::LocalScale}) {
    ClipTrack track;
    track.path = "Part";
    track.property = property;
    // Eleven keys 0.05 s apart run from 0 to 0.5 s, covering the clip's whole length.
    for (int k = 0; k <= 10; ++k)
      track.keys.push_back({0.05f * k, Vec3(static_cast<float>(k), 1.0f, 2.0f)});
    clip->AddTrack(std::move(track));
  }
  clip->AddEvent({0.25f, "NoOne", "", {}});
  auto& asset = static_cast<AnimationClip&>(Assets::Add(std::move(clip)));
  Scene& scene = engine.scenes().GetActiveScene();
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& o = scene.CreateObject("Spinner");
    scene.CreateObject("Part", &o);
    auto& a = o.AddComponent<Animation>();
    a.clips.push_back(Ref<AnimationClip>(asset));
    a.Play("spin");
  }
  engine.Step(kFrame);
  for (auto _ : state) engine.Step(kFrame);
  state.counters["ns_per_player"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The players hold references to the clip, so their scene goes before the asset does. Removing
  // the clip keeps repeated runs of this function from piling up copies.
  engine.scenes().UnloadAll();
  Assets::Remove(asset);
}
BENCHMARK(BM_ClipPlayers)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb
BENCHMARK_MAIN();

// Once warmed up, particle systems (colliding too), animators and clip players advance frame
// after frame without allocating, with the global allocator counting.

#include "anim_fixture.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "testing/counting_allocator.h"

namespace sb::testing {
namespace {

// Keeps a bare count rather than a list of names, because a growing container in the handler would
// itself allocate while allocations are being counted.
struct HitCounter : ComponentOf<HitCounter> {
  int hits = 0;
  void OnParticleCollision(GameObject&) override { ++hits; }
};

class SteadyStateTest : public AnimTest {
 protected:
  // The count is zeroed before counting starts, and counting ends before the return, so only the
  // frames themselves are measured and not the assertion that reads the result.
  long AllocationsOver(int frames) {
    allocations = 0;
    counting = true;
    Frames(frames);
    counting = false;
    return allocations;
  }
};

TEST_F(SteadyStateTest, ParticlesAnimatorsAndClipsAdvanceWithoutAllocating) {
  engine.AddSystem<PhysicsWorld>();
  GameObject& wall = Create("Wall");
  wall.transform().SetPosition(Vec3(0, 0, 3));
  wall.AddComponent<BoxCollider>().size = Vec3(10, 10, 0.5f);

  GameObject& gun = Create("Gun");
  auto& counter = gun.AddComponent<HitCounter>();
  auto& sparks = gun.AddComponent<ParticleSystem>();
  sparks.rateOverTime = 600.0f;
  // The cycle repeats every 0.5 s, so each 90-frame round (1.5 s) also covers burst emission, not
  // just the steady rate.
  sparks.bursts = {{0.0f, 50}};
  sparks.duration = 0.5f;
  sparks.startLifetime = 1.0f;
  sparks.gravityModifier = 1.0f;
  sparks.collision = true;
  GameObject& smoke = Create("Smoke");
  auto& puffs = smoke.AddComponent<ParticleSystem>();
  puffs.simulationSpace = SimulationSpace::World;
  puffs.shape = ParticleShape::Sphere;
  puffs.rateOverTime = 300.0f;

  GameObject& enemy = Create("Enemy");
  Create("Body", &enemy);
  auto& animator = enemy.AddComponent<Animator>();
  AnimatorState walk;
  walk.name = "Walk";
  walk.when.values = {{"Walk", true}};
  walk.motion = MakeMotion(MotionKind::WalkBob, "Body");
  AnimatorState idle;
  idle.name = "Idle";
  animator.states = {walk, idle};
  animator.defaultState = "Idle";

  auto& player = enemy.AddComponent<Animation>();
  // A pass takes 0.7 s, so a 1.5 s round turns the ping-pong round at least twice while
  // allocations are counted.
  player.clips.push_back(Ref<AnimationClip>(Clip("sway", R"({"length": 0.7, "wrapMode": "PingPong",
      "tracks": [{"path": "Body", "property": "localScale",
                  "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.7, "value": [1, 2, 1]}]}]})")));
  player.Play("sway");

  Frames(120);  // warm up: capacities reserved, a few state changes done
  for (int round = 0; round < 4; ++round) {
    // Even rounds set the flag and odd rounds clear it. The call stays outside the counted
    // stretch, but the frames that react to it are inside.
    animator.SetBool("Walk", round % 2 == 0);
    EXPECT_EQ(AllocationsOver(90), 0) << "round " << round;
  }
  // Without real hits and live particles a count of zero would prove nothing.
  EXPECT_GT(counter.hits, 100);
  EXPECT_GT(sparks.particleCount() + puffs.particleCount(), 100);
}

}  // namespace
}  // namespace sb::testing

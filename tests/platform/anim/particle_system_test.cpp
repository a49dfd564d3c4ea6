#include "platform/anim/particle_system.h"

#include <gmock/gmock.h>

#include "platform/data/registry.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "testing/engine_fixture.h"

namespace sb::testing {
namespace {

class ParticleTest : public EngineTest {
 protected:
  // A system set up before it is attached, as a scene file would (attaching enables it).
  ParticleSystem& Emitter(GameObject& on, float rate, std::vector<ParticleBurst> bursts = {},
                          float lifetime = 100.0f) {
    auto p = std::make_unique<ParticleSystem>();
    p->rateOverTime = rate;
    p->bursts = std::move(bursts);
    p->startLifetime = lifetime;
    return static_cast<ParticleSystem&>(on.AddComponent(std::move(p)));
  }
  ParticleSystem& Emitter(float rate, std::vector<ParticleBurst> bursts = {},
                          float lifetime = 100.0f) {
    return Emitter(Create("Emitter"), rate, std::move(bursts), lifetime);
  }
};

TEST_F(ParticleTest, EmitsAtItsRateAndItsBurstsOncePerCycle) {
  ParticleSystem& p = Emitter(10.0f, {{0.0f, 5}, {0.5f, 3}});
  p.duration = 1.0f;
  EXPECT_TRUE(p.isPlaying());  // playOnAwake
  Frames(1);
  EXPECT_EQ(p.particleCount(), 5);  // the burst at the start; no whole particle from the rate yet
  Frames(29);                       // 0.5 s
  EXPECT_EQ(p.particleCount(), 5 + 3 + 5);
  Frames(30);  // 1 s: the next cycle's start burst
  EXPECT_EQ(p.particleCount(), 5 + 3 + 10 + 5);
  Frames(60);
  EXPECT_EQ(p.particleCount(), 2 * (5 + 3 + 10) + 5);
}

TEST_F(ParticleTest, ParticlesExpireAfterTheirLifetime) {
  ParticleSystem& p = Emitter(0.0f, {{0.0f, 10}}, 0.5f);
  p.looping = false;
  p.duration = 0.2f;
  Frames(1);
  ASSERT_EQ(p.particleCount(), 10);
  Frames(28);  // 29 frames: just under half a second of age
  EXPECT_EQ(p.particleCount(), 10);
  EXPECT_TRUE(p.isPlaying());  // the cycle is over but its particles live
  Frames(2);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(ComponentRegistry::Get().Of(p)->dumpState(p), "isPlaying=0 particleCount=0");
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutAndClearRemovesThem) {
  ParticleSystem& p = Emitter(60.0f, {}, 0.5f);
  Frames(30);
  const int alive = p.particleCount();
  EXPECT_EQ(alive, 30);
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  Frames(10);
  EXPECT_EQ(p.particleCount(), 20);  // the oldest ten died, none came
  Frames(21);
  EXPECT_EQ(p.particleCount(), 0);

  p.Play();
  Frames(30);
  EXPECT_EQ(p.particleCount(), 30);
  p.Clear();
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_TRUE(p.isPlaying());  // still emitting
  Frames(6);
  EXPECT_EQ(p.particleCount(), 6);
}

TEST_F(ParticleTest, PlayRestartsAFinishedCycleButNotARunningOne) {
  ParticleSystem& p = Emitter(0.0f, {{0.0f, 1}}, 1.0f);
  p.looping = false;
  p.duration = 0.05f;
  Frames(1);
  p.Play();  // still in its cycle: nothing
  Frames(5);
  EXPECT_EQ(p.particleCount(), 1);
  p.Play();  // the cycle is over: another shot, while the first particle still flies
  Frames(1);
  EXPECT_EQ(p.particleCount(), 2);

  p.duration = 0.0f;  // a one-shot: each Play sends its burst
  p.Play();
  Frames(1);
  p.Play();
  Frames(1);
  EXPECT_EQ(p.particleCount(), 4);
}

TEST_F(ParticleTest, NeverHoldsMoreThanMaxParticles) {
  ParticleSystem& p = Emitter(1000.0f, {{0.0f, 50}});
  p.maxParticles = 40;
  Frames(30);
  EXPECT_EQ(p.particleCount(), 40);
}

TEST_F(ParticleTest, LocalParticlesFollowTheEmitterAndWorldOnesStay) {
  GameObject& carrier = Create("Carrier");
  ParticleSystem& local = Emitter(Create("Local", &carrier), 0.0f, {{0.0f, 1}});
  ParticleSystem& world = Emitter(Create("World", &carrier), 0.0f, {{0.0f, 1}});
  for (ParticleSystem* p : {&local, &world}) {
    p->startSpeed = 0.0f;
    p->radius = 0.0f;
  }
  world.simulationSpace = SimulationSpace::World;
  Frames(1);
  carrier.transform().SetPosition(Vec3(10, 0, 0));
  Frames(1);
  EXPECT_EQ(local.WorldPosition(local.particles()[0]), Vec3(10, 0, 0));
  EXPECT_EQ(world.WorldPosition(world.particles()[0]), Vec3(0, 0, 0));
  EXPECT_EQ(Vec3(local.SimulationToWorld()[3]), Vec3(10, 0, 0));
}

TEST_F(ParticleTest, MovesAlongTheAimWithGravityOnGameTime) {
  ParticleSystem& p = Emitter(0.0f, {{0.0f, 20}});
  p.angle = 0.0f;
  p.radius = 0.0f;
  p.startSpeed = 4.0f;
  p.gravityModifier = 0.5f;
  p.LookAt(Vec3(1, 0, 0));  // +z of the emitter now points along +x
  engine.time().SetTimeScale(0.5f);
  Frames(1);
  Frames(60);  // half a second of game time after the emission
  for (const Particle& q : p.particles()) {
    const Vec3 at = p.WorldPosition(q);
    EXPECT_NEAR(at.x, 2.0f, 1e-3f);
    EXPECT_NEAR(at.y, -0.5f * 0.5f * 9.81f * 0.25f, 0.03f);  // g/2 t², stepped
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
  }
}

TEST_F(ParticleTest, ConeAndSphereShapesAimTheirParticles) {
  ParticleSystem& cone = Emitter(0.0f, {{0.0f, 200}});
  cone.angle = 30.0f;
  ParticleSystem& sphere = Emitter(0.0f, {{0.0f, 200}});
  sphere.shape = ParticleShape::Sphere;
  Frames(1);
  bool behind = false;
  for (const Particle& q : cone.particles()) {
    const Vec3 d = glm::normalize(q.velocity);
    EXPECT_GE(d.z, std::cos(glm::radians(30.0f)) - 1e-4f);
    EXPECT_LE(glm::length(Vec2(q.position)), 1.0f + 1e-4f);
    EXPECT_NEAR(glm::length(q.velocity), 5.0f, 1e-3f);
  }
  for (const Particle& q : sphere.particles()) behind |= q.velocity.z < -2.0f;
  EXPECT_TRUE(behind);
}

TEST_F(ParticleTest, PlayAndStopReachChildSystemsAndDeactivationClears) {
  ParticleSystem& parent = Emitter(30.0f);
  GameObject& sparksObject = Create("Sparks", &parent.gameObject());
  ParticleSystem& sparks = Emitter(sparksObject, 30.0f);
  sparks.playOnAwake = false;
  sparks.Stop();
  parent.Stop();
  parent.Play();
  EXPECT_TRUE(sparks.isPlaying());
  Frames(10);
  EXPECT_EQ(sparks.particleCount(), 5);
  parent.Stop();
  EXPECT_FALSE(sparks.isPlaying());
  parent.Play(false);
  EXPECT_FALSE(sparks.isPlaying());

  // Deactivation clears; activation plays again from the start (playOnAwake).
  parent.gameObject().SetActive(false);
  EXPECT_EQ(parent.particleCount(), 0);
  EXPECT_EQ(sparks.particleCount(), 0);
  parent.gameObject().SetActive(true);
  EXPECT_TRUE(parent.isPlaying());
  EXPECT_FALSE(sparks.isPlaying());
  EXPECT_FLOAT_EQ(parent.time(), 0.0f);
}

// A receiver of particle hits, named by the object that was hit.
class HitLog : public ComponentOf<HitLog> {
 public:
  std::vector<std::string> hits;
  void OnParticleCollision(GameObject& other) override { hits.push_back(other.name()); }
};

class ParticleCollisionTest : public ParticleTest {
 protected:
  ParticleCollisionTest() : physics(engine.AddSystem<PhysicsWorld>()) {}

  // A wall 5 units ahead of an emitter that shoots straight at it.
  ParticleSystem& Gun(int count, bool kills = true) {
    GameObject& wall = Create("Wall");
    wall.transform().SetPosition(Vec3(0, 0, 5));
    wall.AddComponent<BoxCollider>().size = Vec3(4, 4, 0.5f);
    GameObject& gun = Create("Gun");
    log_ = &gun.AddComponent<HitLog>();
    ParticleSystem& p = Emitter(gun, 0.0f, {{0.0f, count}}, 10.0f);
    p.looping = false;
    p.duration = 0.1f;
    p.angle = 0.0f;
    p.radius = 0.0f;
    p.startSpeed = 10.0f;
    p.collision = true;
    p.collisionKills = kills;
    return p;
  }

  PhysicsWorld& physics;
  HitLog* log_ = nullptr;
};

TEST_F(ParticleCollisionTest, EachParticleThatHitsReportsOnceAndDies) {
  ParticleSystem& p = Gun(3);
  Frames(60);
  EXPECT_THAT(log_->hits, ::testing::ElementsAre("Wall", "Wall", "Wall"));
  EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleCollisionTest, ABouncingParticleReportsItsHitOnceAndFliesBack) {
  ParticleSystem& p = Gun(1, false);
  p.bounce = 0.5f;
  Frames(60);
  EXPECT_THAT(log_->hits, ::testing::ElementsAre("Wall"));
  ASSERT_EQ(p.particleCount(), 1);
  const Particle& q = p.particles()[0];
  EXPECT_NEAR(q.velocity.z, -5.0f, 1e-3f);
  EXPECT_LT(q.position.z, 4.75f);
}

TEST_F(ParticleCollisionTest, MasksAndTheSwitchDecideWhatIsHit) {
  ParticleSystem& p = Gun(2);
  p.collidesWith = ~(1 << 0);  // the wall is on layer 0
  Frames(60);
  EXPECT_TRUE(log_->hits.empty());
  EXPECT_EQ(p.particleCount(), 2);  // flew through

  p.collidesWith = -1;
  p.collision = false;
  p.Clear();
  p.Play();
  Frames(60);
  EXPECT_TRUE(log_->hits.empty());

  p.collision = true;
  log_->SetEnabled(false);  // disabled components aren't told
  p.Clear();
  p.Play();
  Frames(60);
  EXPECT_TRUE(log_->hits.empty());
  EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleCollisionTest, AHandlerMayDestroyTheOtherObject) {
  ParticleSystem& p = Gun(5);
  struct Destroyer : ComponentOf<Destroyer> {
    int calls = 0;
    void OnParticleCollision(GameObject& other) override {
      ++calls;
      Engine::Current().Destroy(other);
    }
  };
  auto& d = p.gameObject().AddComponent<Destroyer>();
  Frames(60);
  EXPECT_EQ(d.calls, 5);  // all five arrive in the same step
  EXPECT_EQ(Scenes().FindByPath("/Wall"), nullptr);
}

TEST_F(ParticleCollisionTest, SwitchingTheEmitterOffEndsTheReports) {
  ParticleSystem& p = Gun(5);
  struct Switcher : ComponentOf<Switcher> {
    int calls = 0;
    void OnParticleCollision(GameObject&) override {
      ++calls;
      gameObject().SetActive(false);
    }
  };
  auto& s = p.gameObject().AddComponent<Switcher>();
  Frames(60);
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(log_->hits.size(), 1u);  // it came first on the object, then the object went off
  EXPECT_EQ(p.particleCount(), 0);
}

}  // namespace
}  // namespace sb::testing

#pragma once
// Particle systems: emitted points with a speed, size, colour and lifetime, moved by gravity on
// game time (in LateUpdate, so slow motion slows them), drawn by the renderer from particles().
//
//   duration, looping, playOnAwake    one cycle's seconds; repeat; play when enabled
//   startLifetime, startSpeed, startSize, startColor, gravityModifier (x the world's gravity)
//   simulationSpace                   Local: particles move with the object; World: they stay
//   maxParticles                      emission stops at this many live particles
//   rateOverTime, bursts              particles per second while emitting; {time, count} per cycle
//   shape, angle, radius              Cone: along +z within angle degrees, from a disc of radius;
//                                     Sphere: outwards, from a ball of radius
//   collision, collidesWith,          particles sweep their moves through the physics world
//   collisionKills, bounce            (layer mask, triggers ignored); a hit calls
//                                     OnParticleCollision(other object) on this object's enabled
//                                     components, once per hit; the particle dies, or bounces
//                                     keeping `bounce` of its speed into the surface
//   Play, Stop, Clear (with children) Play restarts emission unless it is emitting already; Stop
//                                     stops emitting and lets the particles live out; Clear
//                                     removes the particles
//   isPlaying, particleCount, time    playing: emitting, or a finished cycle's particles alive
//   LookAt(point)                     aims the emitter (its transform's +z) at a world point
//   Simulate(seconds)                 one step by an explicit time (LateUpdate: the frame's)
//   particles(), WorldPosition(p),    for drawing; positions are in simulationSpace, which
//   SimulationToWorld()               SimulationToWorld maps to the world
//   ForEachEnabled(fn)                the enabled systems on active objects, for the renderer
//
// Disabling it or deactivating its object stops and clears it. No allocation per frame once
// maxParticles are reserved (at the first step).

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/data/field_codecs.h"

namespace sb {

class GameObject;

enum class ParticleShape { Cone, Sphere };
enum class SimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0.0f;  // seconds into each cycle
  int count = 10;
};

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  Vec4 color{1.0f};
  float size = 1.0f;
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleSystem final : public ComponentOf<ParticleSystem> {
 public:
  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other);  // designer state only; a copy has no particles

  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 5.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Vec4 startColor{1.0f};
  float gravityModifier = 0.0f;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float angle = 25.0f;
  float radius = 1.0f;
  bool collision = false;
  int collidesWith = -1;  // layer mask
  bool collisionKills = true;
  float bounce = 0.5f;

  // Control; withChildren also reaches the particle systems on active descendants
  void Play() { Play(true); }
  void Play(bool withChildren);
  void Stop() { Stop(true); }
  void Stop(bool withChildren);
  void Clear() { Clear(true); }
  void Clear(bool withChildren);
  bool isPlaying() const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const;  // seconds into the cycle
  void LookAt(const Vec3& worldTarget);

  // Simulation by an explicit time (the frame's game time in LateUpdate; tests, benchmarks)
  void Simulate(float seconds);

  // Drawing
  const std::vector<Particle>& particles() const { return particles_; }
  Vec3 WorldPosition(const Particle& p) const;
  Mat4 SimulationToWorld() const;  // the object's matrix in Local space, identity in World
  static void ForEachEnabled(const std::function<void(ParticleSystem&)>& fn);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Hit {
    Ref<GameObject> other;
  };
  template <class F>
  void ForEachSystem(bool withChildren, F&& f);
  void Restart();
  bool emitting() const;
  void Move(float seconds);
  void Emit(int count);
  void EmitOver(double from, double to, bool fresh);
  void Report();

  std::vector<Particle> particles_;
  std::vector<Hit> hits_;    // this step's collisions, reported after the particles have moved
  double time_ = 0.0;        // since Play, across cycles, so bursts count once each
  double rateCredit_ = 0.0;  // particles owed to rateOverTime, below one
  bool playing_ = false;
  bool fresh_ = false;  // just started: bursts at time 0 go out
};

template <>
struct EnumNames<ParticleShape> {
  static const std::vector<std::pair<std::string_view, ParticleShape>>& Values();
};
template <>
struct EnumNames<SimulationSpace> {
  static const std::vector<std::pair<std::string_view, SimulationSpace>>& Values();
};
template <>
struct RecordFields<ParticleBurst> {
  static void Describe(RecordBuilder<ParticleBurst>& r) {
    r.Field("time", &ParticleBurst::time, "seconds into each cycle")
        .Field("count", &ParticleBurst::count);
  }
};

}  // namespace sb

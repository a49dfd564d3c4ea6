/*
 * Simulates particle emitters step by step: existing particles age, fall and collide, new ones are
 * born, and then collisions are reported to the components beside the system. LateUpdate feeds the
 * frame's time to Simulate, which runs Move, then EmitOver, then Report. Play and Stop only flip
 * the state that emitting() reads, so particles already out live on after a Stop. The emission
 * clock keeps growing across cycles instead of wrapping, which lets each burst be matched to
 * exactly one step. Positions and velocities stay in the simulation space and are taken to world
 * space only where physics needs them.
 */
#include "platform/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/enabled_list.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace sb {
namespace {

constexpr float kTwoPi = 6.28318530718f;
// Tolerance in seconds for a clock summed from float steps: a burst set at 0.5 still goes out in a
// step that ends at 0.4999999.
constexpr double kTimeSlack = 1e-6;
// A bounced particle restarts this far off the surface, so its next sweep doesn't begin inside.
constexpr float kSkin = 0.01f;
// Bounds the burst loop in EmitOver when one long step covers a great many short cycles.
constexpr int64_t kMaxParticleCyclesPerStep = 1000;
// Gravity for scenes that have no physics world.
const Vec3 kDefaultGravity(0.0f, -9.81f, 0.0f);

std::string DumpParticleSystem(const ParticleSystem& p) {
  return std::string("isPlaying=") + (p.isPlaying() ? "1" : "0") +
         " particleCount=" + std::to_string(p.particleCount());
}

// Allocated once and never deleted, so a system disabled during static destruction still finds a
// live list.
EnabledList<ParticleSystem>& Enabled() {
  static auto* list = new EnabledList<ParticleSystem>();
  return *list;
}

// Depth first through the descendants; an inactive child is skipped with its whole subtree, which
// is why activeSelf is enough here. The callbacks used in this file touch only a system's own
// flags and particles, so the tree stays as it is during the walk.
template <class F>
void VisitChildSystems(const GameObject& object, F& f) {
  for (const auto& child : object.children()) {
    if (!child->activeSelf()) continue;
    for (const auto& c : child->components())
      if (auto* system = dynamic_cast<ParticleSystem*>(c.get())) f(*system);
    VisitChildSystems(*child, f);
  }
}

}  // namespace

const std::vector<std::pair<std::string_view, ParticleShape>>& EnumNames<ParticleShape>::Values() {
  static const std::vector<std::pair<std::string_view, ParticleShape>> values{
      {"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}};
  return values;
}

const std::vector<std::pair<std::string_view, SimulationSpace>>&
EnumNames<SimulationSpace>::Values() {
  static const std::vector<std::pair<std::string_view, SimulationSpace>> values{
      {"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}};
  return values;
}

// Play, Stop and Clear are overloaded, so each handler needs a cast to say which overload's
// address it takes.
SB_REGISTER(ParticleSystem) {
  using P = ParticleSystem;
  t.Field("duration", &P::duration, "seconds of one emission cycle")
      .Field("looping", &P::looping, "starts a new cycle at the end of each")
      .Field("playOnAwake", &P::playOnAwake, "emits as soon as the object is loaded")
      .Field("startLifetime", &P::startLifetime, "seconds a particle lives")
      .Field("startSpeed", &P::startSpeed, "metres per second at emission")
      .Field("startSize", &P::startSize, "a particle's size in metres")
      .Field("startColor", &P::startColor, "a particle's colour at emission")
      .Field("gravityModifier", &P::gravityModifier, "share of gravity the particles feel")
      .Field("simulationSpace", &P::simulationSpace,
             "Local: particles move with the object; World: they stay behind")
      .Field("maxParticles", &P::maxParticles, "no more alive at once")
      .Field("rateOverTime", &P::rateOverTime, "particles emitted per second")
      .Field("bursts", &P::bursts, "extra particles at set times of each cycle")
      .Field("shape", &P::shape, "where particles start and which way they go")
      .Field("angle", &P::angle, "cone half-angle in degrees, for a Cone shape")
      .Field("radius", &P::radius, "radius of the emitting shape")
      .Field("collision", &P::collision, "particles collide with the world")
      .Field("collidesWith", &P::collidesWith, "layer mask of what they collide with")
      .Field("collisionKills", &P::collisionKills, "a particle that collides dies")
      .Field("bounce", &P::bounce, "share of speed kept after a collision")
      .Handler("Play", static_cast<void (P::*)()>(&P::Play))
      .Handler("Play", static_cast<void (P::*)(bool)>(&P::Play))
      .Handler("Stop", static_cast<void (P::*)()>(&P::Stop))
      .Handler("Stop", static_cast<void (P::*)(bool)>(&P::Stop))
      .Handler("Clear", static_cast<void (P::*)()>(&P::Clear))
      .Handler("Clear", static_cast<void (P::*)(bool)>(&P::Clear))
      .DumpState(&DumpParticleSystem);
}

// A new designer field has to be added to this list by hand, since a member left out takes its
// default initializer. The clock, the flags and the particle list rely on that to start out empty
// in a copy.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ComponentOf(other),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      startColor(other.startColor),
      gravityModifier(other.gravityModifier),
      simulationSpace(other.simulationSpace),
      maxParticles(other.maxParticles),
      rateOverTime(other.rateOverTime),
      bursts(other.bursts),
      shape(other.shape),
      angle(other.angle),
      radius(other.radius),
      collision(other.collision),
      collidesWith(other.collidesWith),
      collisionKills(other.collisionKills),
      bounce(other.bounce) {}

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
  f(*this);
  if (withChildren) VisitChildSystems(gameObject(), f);
}

// A system that is still emitting keeps its clock, so repeated calls don't send its bursts again.
// A one-shot past its duration does restart, and its older particles stay alive beside the new
// ones.
void ParticleSystem::Play(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& s) {
    if (!s.emitting()) s.Restart();
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& s) {
    s.playing_ = false;
    s.fresh_ = false;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& s) { s.particles_.clear(); });
}

// Leaves particles_ alone. Setting fresh_ makes the next step include bursts at time 0 and emit
// even when duration is 0.
void ParticleSystem::Restart() {
  playing_ = true;
  fresh_ = true;
  time_ = 0.0;
  rateCredit_ = 0.0;
}

// time_ runs on across cycles, so a looping system folds it back: with a duration of 5, a clock of
// 12 reads 2. The duration check keeps fmod from dividing by zero.
float ParticleSystem::time() const {
  if (looping && duration > 0.0f)
    return static_cast<float>(std::fmod(time_, static_cast<double>(duration)));
  return static_cast<float>(time_);
}

// A cycle's first step always emits, so that a one-shot of duration 0 still sends its bursts.
bool ParticleSystem::emitting() const {
  return playing_ && (looping || fresh_ || time_ < duration);
}

bool ParticleSystem::isPlaying() const {
  return playing_ && (emitting() || !particles_.empty());
}

void ParticleSystem::LookAt(const Vec3& worldTarget) {
  transform().LookAt(worldTarget);
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::Local ? transform().TransformPoint(p.position)
                                                   : p.position;
}

Mat4 ParticleSystem::SimulationToWorld() const {
  return simulationSpace == SimulationSpace::Local ? transform().localToWorldMatrix() : Mat4(1.0f);
}

// Starts only this system, as playOnAwake is a setting of each system and a child answers for its
// own.
void ParticleSystem::OnEnable() {
  Enabled().Add(*this);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  Enabled().Remove(*this);
  Stop(false);
  Clear(false);
}

void ParticleSystem::ForEachEnabled(const std::function<void(ParticleSystem&)>& fn) {
  Enabled().ForEach(fn);
}

// A stopped system is still stepped until its last particle has died.
void ParticleSystem::LateUpdate() {
  if (!playing_ && particles_.empty()) return;
  Simulate(Engine::Current().time().deltaTime());
}

// A step of zero, as when the game is paused, changes nothing; even fresh_ survives, so bursts at
// time 0 wait for the first real step. Moving comes before emitting so that new particles show up
// at their starting point with age 0.
void ParticleSystem::Simulate(float seconds) {
  if (seconds <= 0.0f) return;
  // A negative maxParticles would become a huge size_t, hence the max with 0. A particle adds at
  // most one hit per Move, so the same capacity serves hits_.
  const auto capacity = static_cast<std::size_t>(std::max(0, maxParticles));
  if (particles_.capacity() < capacity) particles_.reserve(capacity);
  if (collision && hits_.capacity() < capacity) hits_.reserve(capacity);

  Move(seconds);
  if (emitting()) {
    const double from = time_;
    double to = from + seconds;
    // Ends a one-shot exactly on its duration, so rate and bursts don't overrun and emitting()
    // turns false. With duration 5, a step of 0.25 from 4.9 emits for only 0.1 seconds. The max
    // keeps a negative duration from running the clock backwards.
    if (!looping && to >= duration - kTimeSlack) to = std::max(from, static_cast<double>(duration));
    EmitOver(from, to, fresh_);
    fresh_ = false;
    time_ = to;
  }
  if (playing_ && !emitting() && particles_.empty()) playing_ = false;  // a cycle that ended
  // Has to stay last: a handler may destroy this system, and no member may be touched after that.
  Report();
}

void ParticleSystem::Move(float seconds) {
  const bool local = simulationSpace == SimulationSpace::Local;
  PhysicsWorld* world = collision ? PhysicsWorld::Find() : nullptr;
  Vec3 gravity(0.0f);
  if (gravityModifier != 0.0f) {
    const PhysicsWorld* physics = world ? world : PhysicsWorld::Find();
    gravity = (physics ? physics->gravity() : kDefaultGravity) * gravityModifier;
  }
  Mat4 toWorld(1.0f), toLocal(1.0f);
  // The matrices are needed only when world-space gravity or sweeps meet local particles;
  // otherwise the inverse is saved. Gravity is transformed with w = 0, so the object's position
  // doesn't leak into it.
  if (local && (world || gravity != Vec3(0.0f))) {
    toWorld = transform().localToWorldMatrix();
    toLocal = glm::inverse(toWorld);
    gravity = Vec3(toLocal * Vec4(gravity, 0.0f));
  }
  const auto mask = static_cast<LayerMask>(collidesWith);

  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += seconds;
    const Vec3 start = p.position;
    // Velocity is updated first and the position then uses the new value: from rest, with gravity
    // -9.81 and a step of 0.1, the speed becomes -0.981 and the particle falls 0.0981.
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
    // The margin absorbs float error in the summed age. A particle that expires in this step isn't
    // swept, so it reports no collision.
    bool dies = p.age >= p.lifetime - 1e-5f;
    if (world && !dies) {
      const Vec3 from = local ? Vec3(toWorld * Vec4(start, 1.0f)) : start;
      const Vec3 to = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
      if (const auto hit = world->Linecast(from, to, mask, false)) {
        hits_.push_back({Ref<GameObject>(&hit->collider->gameObject())});
        if (collisionKills) {
          dies = true;
        } else {
          Vec3 velocity = local ? Vec3(toWorld * Vec4(p.velocity, 0.0f)) : p.velocity;
          const float into = glm::dot(velocity, hit->normal);
          // Removes the speed into the surface and gives back the share in bounce, leaving the
          // sideways part alone. Velocity (2, -4, 0) on a floor with normal (0, 1, 0) and bounce
          // 0.5 has into = -4 and leaves as (2, 2, 0). A particle already moving away is not
          // turned back.
          if (into < 0.0f) velocity -= (1.0f + bounce) * into * hit->normal;
          const Vec3 at = hit->point + hit->normal * kSkin;
          p.position = local ? Vec3(toLocal * Vec4(at, 1.0f)) : at;
          p.velocity = local ? Vec3(toLocal * Vec4(velocity, 0.0f)) : velocity;
        }
      }
    }
    if (dies) {
      // The last particle fills the gap, so removal is cheap but order isn't kept. The index stays
      // put because the particle moved here hasn't been stepped yet.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    ++i;
  }
}

void ParticleSystem::EmitOver(double from, double to, bool fresh) {
  // Bursts passed in (from, to], once per cycle; at the start, those at time 0 too.
  const double lo = fresh ? -1.0 : from + kTimeSlack;
  const double hi = to + kTimeSlack;
  if (!bursts.empty()) {
    // The minimum cycle avoids dividing by a duration of 0. A looping system of duration 0 whose
    // first step is 5 seconds gets last = 5000 and first = 4001, so only the latest 1000 cycles
    // are checked.
    const double cycle = looping ? std::max(1e-3, static_cast<double>(duration)) : 0.0;
    const int64_t last = looping ? static_cast<int64_t>(std::floor(hi / cycle)) : 0;
    const int64_t since = looping ? static_cast<int64_t>(std::floor(std::max(lo, 0.0) / cycle)) : 0;
    const int64_t first = std::max({int64_t{0}, since, last - kMaxParticleCyclesPerStep + 1});
    for (int64_t k = first; k <= last; ++k)
      for (const ParticleBurst& b : bursts) {
        const double at = static_cast<double>(k) * cycle + b.time;
        // A burst set later than the duration never fires; without that test it would spill into
        // the next cycle.
        if (at > lo && at <= hi && b.time <= duration) Emit(b.count);
      }
  }
  // Fractions carry over between steps: at 10 per second, a step of 0.25 gives 2.5, emits 2 and
  // keeps 0.5, and the next emits 3. Credit is spent even when maxParticles blocks the emission,
  // so no backlog bursts out later.
  rateCredit_ += std::max(0.0f, rateOverTime) * (to - from);
  const double whole = std::floor(rateCredit_ + 1e-6);
  rateCredit_ -= whole;
  // Capped before the cast, since converting a double too large for int is undefined.
  Emit(static_cast<int>(std::min(whole, 1e9)));
}

void ParticleSystem::Emit(int count) {
  // The room left can be negative if maxParticles was lowered while particles were alive; nothing
  // is emitted then.
  count = std::min(count, std::max(0, maxParticles) - particleCount());
  if (count <= 0) return;
  Random& random = Random::Global();
  const bool world = simulationSpace == SimulationSpace::World;
  const Mat4 toWorld = world ? transform().localToWorldMatrix() : Mat4(1.0f);
  // Directions take only the rotation, so the object's scale changes where particles start but not
  // how fast they go.
  const Quat rotation = world ? transform().rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
  const float cosAngle = std::cos(glm::radians(std::clamp(angle, 0.0f, 180.0f)));
  for (int n = 0; n < count; ++n) {
    Vec3 direction, position;
    const float phi = random.Range(0.0f, kTwoPi);
    if (shape == ParticleShape::Cone) {
      const float z = random.Range(cosAngle, 1.0f);  // uniform over the cone's cap
      const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
      direction = Vec3(s * std::cos(phi), s * std::sin(phi), z);
      // The square root spreads starts evenly over the disc: a draw of 0.25 gives half the radius,
      // and that inner disc is a quarter of the area. The ball below uses a cube root for the same
      // reason, by volume.
      const float r = radius * std::sqrt(random.Value());
      const float psi = random.Range(0.0f, kTwoPi);
      position = Vec3(r * std::cos(psi), r * std::sin(psi), 0.0f);
    } else {
      const float z = random.Range(-1.0f, 1.0f);
      const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
      direction = Vec3(s * std::cos(phi), s * std::sin(phi), z);
      position = direction * (radius * std::cbrt(random.Value()));
    }
    Particle p;
    p.position = world ? Vec3(toWorld * Vec4(position, 1.0f)) : position;
    p.velocity = (world ? rotation * direction : direction) * startSpeed;
    p.color = startColor;
    p.size = startSize;
    p.lifetime = startLifetime;
    particles_.push_back(p);
  }
}

void ParticleSystem::Report() {
  if (hits_.empty()) return;
  // Handlers may destroy the other object, add components here (hence the indices) or switch
  // this object off, which ends the reports.
  const Ref<ParticleSystem> self(this);
  for (std::size_t h = 0; h < hits_.size(); ++h) {
    for (std::size_t i = 0;; ++i) {
      // Checked before each call, because the previous handler may have destroyed this system;
      // gameObject() and hits_ are reachable only while it lives. A destroyed other object merely
      // moves on to the next hit.
      if (!self.Get()) return;
      GameObject& o = gameObject();
      GameObject* other = hits_[h].other.Get();
      if (!o.activeInHierarchy()) {
        hits_.clear();
        return;
      }
      if (!other || i >= o.components().size()) break;
      Component& c = *o.components()[i];
      if (c.enabled()) c.OnParticleCollision(*other);
    }
  }
  hits_.clear();
}

}  // namespace sb

/*
 * Public face of the physics system: its methods pass their work to one PhysicsWorldImpl, which
 * holds the Bullet world, the registered bodies, the layer rows and the step count. A fixed step
 * comes in through FixedStep and goes on to the implementation's Step; DrawnMotions later reads
 * the poses kept on the bodies and turns them into corrections for drawing, leaving the simulation
 * alone. Followers named through DrawFollowing get theirs from the body they follow. The static
 * Physics calls look up the current engine's world each time and give an empty result when there
 * is none.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

// Checked before a layer indexes rows or reaches LayerBit, where shifting a 32-bit value by a
// negative amount or by 32 and more is undefined.
bool ValidLayer(int layer) {
  return layer >= 0 && layer < 32;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) {
  // Take in what is already enabled, so the world may be installed after the scene loads.
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  engine->scenes().ForEachObject(false, [&](GameObject& o) {
    for (const auto& c : o.components()) {
      // Components that are disabled or on inactive objects are left out here.
      if (!c->isActiveAndEnabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) bodies.push_back(rb);
      if (auto* collider = dynamic_cast<Collider*>(c.get())) colliders.push_back(collider);
    }
    return true;
  });
  // Bodies go first, whatever order the walk met them in, so that each enabled body is registered
  // before the first collider that may belong to it.
  for (Rigidbody* rb : bodies) impl_->Register(*rb);
  for (Collider* c : colliders) impl_->Register(*c);
}

// Defined here, where PhysicsWorldImpl is complete: the unique_ptr can't delete a type that is
// only declared, as it is in the header.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::FixedStep(Engine& engine) {
  Step(engine.time().fixedDeltaTime());
}

void PhysicsWorld::Step(float seconds) {
  impl_->Step(seconds);
}

void PhysicsWorld::SyncTransforms() {
  impl_->SyncColliders();
  impl_->SyncBodies();
}

void PhysicsWorld::DrawnMotions(float fraction, std::vector<DrawnMotion>& out) const {
  // Farther than this in one step is a teleport, not motion to draw through.
  constexpr float kLongestStep = 10.0f;
  out.clear();
  const PhysicsWorldImpl& w = *impl_;
  const float a = std::clamp(fraction, 0.0f, 1.0f);
  for (const Rigidbody* rb : w.bodies) {
    const BodyBinding& bb = *rb->binding();
    // Skips a body that lacks a pair of poses, or whose pair wasn't recorded in the latest step
    // and so is out of date.
    if (!bb.drawnPair || bb.drawnStep != w.steps) continue;
    const Transform& t = rb->transform();
    const Vec3& p1 = bb.drawnPosition[1];
    const Quat& q1 = bb.drawnRotation[1];
    if (!SamePose(t.position(), t.rotation(), p1, q1)) continue;  // moved since the step
    const Vec3& p0 = bb.drawnPosition[0];
    const Quat& q0 = bb.drawnRotation[0];
    // A body that kept its pose needs no correction.
    if (SamePose(p0, q0, p1, q1) || glm::length(p1 - p0) > kLongestStep) continue;
    const Vec3 p = glm::mix(p0, p1, a);
    const Quat q = glm::slerp(q0, q1, a);
    const Mat4 drawn = glm::translate(Mat4(1.0f), p) * glm::mat4_cast(q);
    const Mat4 now = glm::translate(Mat4(1.0f), p1) * glm::mat4_cast(q1);
    // The correction undoes the current pose, then applies the drawn one. With p0 at x = 2, p1 at
    // x = 4, no rotation and a fraction of 0.25, the body is drawn at 2.5, so the correction moves
    // things by -1.5. Scale is in neither matrix, so it is unaffected.
    out.push_back({&t, drawn * glm::inverse(now)});
  }
  // Fixes the end of the body entries before followers are appended, so a follower never takes its
  // correction from another follower's entry.
  const std::size_t bodies = out.size();
  for (const auto& [follower, leader] : w.followers) {
    const Transform* f = follower.Get();
    const Transform* l = leader.Get();
    if (!f || !l) continue;
    // Starts at the leader itself and climbs, so the nearest moving body wins; if none is found,
    // the follower gets no entry.
    for (const GameObject* o = &l->gameObject(); o; o = o->parent()) {
      const auto found =
          std::find_if(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(bodies),
                       [&](const DrawnMotion& m) { return m.transform == &o->transform(); });
      if (found == out.begin() + static_cast<std::ptrdiff_t>(bodies)) continue;
      out.push_back({f, found->correction});
      break;
    }
  }
}

void PhysicsWorld::DrawFollowing(const Transform& follower, const Transform* leader) {
  auto& list = impl_->followers;
  // Removing the old entry first keeps one leader per follower; entries whose follower is gone are
  // dropped on the way.
  std::erase_if(list, [&](const auto& entry) {
    return !entry.first.Get() || entry.first.Get() == &follower;
  });
  // Only ids are kept: nothing is written through them.
  if (leader)
    list.emplace_back(Ref<Transform>(const_cast<Transform&>(follower)),
                      Ref<Transform>(const_cast<Transform&>(*leader)));
}

int PhysicsWorld::stepCount() const {
  return static_cast<int>(impl_->steps);
}

Vec3 PhysicsWorld::gravity() const {
  return ToVec(impl_->gravity);
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  impl_->gravity = ToBt(gravity);
  impl_->world.setGravity(impl_->gravity);
  // Bullet only passes it to awake bodies; sleeping ones would keep the old one.
  for (Rigidbody* rb : impl_->bodies) {
    BodyBinding& bb = *rb->binding();
    if (bb.kinematic || !bb.useGravity) continue;
    bb.body->setGravity(impl_->gravity);
    // A sleeping body isn't simulated, so without the wake-up it would hang where it is despite
    // the new gravity.
    bb.body->activate(true);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  return ValidLayer(a) && ValidLayer(b) && (impl_->rows[a] & LayerBit(b));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Error("layers " + std::to_string(a) + " and " + std::to_string(b) +
               ": a layer is outside 0..31");
    return;
  }
  // Nothing to change, so the refiltering is spared.
  if (LayersCollide(a, b) == collide) return;
  if (collide) {
    // Both rows are written to keep the matrix symmetric, because LayersCollide and GatherContacts
    // read just one side. Switching off layers 2 and 5 clears bit 5 in row 2 and bit 2 in row 5.
    impl_->rows[a] |= LayerBit(b);
    impl_->rows[b] |= LayerBit(a);
  } else {
    impl_->rows[a] &= ~LayerBit(b);
    impl_->rows[b] &= ~LayerBit(a);
  }
  impl_->Refilter();
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
  // An invalid layer gives an empty mask, meaning it collides with nothing, and logs no error.
  return ValidLayer(layer) ? impl_->rows[layer] : 0;
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
  return impl_->world;
}

void PhysicsWorld::SceneLoaded(Engine&, Scene&) {
  impl_->unloading = nullptr;
}

// The objects of a scene that is going away get no calls while it is torn down.
void PhysicsWorld::SceneUnloading(Engine&, Scene& scene) {
  // CallObject compares each object's scene with this pointer. It stays set until SceneLoaded
  // clears it, and holds one scene at a time.
  impl_->unloading = &scene;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                              bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Find();
  return world ? world->OverlapSphere(center, radius, mask, includeTriggers)
               : std::vector<Collider*>{};
}

std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction,
                                           float maxDistance, LayerMask mask,
                                           bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Find();
  if (!world) return std::nullopt;
  return world->Raycast(origin, direction, maxDistance, mask, includeTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, LayerMask mask,
                                            bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Find();
  if (!world) return {};
  return world->RaycastAll(origin, direction, maxDistance, mask, includeTriggers);
}

std::optional<RaycastHit> Physics::Linecast(const Vec3& from, const Vec3& to, LayerMask mask,
                                            bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Find();
  if (!world) return std::nullopt;
  return world->Linecast(from, to, mask, includeTriggers);
}

std::optional<RaycastHit> Physics::SphereCast(const Vec3& origin, float radius,
                                              const Vec3& direction, float maxDistance,
                                              LayerMask mask, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Find();
  if (!world) return std::nullopt;
  return world->SphereCast(origin, radius, direction, maxDistance, mask, includeTriggers);
}

std::optional<RaycastHit> Physics::SweepSphere(const Vec3& from, const Vec3& to, float radius,
                                               LayerMask mask, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Find();
  // This looks the same to the caller as a sweep that hit nothing; PhysicsWorld::Find() tells the
  // two apart.
  if (!world) return std::nullopt;
  return world->SweepSphere(from, to, radius, mask, includeTriggers);
}

}  // namespace sb

/*
 * Puts the public physics interface in front of PhysicsWorldImpl, which holds the Bullet world,
 * the list of bodies and the layer matrix. On construction it registers the components that are
 * already enabled; after that, stepping and syncing are passed straight on. Settings are stored in
 * the implementation and also pushed to what already exists, so changes take effect on live
 * bodies. The static Physics functions look up the current engine's world on each call and forward
 * to it.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

// Guards both the row index and the shift in LayerBit, which is undefined for a negative layer or
// for 32 and above.
bool ValidLayer(int layer) {
  return layer >= 0 && layer < 32;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) {
  // Take in what is already enabled, so the world may be installed after the scene loads.
  Engine* engine = Engine::CurrentOrNull();
  // Without a current engine the world simply starts empty.
  if (!engine) return;
  // Gathered first and registered after the walk, so all bodies are registered before the first
  // collider, whatever order the objects and components come in.
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  engine->scenes().ForEachObject(false, [&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) bodies.push_back(rb);
      if (auto* collider = dynamic_cast<Collider*>(c.get())) colliders.push_back(collider);
    }
    return true;
  });
  for (Rigidbody* rb : bodies) impl_->Register(*rb);
  for (Collider* c : colliders) impl_->Register(*c);
}

// Defined here because the header only declares PhysicsWorldImpl, and unique_ptr needs the
// complete type to delete it.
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

// Advances no time: it runs the two sync passes alone, colliders before bodies.
void PhysicsWorld::SyncTransforms() {
  impl_->SyncColliders();
  impl_->SyncBodies();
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
    // Dereferenced without a check, so every body in the list must have a binding.
    BodyBinding& bb = *rb->binding();
    // Kinematic bodies and those with gravity switched off are left alone and not woken.
    if (bb.kinematic || !bb.useGravity) continue;
    bb.body->setGravity(impl_->gravity);
    // Wakes the body as well, or one resting on a floor would stay asleep instead of reacting to
    // the new gravity.
    bb.body->activate(true);
  }
}

// Reading row a alone is enough because SetLayersCollide writes both rows. A layer out of range
// collides with nothing.
bool PhysicsWorld::LayersCollide(int a, int b) const {
  return ValidLayer(a) && ValidLayer(b) && (impl_->rows[a] & LayerBit(b));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Error("layers " + std::to_string(a) + " and " + std::to_string(b) +
               ": a layer is outside 0..31");
    return;
  }
  // Leaves early when nothing changes, which saves the Refilter call at the end.
  if (LayersCollide(a, b) == collide) return;
  // Both rows change together to keep the matrix symmetric: for layers 3 and 5, row 3 changes bit
  // 5 and row 5 changes bit 3. With a equal to b, both lines touch the same bit.
  if (collide) {
    impl_->rows[a] |= LayerBit(b);
    impl_->rows[b] |= LayerBit(a);
  } else {
    impl_->rows[a] &= ~LayerBit(b);
    impl_->rows[b] &= ~LayerBit(a);
  }
  impl_->Refilter();
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
  return ValidLayer(layer) ? impl_->rows[layer] : 0;
}

// The reference points into impl_, so it must not be used after this PhysicsWorld is destroyed.
btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
  return impl_->world;
}

void PhysicsWorld::SceneLoaded(Engine&, Scene&) {
  // Any scene that loads clears the mark set by SceneUnloading, not just the one that was marked.
  impl_->unloading = nullptr;
}

// The objects of a scene that is going away get no calls while it is torn down.
void PhysicsWorld::SceneUnloading(Engine&, Scene& scene) {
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
  // Callers can't tell a missing world from a ray that hit nothing, as both give nullopt.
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

// Takes two end points where SphereCast takes a direction and a length. The radius comes third
// here but second there, so check the argument order when changing a call from one to the other.
std::optional<RaycastHit> Physics::SweepSphere(const Vec3& from, const Vec3& to, float radius,
                                               LayerMask mask, bool includeTriggers) {
  PhysicsWorld* world = PhysicsWorld::Find();
  if (!world) return std::nullopt;
  return world->SweepSphere(from, to, radius, mask, includeTriggers);
}

}  // namespace sb

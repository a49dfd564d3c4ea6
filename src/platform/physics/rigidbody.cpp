/*
 * Lets game code push, move and put to sleep a body that the physics world simulates. Enabling the
 * component registers it with the world, which creates the binding and the Bullet body; disabling
 * drops both. While it is registered, motion is read from and written to Bullet, otherwise the two
 * velocity members stand in. Forces, impulses and sleep requests are ignored for kinematic bodies
 * and outside the world.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/physics/world_impl.h"

namespace sb {

Rigidbody::Rigidbody() = default;

// The binding is not copied, so the copy starts outside the world. Velocities go through the
// accessors to pick up the live values of a simulated body, not the members, which may be older.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf<Rigidbody>(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      freezeRotation(other.freezeRotation),
      constraints(other.constraints),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()) {}

Rigidbody::~Rigidbody() {
  if (binding_ && binding_->world) binding_->world->Unregister(*this);
}

// Without a physics world the component simply stays unregistered and keeps its velocities for
// later.
void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->impl_->Register(*this);
}

void Rigidbody::OnDisable() {
  if (binding_ && binding_->world) binding_->world->Unregister(*this);
}

bool Rigidbody::inWorld() const {
  return binding_ && binding_->world;
}

btRigidBody* Rigidbody::bulletBody() const {
  return inWorld() ? binding_->body.get() : nullptr;
}

Vec3 Rigidbody::velocity() const {
  return inWorld() ? ToVec(binding_->body->getLinearVelocity()) : velocity_;
}

// The member is updated in any case, since Register reads it when the body enters the world. A
// kinematic body keeps the velocity Bullet has for it, so velocity() does not return v there.
void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = v;
  if (!inWorld() || binding_->kinematic) return;
  binding_->body->setLinearVelocity(ToBt(v));
  binding_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return inWorld() ? ToVec(binding_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (!inWorld() || binding_->kinematic) return;
  binding_->body->setAngularVelocity(ToBt(w));
  binding_->body->activate(true);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  return inWorld() ? ToVec(binding_->body->getCenterOfMassPosition()) : transform().position();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!inWorld() || binding_->kinematic) return;
  btRigidBody& body = *binding_->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Turns an acceleration into a force: at mass 2 the inverse mass is 0.5, so 3 becomes 6. The
      // inverse is not zero, as dynamic bodies get at least mass 0.001.
      body.applyCentralForce(f / body.getInvMass());
      break;
    case ForceMode::Impulse:
      body.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Setting a velocity bypasses Bullet's linear factor, so it is applied by hand to keep
      // frozen axes still.
      body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
      break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!inWorld() || binding_->kinematic) return;
  btRigidBody& body = *binding_->body;
  const btVector3 t = ToBt(torque);
  const btMatrix3x3& inverseInertia = body.getInvInertiaTensorWorld();
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(t);
      break;
    case ForceMode::Impulse:
      body.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      // The angular factor is applied by hand for the same reason as in AddForce.
      body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
      break;
    case ForceMode::Acceleration:
      // A frozen axis leaves no inertia to scale by; there is nothing to turn then.
      if (std::abs(inverseInertia.determinant()) > SIMD_EPSILON)
        body.applyTorque(inverseInertia.inverse() * t);
      break;
  }
  body.activate(true);
}

// In the world this only stores the target, and the transform does not change yet. A second call
// before the step replaces the first.
void Rigidbody::MovePosition(const Vec3& position) {
  if (!inWorld()) {
    transform().SetPosition(position);
    return;
  }
  binding_->movePosition = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (!inWorld()) {
    transform().SetRotation(rotation);
    return;
  }
  binding_->moveRotation = glm::normalize(rotation);
}

bool Rigidbody::IsSleeping() const {
  return inWorld() && !binding_->kinematic &&
         binding_->body->getActivationState() == ISLAND_SLEEPING;
}

// Velocities are cleared first, so the body is at rest when something wakes it.
void Rigidbody::Sleep() {
  if (!inWorld() || binding_->kinematic) return;
  btRigidBody& body = *binding_->body;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (inWorld() && !binding_->kinematic) binding_->body->activate(true);
}

SB_REGISTER(Rigidbody) {
  t.Field("mass", &Rigidbody::mass, "in kilograms")
      .Field("drag", &Rigidbody::drag, "linear velocity lost per second, roughly v / (1 + drag dt)")
      .Field("angularDrag", &Rigidbody::angularDrag, "spin lost per second")
      .Field("useGravity", &Rigidbody::useGravity, "falls")
      .Field("isKinematic", &Rigidbody::isKinematic, "moved by the game only, not by forces")
      .Field("freezeRotation", &Rigidbody::freezeRotation, "forces never turn it")
      .Field("constraints", &Rigidbody::constraints, "axes of motion and rotation it is held on");
}

}  // namespace sb

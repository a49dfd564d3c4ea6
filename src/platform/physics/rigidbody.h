#pragma once
// A rigid body: moved by the physics world (dynamic) or by its transform and MovePosition
// (kinematic). Its shape is made of the solid colliders on its object and on descendants that
// have no rigid body of their own. Dynamic bodies write their pose to the transform after each
// fixed step; setting the transform of a dynamic body teleports it.

#include <memory>

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

class btRigidBody;

namespace sb {

struct BodyBinding;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bits of Rigidbody::constraints.
namespace RigidbodyConstraints {
enum : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
}

class Rigidbody final : public ComponentOf<Rigidbody> {
 public:
  float mass = 1.0f;
  float drag = 0.0f;  // linear velocity lost per second, roughly v / (1 + drag dt)
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
  int constraints = RigidbodyConstraints::None;

  Rigidbody();
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  // Motion (world space; angular velocity in radians per second)
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  Vec3 worldCenterOfMass() const;

  // Forces act during the next fixed step; impulses and velocity changes at once
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddImpulse(const Vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  // The pose the body takes at the next fixed step; a kinematic body sweeps there and pushes
  // what is in the way, a dynamic one is placed there
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  // Sleeping
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  bool inWorld() const;
  // Bullet's body, for controllers that drive it directly (a vehicle); null out of the world.
  // It stays the same object until the component is disabled.
  btRigidBody* bulletBody() const;
  BodyBinding* binding() const { return binding_.get(); }  // the world's side; internal

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;

  std::unique_ptr<BodyBinding> binding_;
  Vec3 velocity_{0.0f};  // kept while the body is out of the world
  Vec3 angularVelocity_{0.0f};
};

}  // namespace sb

#pragma once
// Base of the collider components. A collider takes part in the physics world while it is
// enabled and its object is active; it follows its object's pose and scale each fixed step.
//
// A collider belongs to the nearest enabled Rigidbody on its object or an ancestor. Solid
// box, sphere and capsule colliders become the shape of that body; triggers and mesh colliders
// stay separate objects that follow their transform. Without a body a collider is static
// geometry, which may still be moved through its transform.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace sb {

struct ColliderBinding;
class PhysicsWorld;

enum class ShapeType { Box, Sphere, Capsule, Mesh };

enum class MeshPrimitive {
  Custom,  // the collider's own vertices and triangles
  Box,     // a closed 1 x 1 x 1 box around the origin
  Plane,   // 10 x 10 in XZ around the origin, facing +Y
};

namespace collider_internal {
inline uint64_t edits = 0;  // assignments to any collider's shape fields or trigger flag
}

// Assignments to any collider's shape fields or trigger flag so far.
inline uint64_t ColliderEdits() {
  return collider_internal::edits;
}

// A field a collider's shape or placement is built from. It reads as its value; setting it
// counts as an edit, and the world looks for changed colliders only in a step after an edit.
template <class T>
class ShapeField {
 public:
  ShapeField(const T& value = T{}) : value_(value) {}  // NOLINT: reads and writes as a T
  ShapeField(const ShapeField&) = default;  // a copy is a new collider, which builds its own
  ShapeField& operator=(const ShapeField& other) { return *this = other.value_; }
  ShapeField& operator=(const T& value) {
    value_ = value;
    ++collider_internal::edits;
    return *this;
  }
  operator const T&() const { return value_; }  // NOLINT
  const T& get() const { return value_; }

 private:
  T value_;
};

// What a collider's shape is built from; the world rebuilds the shape when this changes.
struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  Vec3 center{0.0f};
  Vec3 size{1.0f};                                  // box
  float radius = 0.5f;                              // sphere, capsule
  float height = 2.0f;                              // capsule, caps included
  int direction = 1;                                // capsule axis: 0 X, 1 Y, 2 Z
  MeshPrimitive primitive = MeshPrimitive::Custom;  // mesh
  const std::vector<Vec3>* vertices = nullptr;      // mesh, in the object's space
  const std::vector<int>* triangles = nullptr;
};

class Collider : public Component {
 public:
  ShapeField<bool> isTrigger = false;

  ~Collider() override;

  // State in the world
  bool inWorld() const;                  // enabled, active and placed in the physics world
  Rigidbody* attachedRigidbody() const;  // the body it belongs to, or null
  uint64_t creationOrder() const { return serial_; }  // the order queries return colliders in

  // Geometry, as the world last placed it (or from the transform when not in the world)
  Vec3 ClosestPoint(const Vec3& position) const;  // the position itself when inside
  Bounds bounds() const;

  virtual ShapeDesc Describe() const = 0;
  // Whether Describe() would still give d (a mesh: the same primitive and arrays, not their
  // contents), without making a description: the check the world makes after an edit.
  virtual bool Matches(const ShapeDesc& d) const = 0;
  ColliderBinding* binding() const { return binding_.get(); }  // the world's side; internal

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider();
  Collider(const Collider& other);

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;

  std::unique_ptr<ColliderBinding> binding_;
  uint64_t serial_;
};

}  // namespace sb

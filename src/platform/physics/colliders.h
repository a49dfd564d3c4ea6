#pragma once
// The collider components: box, sphere, capsule and static triangle mesh. Sizes are in the
// object's local space and scale with it (absolute lossy scale).

#include <vector>

#include "platform/physics/collider.h"

namespace sb {

class BoxCollider final : public ComponentOf<BoxCollider, Collider> {
 public:
  ShapeField<Vec3> center{Vec3(0.0f)};
  ShapeField<Vec3> size{Vec3(1.0f)};
  ShapeDesc Describe() const override;
  bool Matches(const ShapeDesc& d) const override {
    return d.type == ShapeType::Box && d.center == center.get() && d.size == size.get();
  }
};

class SphereCollider final : public ComponentOf<SphereCollider, Collider> {
 public:
  ShapeField<Vec3> center{Vec3(0.0f)};
  ShapeField<float> radius = 0.5f;  // scaled by the largest axis of the scale
  ShapeDesc Describe() const override;
  bool Matches(const ShapeDesc& d) const override {
    return d.type == ShapeType::Sphere && d.center == center.get() && d.radius == radius;
  }
};

class CapsuleCollider final : public ComponentOf<CapsuleCollider, Collider> {
 public:
  ShapeField<Vec3> center{Vec3(0.0f)};
  ShapeField<float> radius = 0.5f;
  ShapeField<float> height = 2.0f;  // end to end, caps included
  ShapeField<int> direction = 1;    // 0 X, 1 Y, 2 Z
  ShapeDesc Describe() const override;
  bool Matches(const ShapeDesc& d) const override {
    return d.type == ShapeType::Capsule && d.center == center.get() && d.radius == radius &&
           d.height == height && d.direction == direction;
  }
};

// Static triangle mesh, for ground and buildings. It collides with boxes, spheres and capsules;
// on a moving rigid body it follows the object but gives the body no shape. Edits to the
// vertices or triangles are picked up at the next fixed step.
class MeshCollider final : public ComponentOf<MeshCollider, Collider> {
 public:
  MeshPrimitive primitive = MeshPrimitive::Custom;
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle

  ShapeDesc Describe() const override;
  bool Matches(const ShapeDesc& d) const override {
    return d.type == ShapeType::Mesh && d.primitive == primitive && d.vertices == &vertices &&
           d.triangles == &triangles;
  }
};

}  // namespace sb

#pragma once
// Small value types shared by the physics headers: layer masks, bounds, hits, collisions.

#include <cstdint>

#include "platform/core/transform.h"

namespace sb {

class Collider;
class Rigidbody;
class GameObject;

// One bit per layer (0..31). Queries and the layer collision matrix take masks.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) {
  return 1u << layer;
}

struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // of the surface that was hit, facing the ray
  float distance = 0.0f;
};

// What OnCollisionEnter receives: the other side of a contact that began this step.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object
  Rigidbody* rigidbody = nullptr;    // its rigid body, if it has one
  Vec3 point{0.0f};                  // the deepest contact point
  Vec3 normal{0.0f};                 // from the other collider towards this one
  Vec3 relativeVelocity{0.0f};       // the other's velocity minus this one's, before the impact
};

}  // namespace sb

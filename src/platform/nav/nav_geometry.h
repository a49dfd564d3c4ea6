#pragma once
// Internal: the static geometry a navigation mesh is baked from, gathered from a scene's
// colliders in world space. Static means: enabled, not a trigger, on an active object, not moved
// by a dynamic (non-kinematic) rigid body, and not on an agent or under one (an agent's own
// collider would cut a hole where it stands). Boxes and meshes keep their shape; spheres and
// capsules count as their bounding boxes, and these are solid; meshes are surfaces, walkable on
// the side their winding faces, as with the physics primitives.

#include <cstdint>
#include <vector>

#include "platform/core/scene.h"

namespace sb {

// A solid box, world space. Recast sees surfaces only: a box sunk into the ground would leave
// the ground inside it walkable under its roof. Solids fill their volume so that it isn't.
struct NavSolid {
  Vec3 center{0.0f};
  Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};  // unit, the box's own
  Vec3 halfExtents{0.5f};
  Vec3 min{0.0f}, max{0.0f};  // world bounds

  // Where the vertical line through (x, z) is inside: false if it misses.
  bool VerticalSpan(float x, float z, float& bottom, float& top) const;
};

struct NavGeometry {
  std::vector<float> vertices;   // x, y, z per vertex, world space
  std::vector<int> triangles;    // three vertex indices each
  std::vector<NavSolid> solids;  // boxes, spheres and capsules (as boxes); their faces are above
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  bool empty() const { return triangles.empty(); }
};

NavGeometry CollectStaticGeometry(const Scene& scene);
NavGeometry CollectStaticGeometry(const std::vector<const GameObject*>& roots);

// 64-bit FNV-1a, for cache keys.
uint64_t HashBytes(const void* data, std::size_t size, uint64_t seed = 14695981039346656037ull);

}  // namespace sb

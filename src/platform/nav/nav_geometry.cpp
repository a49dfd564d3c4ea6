/*
 * Turns a scene's static colliders into world-space triangles and solid boxes, the input of the
 * navigation bake. CollectStaticGeometry walks the objects under each root, IsStatic picks the
 * colliders that count, and Add reduces each shape to a call of the Builder's Box or Mesh. Both
 * append to one shared NavGeometry and grow its bounds vertex by vertex, so their triangle indices
 * must be offset by the vertices already there. VerticalSpan then answers, for one solid, which
 * heights over a point lie inside it.
 */
#include "platform/nav/nav_geometry.h"

#include <algorithm>
#include <array>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace sb {
namespace {

// The physics box primitive's corners and outward-wound faces.
constexpr std::array<int, 36> kBoxTriangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6,
                                               0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3,
                                               0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};

// Bits 0, 1 and 2 of i choose the positive side in x, y and z: corner 5 is (0.5, -0.5, 0.5).
// kBoxTriangles relies on this numbering, so the two must change together.
Vec3 BoxCorner(int i) {
  return Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
}

class Builder {
 public:
  explicit Builder(NavGeometry& out) : out_(out) {}

  // A solid box of halfExtents around center, both in the object's unscaled frame.
  void Box(const Transform& t, const Vec3& center, const Vec3& halfExtents) {
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    // Taken before the corners are added: after one box it is 8, and the second box's triangles
    // point at vertices 8 to 15.
    const int base = out_.vertexCount();
    NavSolid solid;
    solid.center = p + q * center;
    for (int i = 0; i < 3; ++i) {
      Vec3 axis(0.0f);
      axis[i] = 1.0f;
      solid.axes[i] = q * axis;
    }
    solid.halfExtents = halfExtents;
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner = p + q * (center + BoxCorner(i) * 2.0f * halfExtents);
      Vertex(corner);
      solid.min = i ? glm::min(solid.min, corner) : corner;
      solid.max = i ? glm::max(solid.max, corner) : corner;
    }
    for (int index : kBoxTriangles) out_.triangles.push_back(base + index);
    out_.solids.push_back(solid);
  }

  void Mesh(const Transform& t, const std::vector<Vec3>& vertices,
            const std::vector<int>& triangles) {
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    const Vec3 s = t.lossyScale();
    // A mirroring scale turns the faces inside out; wind them back.
    const bool flip = ((s.x < 0) != (s.y < 0)) != (s.z < 0);
    const int base = out_.vertexCount();
    const int count = static_cast<int>(vertices.size());
    for (const Vec3& v : vertices) Vertex(p + q * (v * s));
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
      const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
      // A triangle with an index outside this mesh is dropped whole; once base is added, such an
      // index could point into another collider's vertices.
      if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
      out_.triangles.push_back(base + a);
      out_.triangles.push_back(base + (flip ? c : b));
      out_.triangles.push_back(base + (flip ? b : c));
    }
  }

 private:
  void Vertex(const Vec3& v) {
    // The first vertex sets the bounds. Growing them from their initial zero would always include
    // the world origin, however far away the geometry is.
    if (out_.vertices.empty()) {
      out_.min = out_.max = v;
    } else {
      out_.min = glm::min(out_.min, v);
      out_.max = glm::max(out_.max, v);
    }
    out_.vertices.insert(out_.vertices.end(), {v.x, v.y, v.z});
  }

  NavGeometry& out_;
};

void PrimitiveMesh(MeshPrimitive primitive, std::vector<Vec3>& v, std::vector<int>& t) {
  if (primitive == MeshPrimitive::Plane) {
    v = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    t = {0, 2, 1, 0, 3, 2};
    return;
  }
  v.clear();
  for (int i = 0; i < 8; ++i) v.push_back(BoxCorner(i));
  t.assign(kBoxTriangles.begin(), kBoxTriangles.end());
}

// Moved by the physics world: the nearest enabled rigid body above it is a dynamic one.
bool OnDynamicBody(const GameObject& object) {
  // The nearest enabled body decides alone: a kinematic body under a dynamic parent makes its
  // colliders static here.
  for (const GameObject* o = &object; o; o = o->parent())
    for (Rigidbody* body : o->GetComponents<Rigidbody>())
      if (body->enabled()) return !body->isKinematic;
  return false;
}

bool IsStatic(const Collider& c) {
  return c.enabled() && !c.isTrigger && !OnDynamicBody(c.gameObject()) &&
         !c.gameObject().GetComponentInParent<NavMeshAgent>();
}

void Add(const Collider& c, Builder& builder) {
  const Transform& t = c.transform();
  const Vec3 s = glm::abs(t.lossyScale());
  const ShapeDesc d = c.Describe();
  // The offset keeps the scale's sign, so mirroring moves it to the other side (1 at scale -2
  // becomes -2), while sizes use the absolute scale.
  const Vec3 center = d.center * t.lossyScale();
  switch (d.type) {
    case ShapeType::Box:
      builder.Box(t, center, glm::abs(d.size) * s * 0.5f);
      return;
    case ShapeType::Sphere: {
      const float r = std::abs(d.radius) * std::max({s.x, s.y, s.z});
      builder.Box(t, center, Vec3(r));
      return;
    }
    case ShapeType::Capsule: {
      const int axis = d.direction >= 0 && d.direction <= 2 ? d.direction : 1;
      const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float r = std::abs(d.radius) * across;
      Vec3 half(r);
      // The height includes the round ends, so half of it can't be less than the radius. Radius
      // 0.5, height 2 along y and scale (1, 2, 3) give r = 1.5 and half extents (1.5, 2, 1.5).
      half[axis] = std::max(r, std::abs(d.height) * s[axis] * 0.5f);
      builder.Box(t, center, half);
      return;
    }
    case ShapeType::Mesh: {
      if (d.primitive == MeshPrimitive::Box) {
        builder.Box(t, Vec3(0.0f), s * 0.5f);
        return;
      }
      if (d.primitive == MeshPrimitive::Custom) {
        if (d.vertices && d.triangles) builder.Mesh(t, *d.vertices, *d.triangles);
        return;
      }
      std::vector<Vec3> v;
      std::vector<int> tris;
      // These are added as surfaces only, with no NavSolid, unlike the box primitive above.
      PrimitiveMesh(d.primitive, v, tris);
      builder.Mesh(t, v, tris);
      return;
    }
  }
}

}  // namespace

NavGeometry CollectStaticGeometry(const Scene& scene) {
  const std::vector<GameObject*> roots = scene.rootObjects();
  return CollectStaticGeometry(std::vector<const GameObject*>(roots.begin(), roots.end()));
}

NavGeometry CollectStaticGeometry(const std::vector<const GameObject*>& roots) {
  NavGeometry out;
  Builder builder(out);
  for (const GameObject* root : roots) {
    root->VisitDepthFirst(false, [&](const GameObject& o) {
      for (Collider* c : o.GetComponents<Collider>())
        if (IsStatic(*c)) Add(*c, builder);
      return true;
    });
  }
  return out;
}

// Clips the vertical line against the box's three pairs of parallel faces and keeps the heights
// common to all. On a miss, bottom and top are left untouched.
bool NavSolid::VerticalSpan(float x, float z, float& bottom, float& top) const {
  float lo = -1e30f, hi = 1e30f;
  const Vec3 d(x - center.x, -center.y, z - center.z);  // the line at height 0
  for (int i = 0; i < 3; ++i) {
    const float o = glm::dot(d, axes[i]);
    const float u = axes[i].y;
    const float h = halfExtents[i];
    if (std::abs(u) < 1e-6f) {
      if (std::abs(o) > h) return false;
      continue;
    }
    // At height y the line's coordinate along this axis is o + y * u, which must stay within -h
    // and h. An upright box centred at height 3 with h = 1 has o = -3 and u = 1, giving 2 to 4.
    float a = (-h - o) / u, b = (h - o) / u;
    if (a > b) std::swap(a, b);
    lo = std::max(lo, a);
    hi = std::min(hi, b);
    if (lo > hi) return false;
  }
  bottom = lo;
  top = hi;
  return true;
}

// Passing one call's result as the next call's seed chains several buffers into one key; the order
// matters, and a size of 0 returns the seed.
uint64_t HashBytes(const void* data, std::size_t size, uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace sb

/*
 * Turns a collider description and a scale into plain numbers, builds the matching Bullet shape
 * from them, and answers distance, overlap and bounds questions on the same numbers. MakeGeometry
 * comes first, since the sizes it clamps and the mesh indices it checks are used without further
 * checks by the later steps. The local queries work in the shape's own frame and don't apply the
 * stored offset, so points passed in must already be relative to the shape's centre. Boxes,
 * spheres and capsules are solved by formula, while meshes are searched triangle by triangle.
 */
#include "platform/physics/geometry.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

namespace sb {
namespace {

// Lower limit for half extents and radii, so a zero size or scale still gives a shape with some
// volume.
constexpr btScalar kMinSize = btScalar(1e-4);
constexpr btScalar kMargin = btScalar(0.01);  // Bullet's 0.04 rounds box edges visibly

float MaxAbs(float a, float b) {
  return std::max(std::abs(a), std::abs(b));
}

// The plane is 10 by 10 at y = 0 with its winding facing +Y. Every other primitive reaching this
// point gets the unit cube, wound outwards.
void PrimitiveMesh(MeshPrimitive primitive, std::vector<Vec3>& v, std::vector<int>& t) {
  if (primitive == MeshPrimitive::Plane) {
    v = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    t = {0, 2, 1, 0, 3, 2};
    return;
  }
  v.clear();
  // Bits 0, 1 and 2 of i choose the sign of x, y and z: corner 5 (binary 101) is (0.5, -0.5, 0.5).
  // The index list below depends on this numbering.
  for (int i = 0; i < 8; ++i)
    v.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  t = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
       2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
}

bool MeshGeometry(const ShapeDesc& desc, const Vec3& scale, ShapeGeometry& g, std::string& error) {
  std::vector<Vec3> primitiveVertices;
  std::vector<int> primitiveTriangles;
  // These point either at the description's arrays or at the two locals above, which are declared
  // at function scope so that they live until the copy at the end.
  const std::vector<Vec3>* vertices = desc.vertices;
  const std::vector<int>* triangles = desc.triangles;
  if (desc.primitive != MeshPrimitive::Custom) {
    PrimitiveMesh(desc.primitive, primitiveVertices, primitiveTriangles);
    vertices = &primitiveVertices;
    triangles = &primitiveTriangles;
  }
  if (!vertices || !triangles || triangles->empty()) {
    error = "has no triangles";
    return false;
  }
  if (triangles->size() % 3 != 0) {
    error = "has " + std::to_string(triangles->size()) +
            " triangle indices, which is not a multiple of 3";
    return false;
  }
  // ClosestOnMesh and Bullet follow the indices without checking them, so one bad index rejects
  // the whole mesh. An empty vertex list also fails here, on its first index.
  for (int index : *triangles) {
    if (index < 0 || index >= static_cast<int>(vertices->size())) {
      error = "has the triangle index " + std::to_string(index) + ", outside its " +
              std::to_string(vertices->size()) + " vertices";
      return false;
    }
  }
  g.vertices.clear();
  g.vertices.reserve(vertices->size() * 3);
  // The scale is baked in with its sign, so a negative one mirrors the mesh: vertex (1, 2, 3) at
  // scale (2, 1, -1) is stored as 2, 2, -3.
  for (const Vec3& v : *vertices)
    for (int i = 0; i < 3; ++i) g.vertices.push_back(v[i] * scale[i]);
  g.indices = *triangles;
  return true;
}

}  // namespace

bool MakeGeometry(const ShapeDesc& desc, const Vec3& scale, ShapeGeometry& g, std::string& error) {
  const Vec3 s = glm::abs(scale);
  g = ShapeGeometry{};
  g.type = desc.type;
  // The centre uses the signed scale, so mirroring moves it to the other side, while the sizes
  // below use the absolute scale s.
  g.offset = ToBt(desc.center * scale);
  switch (desc.type) {
    case ShapeType::Box: {
      const Vec3 h = glm::abs(desc.size) * s * 0.5f;
      g.halfExtents =
          btVector3(std::max(h.x, kMinSize), std::max(h.y, kMinSize), std::max(h.z, kMinSize));
      g.volume = 8 * g.halfExtents.x() * g.halfExtents.y() * g.halfExtents.z();
      return true;
    }
    case ShapeType::Sphere:
      // A sphere can't become an ellipsoid, so the largest axis scale wins: radius 0.5 at scale
      // (1, 3, 2) gives 1.5.
      g.radius = std::max(std::abs(desc.radius) * std::max({s.x, s.y, s.z}), kMinSize);
      g.volume = btScalar(4.18879) * g.radius * g.radius * g.radius;
      return true;
    case ShapeType::Capsule: {
      int axis = desc.direction;
      if (axis < 0 || axis > 2) {
        error = "has direction " + std::to_string(axis) + ", which is not 0, 1 or 2 (using 1, Y)";
        axis = 1;
      }
      g.axis = axis;
      // The two axes across the capsule, found by wrapping round: for axis 1 they are 2 and 0. The
      // larger scale widens the radius.
      const float across = MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      g.radius = std::max(std::abs(desc.radius) * across, kMinSize);
      // The described height includes both caps, but halfHeight covers only the straight part.
      // Height 2 with radius 0.5 leaves 0.5; height 0.8 with radius 0.5 would go negative, so it
      // stops at 0 and the capsule becomes a sphere.
      g.halfHeight = std::max(btScalar(0), std::abs(desc.height) * s[axis] / 2 - g.radius);
      g.volume = btScalar(3.14159) * g.radius * g.radius *
                 (2 * g.halfHeight + btScalar(4.0 / 3.0) * g.radius);
      return true;
    }
    case ShapeType::Mesh:
      // Mesh vertices carry their own position, so the described centre is dropped.
      g.offset = btVector3(0, 0, 0);
      return MeshGeometry(desc, scale, g, error);
  }
  return false;
}

// Only the mesh case fills the second argument. The caller must keep that array, and g with its
// vectors unmoved, for as long as the returned shape is in use.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeGeometry& g,
                                            std::unique_ptr<btTriangleIndexVertexArray>& mesh) {
  switch (g.type) {
    case ShapeType::Box: {
      auto box = std::make_unique<btBoxShape>(g.halfExtents);
      const btScalar smallest = g.halfExtents[g.halfExtents.minAxis()];
      // Thin boxes get a smaller margin, so that it stays a tenth of the thinnest half extent:
      // 0.02 gives 0.002 instead of 0.01.
      box->setMargin(std::min(kMargin, smallest * btScalar(0.1)));
      return box;
    }
    case ShapeType::Sphere:
      return std::make_unique<btSphereShape>(g.radius);
    case ShapeType::Capsule:
      // Bullet's capsule height also leaves out the caps, so twice halfHeight fits as it is.
      if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(g.radius, 2 * g.halfHeight);
      if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(g.radius, 2 * g.halfHeight);
      return std::make_unique<btCapsuleShape>(g.radius, 2 * g.halfHeight);
    case ShapeType::Mesh: {
      // Bullet reads the arrays in place: they live in the geometry next to the shape.
      mesh = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(g.indices.size() / 3), const_cast<int*>(g.indices.data()),
          3 * static_cast<int>(sizeof(int)), static_cast<int>(g.vertices.size() / 3),
          const_cast<btScalar*>(g.vertices.data()), 3 * static_cast<int>(sizeof(btScalar)));
      // Bullet builds its bounding box tree here from the current vertices; changing them
      // afterwards would leave the tree out of date.
      auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      shape->setMargin(kMargin);
      return shape;
    }
  }
  return nullptr;
}

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  const btVector3 ab = b - a;
  const btScalar len2 = ab.length2();
  // A segment of almost no length would divide by nearly zero, so its start stands for all of it.
  if (len2 <= SIMD_EPSILON) return a;
  const btScalar t = std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
  return a + ab * t;
}

// Real-Time Collision Detection, 5.1.5: by the Voronoi region of the triangle p lies in.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
  // The dot products d1 to d6 place p relative to each corner along ab and ac. Corners and edges
  // are tested first, and each returns early, so the last lines handle only points above the face.
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  // d1 - d3 equals the squared length of ab, which makes the quotient the fraction of the way from
  // a to b.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // The weights are scaled to add up to 1, with a taking the rest. For a = (0,0,0), b = (1,0,0), c
  // = (0,1,0) and p = (0.25, 0.25, 1), va is 0.5 and vb and vc are 0.25, giving (0.25, 0.25, 0).
  const btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

namespace {

// The centre of a cap, not its tip, which lies a radius further out.
btVector3 CapsuleEnd(const ShapeGeometry& g, btScalar sign) {
  btVector3 e(0, 0, 0);
  e[g.axis] = sign * g.halfHeight;
  return e;
}

// Visits every triangle, so the cost grows with the mesh. On equal distances the earlier triangle
// wins, and without triangles p itself comes back.
btVector3 ClosestOnMesh(const ShapeGeometry& g, const btVector3& p) {
  btVector3 best = p;
  btScalar bestDistance2 = BT_LARGE_FLOAT;
  const btScalar* v = g.vertices.data();
  for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
    const btScalar* a = v + 3 * g.indices[i];
    const btScalar* b = v + 3 * g.indices[i + 1];
    const btScalar* c = v + 3 * g.indices[i + 2];
    const btVector3 q = ClosestOnTriangle(p, btVector3(a[0], a[1], a[2]),
                                          btVector3(b[0], b[1], b[2]), btVector3(c[0], c[1], c[2]));
    const btScalar d2 = (q - p).length2();
    if (d2 < bestDistance2) {
      bestDistance2 = d2;
      best = q;
    }
  }
  return best;
}

// Receives the candidate triangles from Bullet and tests each exactly. The callback has no way to
// stop the walk, so hit just skips the remaining work.
struct SphereTriangleTest final : btTriangleCallback {
  btVector3 center;
  btScalar radius2 = 0;
  bool hit = false;
  void processTriangle(btVector3* t, int, int) override {
    if (!hit && (ClosestOnTriangle(center, t[0], t[1], t[2]) - center).length2() <= radius2)
      hit = true;
  }
};

}  // namespace

btVector3 ClosestPointLocal(const ShapeGeometry& g, const btVector3& p) {
  switch (g.type) {
    case ShapeType::Box: {
      const btVector3& h = g.halfExtents;
      return btVector3(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                       std::clamp(p.z(), -h.z(), h.z()));
    }
    case ShapeType::Sphere: {
      const btScalar len = p.length();
      // The first branch also covers p at the centre, where dividing by a zero length would fail.
      return len <= g.radius ? p : p * (g.radius / len);
    }
    case ShapeType::Capsule: {
      // A capsule is all points within the radius of its inner segment, so this is the sphere case
      // measured from the nearest point on that segment.
      const btVector3 axisPoint = ClosestOnSegment(p, CapsuleEnd(g, -1), CapsuleEnd(g, 1));
      const btVector3 d = p - axisPoint;
      const btScalar len = d.length();
      return len <= g.radius ? p : axisPoint + d * (g.radius / len);
    }
    case ShapeType::Mesh:
      return ClosestOnMesh(g, p);
  }
  return p;
}

bool SphereOverlapsLocal(const ShapeGeometry& g, const btCollisionShape* shape,
                         const btVector3& center, btScalar radius) {
  // The cast relies on shape being the one MakeShape builds for mesh geometry. Without a shape,
  // the full search below gives the answer.
  if (g.type == ShapeType::Mesh && shape) {
    SphereTriangleTest test;
    test.center = center;
    test.radius2 = radius * radius;
    const btVector3 r(radius, radius, radius);
    static_cast<const btBvhTriangleMeshShape*>(shape)->processAllTriangles(&test, center - r,
                                                                           center + r);
    return test.hit;
  }
  // A centre inside a solid shape has distance 0 and overlaps even with radius 0; exact touching
  // counts too.
  return (ClosestPointLocal(g, center) - center).length2() <= radius * radius;
}

void LocalBounds(const ShapeGeometry& g, btVector3& min, btVector3& max) {
  switch (g.type) {
    case ShapeType::Box:
      min = -g.halfExtents;
      max = g.halfExtents;
      return;
    case ShapeType::Sphere:
      min = btVector3(-g.radius, -g.radius, -g.radius);
      max = -min;
      return;
    case ShapeType::Capsule: {
      btVector3 h(g.radius, g.radius, g.radius);
      h[g.axis] += g.halfHeight;
      min = -h;
      max = h;
      return;
    }
    case ShapeType::Mesh:
      // Starts inside out, so the first vertex replaces both corners.
      min = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
      max = -min;
      for (std::size_t i = 0; i + 2 < g.vertices.size(); i += 3) {
        const btVector3 v(g.vertices[i], g.vertices[i + 1], g.vertices[i + 2]);
        min.setMin(v);
        max.setMax(v);
      }
      // Without vertices the box would stay inside out, so it shrinks to a point at the origin.
      if (g.vertices.empty()) min = max = btVector3(0, 0, 0);
      return;
  }
}

}  // namespace sb

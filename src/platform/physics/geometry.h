#pragma once
// Internal: collider geometry and our own exact distance tests. Sphere overlaps use these
// after a broadphase box query, which is far cheaper than Bullet's contact tests.

#include <string>

#include "platform/physics/world_impl.h"

namespace sb {

// The geometry a description makes at a scale: false with the reason when it can't be built;
// a warning may come with true (a bad capsule direction falls back to Y).
bool MakeGeometry(const ShapeDesc& desc, const Vec3& scale, ShapeGeometry& out, std::string& error);
std::unique_ptr<btCollisionShape> MakeShape(const ShapeGeometry& g,
                                            std::unique_ptr<btTriangleIndexVertexArray>& mesh);

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b);
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c);

// In the shape's own frame. Solid shapes give p itself when it is inside; meshes are surfaces.
btVector3 ClosestPointLocal(const ShapeGeometry& g, const btVector3& p);
// Whether a sphere touches the shape; the mesh shape, when given, narrows the triangles down.
bool SphereOverlapsLocal(const ShapeGeometry& g, const btCollisionShape* shape,
                         const btVector3& center, btScalar radius);
void LocalBounds(const ShapeGeometry& g, btVector3& min, btVector3& max);

}  // namespace sb

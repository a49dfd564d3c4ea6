/*
 * Answers sphere overlaps, ray casts and sphere sweeps against the Bullet world. Each query first
 * drops whole Bullet objects by layer and trigger flag, then checks the single collider again,
 * since a body's compound can hold children on several layers. Casts collect their results in Hits
 * and pass over colliders that contain the starting point or sphere. Child lookups rely on the
 * compound having been built in the order of the body's children list, so bodies should be flushed
 * before a query.
 */
#include <algorithm>
#include <cmath>

#include "platform/physics/geometry.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

// A standalone object names its collider directly, so the triangle index of a mesh is ignored. For
// a body, a missing or out-of-range child index gives null, and the callbacks then drop the hit.
Collider* Resolve(const btCollisionObject* object,
                  const btCollisionWorld::LocalShapeInfo* shapeInfo) {
  const ObjectInfo* info = InfoOf(object);
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  // Bullet reports a compound's child in the triangle index.
  const int child = shapeInfo ? shapeInfo->m_triangleIndex : -1;
  const auto& children = info->body->children;
  return child >= 0 && child < static_cast<int>(children.size()) ? children[child] : nullptr;
}

// Proxy is the coarse test and Accepts the exact one. A body with children on layers 2 and 5
// passes Proxy for a mask of layer 2 alone; Accepts then rejects the child on layer 5.
struct Filter {
  LayerMask mask = kAllLayers;
  bool triggers = true;

  bool Proxy(const btBroadphaseProxy* proxy) const {
    // Just the group is compared with the query's mask. The object's own collision mask plays no
    // part, so layers that ignore each other can still be queried.
    if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return info && (triggers || !info->trigger);
  }
  bool Accepts(const Collider& c) const {
    const ColliderBinding& b = *c.binding();
    return (LayerBit(b.layer) & mask) && (triggers || !b.trigger);
  }
};

struct OverlapCallback final : btBroadphaseAabbCallback {
  const PhysicsWorldImpl* world = nullptr;
  Filter filter;
  btVector3 center;
  btScalar radius = 0;
  std::vector<Collider*>* out = nullptr;

  // The broadphase box surrounds the whole body, so each child still needs its own test.
  bool process(const btBroadphaseProxy* proxy) override {
    if (!filter.Proxy(proxy)) return true;
    const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (info->collider)
      Test(*info->collider);
    else
      for (Collider* c : info->body->children) Test(*c);
    return true;
  }
  void Test(Collider& c) {
    if (!filter.Accepts(c)) return;
    const ColliderBinding& b = *c.binding();
    // The transform is rigid, so moving the center into the shape's frame leaves distances, and
    // thus the radius, unchanged.
    const btVector3 local = world->WorldTransformOf(c).invXform(center);
    if (SphereOverlapsLocal(b.geometry, b.shape.get(), local, radius)) out->push_back(&c);
  }
};

// Rays and sweeps ignore colliders that hold their starting point (or sphere).
bool StartsInside(const PhysicsWorldImpl& world, const Collider& c, const btVector3& from,
                  btScalar radius) {
  const ColliderBinding& b = *c.binding();
  // A point can't be inside a mesh, so a ray never skips one here. With a radius, a mesh that the
  // starting sphere touches does count.
  if (radius <= 0 && b.geometry.type == ShapeType::Mesh) return false;  // a surface
  const btVector3 local = world.WorldTransformOf(c).invXform(from);
  return SphereOverlapsLocal(b.geometry, b.shape.get(), local, radius);
}

struct Hits {
  bool all = false;
  std::optional<RaycastHit> best;
  std::vector<RaycastHit> list;  // nearest per collider

  // Without all, a single nearest hit is kept, and on a tie the first one stays. With all, a mesh
  // hit at distances 5 and 3 leaves one entry, at 3.
  void Add(const RaycastHit& hit) {
    if (!all) {
      if (!best || hit.distance < best->distance) best = hit;
      return;
    }
    for (RaycastHit& h : list)
      if (h.collider == hit.collider) {
        if (hit.distance < h.distance) h = hit;
        return;
      }
    list.push_back(hit);
  }
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
  const PhysicsWorldImpl* world = nullptr;
  Filter filter;
  btVector3 from, to;
  btScalar length = 0;
  Hits hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Collider* c = Resolve(r.m_collisionObject, r.m_localShapeInfo);
    // Returning the unchanged fraction keeps the ray at its present length, so colliders behind a
    // rejected hit are still found.
    if (!c || !filter.Accepts(*c) || StartsInside(*world, *c, from, 0)) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorld ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The fraction runs from 0 to 1 along the segment: 0.25 of a length of 20 gives a distance of
    // 5.
    hits.Add({c, ToVec(from.lerp(to, r.m_hitFraction)), ToVec(normal.normalized()),
              r.m_hitFraction * length});
    // When collecting all hits the ray must not be shortened, or Bullet would leave out whatever
    // lies beyond the first one.
    if (hits.all) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorldImpl* world = nullptr;
  Filter filter;
  btVector3 from;
  btScalar radius = 0;
  btScalar length = 0;
  Hits hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!filter.Proxy(proxy)) return false;
    // What the sphere starts inside is passed over anyway. Leaving it out here spares Bullet the
    // penetration search it runs for a start that overlaps, as a character's own ground probe
    // does every step.
    const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (info->collider) return !StartsInside(*world, *info->collider, from, radius);
    const auto& children = info->body->children;
    // A body is left out as a whole only if the sphere starts inside every child. If one child is
    // clear, the body stays in and addSingleResult drops the others one by one.
    return children.empty() || std::any_of(children.begin(), children.end(), [&](Collider* c) {
             return !StartsInside(*world, *c, from, radius);
           });
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    Collider* c = Resolve(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c || !filter.Accepts(*c) || StartsInside(*world, *c, from, radius))
      return m_closestHitFraction;
    const btVector3 normal =
        normalInWorld ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, Bullet fills m_hitPointLocal with a world position here. The distance is
    // how far the sphere's center travelled, not how far away the contact point is.
    hits.Add({c, ToVec(r.m_hitPointLocal), ToVec(normal.normalized()), r.m_hitFraction * length});
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// A usable direction and length, or false for a query that can't hit anything.
bool Segment(const Vec3& direction, float maxDistance, btVector3& unit, btScalar& length) {
  const btVector3 d = ToBt(direction);
  // The negated comparison also turns down a NaN distance, which a plain <= 0 would let through.
  if (d.length2() <= SIMD_EPSILON || !(maxDistance > 0)) return false;
  unit = d.normalized();
  // The direction's length doesn't affect the reach: (0, 0, 2) with a distance of 10 becomes (0,
  // 0, 1) and 10. An infinite distance is cut to the limit, so the end point stays finite.
  length = std::min(maxDistance, PhysicsWorld::kMaxQueryDistance);
  return true;
}

}  // namespace

// results is cleared even if the radius is refused, so old entries never survive. Radius 0 is
// allowed and tests a single point; negative and NaN radii find nothing.
int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                                LayerMask mask, bool includeTriggers) {
  results.clear();
  if (!(radius >= 0)) return 0;
  OverlapCallback callback;
  callback.world = impl_.get();
  callback.filter = {mask, includeTriggers};
  callback.center = ToBt(center);
  callback.radius = radius;
  callback.out = &results;
  const btVector3 r(radius, radius, radius);
  // This only gathers candidates whose boxes touch the sphere's box; the callback does the exact
  // test.
  impl_->broadphase.aabbTest(callback.center - r, callback.center + r, callback);
  // The broadphase reports in an order of its own, so sorting by creation keeps the result
  // independent of it.
  std::sort(results.begin(), results.end(), [](const Collider* a, const Collider* b) {
    return a->creationOrder() < b->creationOrder();
  });
  return static_cast<int>(results.size());
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   bool includeTriggers) {
  std::vector<Collider*> results;
  OverlapSphere(center, radius, results, mask, includeTriggers);
  return results;
}

namespace {

// An unusable direction or distance returns empty Hits without touching the world, which callers
// see as no hit.
Hits CastRay(const PhysicsWorldImpl& impl, const Vec3& origin, const Vec3& direction,
             float maxDistance, LayerMask mask, bool includeTriggers, bool all) {
  RayCallback callback;
  callback.hits.all = all;
  btVector3 unit;
  if (!Segment(direction, maxDistance, unit, callback.length)) return callback.hits;
  callback.world = &impl;
  callback.filter = {mask, includeTriggers};
  callback.from = ToBt(origin);
  callback.to = callback.from + unit * callback.length;
  impl.world.rayTest(callback.from, callback.to, callback);
  return callback.hits;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, LayerMask mask,
                                                bool includeTriggers) {
  return CastRay(*impl_, origin, direction, maxDistance, mask, includeTriggers, false).best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, LayerMask mask,
                                                 bool includeTriggers) {
  std::vector<RaycastHit> hits =
      CastRay(*impl_, origin, direction, maxDistance, mask, includeTriggers, true).list;
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    // Equal distances fall back to creation order, so the sorted result doesn't depend on the
    // order in which Bullet found the hits.
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->creationOrder() < b.collider->creationOrder();
  });
  return hits;
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const Vec3& from, const Vec3& to, LayerMask mask,
                                                 bool includeTriggers) {
  // Segment normalizes the difference, so the length is passed separately. Two equal points give
  // no hit.
  return Raycast(from, to - from, glm::length(to - from), mask, includeTriggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vec3& origin, float radius,
                                                   const Vec3& direction, float maxDistance,
                                                   LayerMask mask, bool includeTriggers) {
  // Zero, negative and NaN radii become a plain ray, which also means that a mesh at the start is
  // no longer skipped.
  if (!(radius > 0)) return Raycast(origin, direction, maxDistance, mask, includeTriggers);
  SweepCallback callback;
  btVector3 unit;
  if (!Segment(direction, maxDistance, unit, callback.length)) return std::nullopt;
  callback.world = impl_.get();
  callback.filter = {mask, includeTriggers};
  callback.from = ToBt(origin);
  callback.radius = radius;
  // The shape lives on the stack, which is enough because the sweep finishes before this function
  // returns.
  const btSphereShape sphere(radius);
  const btTransform start(btQuaternion::getIdentity(), callback.from);
  const btTransform end(btQuaternion::getIdentity(), callback.from + unit * callback.length);
  impl_->world.convexSweepTest(&sphere, start, end, callback);
  return callback.hits.best;
}

std::optional<RaycastHit> PhysicsWorld::SweepSphere(const Vec3& from, const Vec3& to, float radius,
                                                    LayerMask mask, bool includeTriggers) {
  return SphereCast(from, radius, to - from, glm::length(to - from), mask, includeTriggers);
}

}  // namespace sb

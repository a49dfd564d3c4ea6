/*
 * Ties a collider's lifetime to the physics world and answers geometry questions about its shape.
 * Enabling registers it with the current world; disabling or destroying it unregisters it through
 * its binding. Both queries go through FrameOf, which hands back a shape with its world frame, and
 * then work in the shape's local space.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/physics/geometry.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

// Creation order, for a query order that is the same in every run.
uint64_t nextSerial = 1;

}  // namespace

Collider::Collider() : serial_(nextSerial++) {}

// The copy takes a fresh serial and no binding, so it sorts after its source and has to register
// for itself.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), serial_(nextSerial++) {}

Collider::~Collider() {
  if (binding_ && binding_->world) binding_->world->Unregister(*this, false);
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->impl_->Register(*this);
}

void Collider::OnDisable() {
  if (binding_ && binding_->world) binding_->world->Unregister(*this, true);
}

bool Collider::inWorld() const {
  return binding_ && binding_->world && binding_->placed;
}

Rigidbody* Collider::attachedRigidbody() const {
  return binding_ && binding_->world ? binding_->body : nullptr;
}

namespace {

// The shape's frame in the world and its geometry: as placed, or from the transform.
bool FrameOf(const Collider& c, const ColliderBinding* b, ShapeGeometry& scratch,
             const ShapeGeometry*& geometry, btTransform& frame) {
  if (b && b->world && b->placed) {
    geometry = &b->geometry;
    frame = b->world->WorldTransformOf(c);
    return true;
  }
  std::string error;
  const Transform& t = c.transform();
  if (!MakeGeometry(c.Describe(), t.lossyScale(), scratch, error)) return false;
  // The result now points into the caller's scratch, which must outlive its use.
  geometry = &scratch;
  frame =
      ToBt(t.position(), t.rotation()) * btTransform(btQuaternion::getIdentity(), scratch.offset);
  return true;
}

}  // namespace

Vec3 Collider::ClosestPoint(const Vec3& position) const {
  ShapeGeometry scratch;
  const ShapeGeometry* g = nullptr;
  btTransform frame;
  if (!FrameOf(*this, binding_.get(), scratch, g, frame)) return position;
  return ToVec(frame(ClosestPointLocal(*g, frame.invXform(ToBt(position)))));
}

Bounds Collider::bounds() const {
  ShapeGeometry scratch;
  const ShapeGeometry* g = nullptr;
  btTransform frame;
  const Vec3 p = transform().position();
  if (!FrameOf(*this, binding_.get(), scratch, g, frame)) return {p, p};
  btVector3 localMin, localMax;
  LocalBounds(*g, localMin, localMax);
  // This encloses the rotated local box, so it can be looser than the shape: a 1 x 1 x 1 local box
  // turned 45 degrees about Y comes out about 1.41 wide in X and Z.
  btVector3 min, max;
  btTransformAabb(localMin, localMax, 0, frame, min, max);
  return {ToVec(min), ToVec(max)};
}

}  // namespace sb

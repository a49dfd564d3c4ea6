/*
 * Puts colliders and rigid bodies into the Bullet world, takes them out again, and decides which
 * pairs may touch. A collider gets its shape built and is then placed either as a child of its
 * body's compound or as a collision object of its own. Placing or unplacing a child only marks the
 * body dirty, so callers finish with FlushBodies, which rebuilds those bodies and then frees
 * retired shapes. The index fields in the bindings mirror positions in shared lists and must
 * change along with them.
 */
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/geometry.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

const btTransform kIdentity = btTransform::getIdentity();

btTransform Offset(const btVector3& v) {
  return btTransform(btQuaternion::getIdentity(), v);
}

btTransform PoseOf(const Transform& t) {
  return ToBt(t.position(), t.rotation());
}

}  // namespace

bool SamePose(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1) {
  return p0 == p1 && q0 == q1;
}

// At least one side has to be a trigger or dynamic: a kinematic body against a static wall gives
// false, against a trigger zone true. Two null owners don't count as the same owner.
bool PairWanted(const ObjectInfo& a, const ObjectInfo& b) {
  if ((a.owner && a.owner == b.owner) || a.object == b.object) return false;  // one thing's parts
  return a.trigger || b.trigger || a.dynamic || b.dynamic;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  const ObjectInfo* ia = InfoOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  const ObjectInfo* ib = InfoOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  return !ia || !ib || PairWanted(*ia, *ib);
}

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  const ObjectInfo* ia = InfoOf(a);
  const ObjectInfo* ib = InfoOf(b);
  // Bullet's own rule refuses a pair when both sides are inactive. It is asked only if an object
  // has no ObjectInfo, as triggers must notice sleeping objects.
  if (!ia || !ib) return btCollisionDispatcher::needsCollision(a, b);
  if (!PairWanted(*ia, *ib)) return false;
  // Triggers see static and sleeping objects too; solid pairs only matter while one moves.
  return ia->trigger || ib->trigger || a->isActive() || b->isActive();
}

btPersistentManifold* FilteringDispatcher::getNewManifold(const btCollisionObject* a,
                                                          const btCollisionObject* b) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(a, b);
  // A new manifold can get the address of a released one, so both ends of its life are noted; a
  // remembered pointer alone doesn't prove it is the same manifold.
  NoteRenewed(m);
  return m;
}

void FilteringDispatcher::releaseManifold(btPersistentManifold* manifold) {
  NoteRenewed(manifold);
  btCollisionDispatcher::releaseManifold(manifold);
}

// Keeps at most 64 addresses. The next one empties the list and sets allRenewed_ instead, and then
// nothing is added until ForgetRenewed.
void FilteringDispatcher::NoteRenewed(const btPersistentManifold* manifold) {
  constexpr std::size_t kListed = 64;
  if (allRenewed_) return;
  if (renewed_.size() == kListed) {
    allRenewed_ = true;
    renewed_.clear();
    return;
  }
  renewed_.push_back(manifold);
}

// After an overflow the list is empty and this returns false for every manifold, so false tells
// something only while allRenewed_ is false.
bool FilteringDispatcher::Listed(const btPersistentManifold* manifold) const {
  return std::find(renewed_.begin(), renewed_.end(), manifold) != renewed_.end();
}

void FilteringDispatcher::ForgetRenewed() {
  renewed_.clear();
  allRenewed_ = false;
}

namespace {

// Two objects at rest that were compared once can't have changed against each other: anything
// that moves, changes shape or layer wakes its object or re-adds it (a new pair). Skipping them
// keeps their contact points as they were, so a trigger zone on resting level geometry costs
// nothing per step.
void SkipRestingPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                      const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (pair.m_algorithm && !a->isActive() && !b->isActive()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

PhysicsWorldImpl::PhysicsWorldImpl() {
  std::fill(std::begin(rows), std::end(rows), 0xFFFFFFFFu);
  world.setGravity(gravity);
  dispatcher.setNearCallback(&SkipRestingPairs);
  // The pair cache asks this filter when a pair is added, not again for pairs it already holds. A
  // change of layer, trigger or dynamic state therefore needs the object removed and re-added.
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders get their boxes updated when they move, not every step.
  world.setForceUpdateAllAabbs(false);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  pending.clear();
  pairs.clear();
  pairIndex.Clear();
  // Bodies leave first, while the shapes of their compounds still exist.
  for (Rigidbody* rb : bodies) {
    BodyBinding& bb = *rb->binding_;
    rb->velocity_ = ToVec(bb.body->getLinearVelocity());
    rb->angularVelocity_ = ToVec(bb.body->getAngularVelocity());
    if (bb.body->isInWorld()) world.removeRigidBody(bb.body.get());
  }
  for (Collider* c : colliders) {
    ColliderBinding& b = *c->binding_;
    if (b.placed && !b.child) world.removeCollisionObject(b.object.get());
    Transform::RemoveWatcher(b);
    b = ColliderBinding{};
  }
  for (Rigidbody* rb : bodies) rb->binding_.reset();
}

// Does nothing for a collider already in a world. The watches entry is pushed along with the
// colliders entry because listIndex serves both, and it must exist before Place, which reaches it
// through SetFollowsBody.
void PhysicsWorldImpl::Register(Collider& c) {
  if (!c.binding_) c.binding_ = std::make_unique<ColliderBinding>();
  ColliderBinding& b = *c.binding_;
  if (b.world) return;
  b.world = this;
  b.owner = &c;
  b.listIndex = colliders.size();
  b.firstStep = steps + 1;
  colliders.push_back(&c);
  watches.push_back({&c.transform(), 0, false, false});
  c.transform().AddWatcher(b);
  MarkDue(c);
  BuildShape(c);
  if (b.desc.type == ShapeType::Mesh) {
    watches[b.listIndex].mesh = true;
    meshes.push_back(&c);
  }
  Place(c);
  FlushBodies();
}

void ColliderBinding::WorldPoseChanged() {
  if (world && !due) world->MarkDue(*owner);
}

void PhysicsWorldImpl::MarkDue(Collider& c) {
  ColliderBinding& b = *c.binding_;
  if (b.due) return;
  b.due = true;
  b.dueAt = due.size();
  due.push_back(&c);
}

// Empties the slot instead of erasing it, so the dueAt of the others stays right: unmarking b in
// {a, b, c} leaves {a, null, c}, with c still at 2. Whoever walks due has to skip nulls.
void PhysicsWorldImpl::Unmark(Collider& c) {
  ColliderBinding& b = *c.binding_;
  if (b.due) due[b.dueAt] = nullptr;
  b.due = false;
}

void PhysicsWorldImpl::SetFollowsBody(Collider& c, bool follows) {
  ColliderBinding& b = *c.binding_;
  if (b.world != this) return;
  Watch& w = watches[b.listIndex];
  if (w.followsBody == follows) return;
  w.followsBody = follows;
  if (follows)
    bodyFollowers.push_back(&c);
  else
    bodyFollowers.erase(std::find(bodyFollowers.begin(), bodyFollowers.end(), &c));
}

void PhysicsWorldImpl::Unregister(Collider& c, bool notify) {
  ColliderBinding& b = *c.binding_;
  if (!b.world) return;
  // Unplace clears b.body, and ForgetPairs still needs it.
  Rigidbody* body = b.body;
  Unplace(c);
  FlushBodies();
  Transform::RemoveWatcher(b);
  Unmark(c);
  if (watches[b.listIndex].mesh) meshes.erase(std::find(meshes.begin(), meshes.end(), &c));
  // Fills the gap with the last entry in both lists: removing the first of {a, b, c} gives {c, b},
  // and the moved one gets listIndex 0. If the removed collider is itself last, it is copied onto
  // itself and popped.
  Collider* last = colliders.back();
  colliders[b.listIndex] = last;
  watches[b.listIndex] = watches.back();
  last->binding_->listIndex = b.listIndex;
  colliders.pop_back();
  watches.pop_back();
  // Cleared only now: SetFollowsBody, called from Unplace, ignores a collider whose world is not
  // this one and would leave it in bodyFollowers.
  b.world = nullptr;
  ForgetPairs(c, body, notify);
}

// The caller has to Place the collider before FlushBodies frees the retired shape, because a
// standalone object still points at it too. If the geometry is invalid, b.shape stays null and
// Place leaves the collider out.
void PhysicsWorldImpl::BuildShape(Collider& c) {
  ColliderBinding& b = *c.binding_;
  // A compound may still point at the old shape until its body is rebuilt.
  if (b.shape)
    retired.push_back({std::move(b.shape), std::move(b.meshData), std::move(b.geometry)});
  b.desc = c.Describe();
  b.scale = c.transform().lossyScale();
  b.scaleVersion = c.transform().worldVersion();
  const bool custom = b.desc.type == ShapeType::Mesh && b.desc.primitive == MeshPrimitive::Custom;
  // Copies of the contents, so that SameShape notices a mesh edited in place behind the same
  // pointer.
  b.sourceVertices = custom ? *b.desc.vertices : std::vector<Vec3>{};
  b.sourceTriangles = custom ? *b.desc.triangles : std::vector<int>{};
  ShapeGeometry geometry;
  b.error.clear();
  b.shapeValid = MakeGeometry(b.desc, b.scale, geometry, b.error);
  b.geometry = std::move(geometry);
  if (b.shapeValid) b.shape = MakeShape(b.geometry, b.meshData);
}

bool PhysicsWorldImpl::SameShape(const Collider& c, ColliderBinding& b) {
  if (!c.Matches(b.desc)) return false;
  // The scale can only have changed with the world pose.
  const Transform& t = c.transform();
  if (const uint32_t version = t.worldVersion(); version != b.scaleVersion) {
    if (t.lossyScale() != b.scale) return false;
    b.scaleVersion = version;
  }
  if (b.desc.type != ShapeType::Mesh || b.desc.primitive != MeshPrimitive::Custom) return true;
  return *b.desc.vertices == b.sourceVertices && *b.desc.triangles == b.sourceTriangles;
}

// Finds the nearest registered body, from the collider's own object upwards. A disabled body is
// passed over, so its colliders fall to the next one above.
Rigidbody* PhysicsWorldImpl::FindBody(const Collider& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent())
    for (const auto& component : o->components())
      if (auto* rb = ComponentAs<Rigidbody>(component.get());
          rb && rb->binding_ && rb->binding_->world == this)
        return rb;
  return nullptr;
}

// Ends with the collider unplaced, a child of a compound, or an object of its own. Starting with
// Unplace lets it re-place a collider as well. A child has childIndex -1 until the caller runs
// FlushBodies.
void PhysicsWorldImpl::Place(Collider& c) {
  ColliderBinding& b = *c.binding_;
  Unplace(c);
  const GameObject& o = c.gameObject();
  b.trigger = c.isTrigger;
  b.layer = o.layer();
  b.parent = o.parent();
  // An object on its way out is left unplaced: its OnDisable follows.
  if (!b.shapeValid || !o.activeInHierarchy()) return;
  b.body = FindBody(c);
  if (b.body && !b.trigger && b.geometry.type != ShapeType::Mesh) {
    BodyBinding& bb = *b.body->binding_;
    bb.children.push_back(&c);
    bb.dirty = true;
    b.child = true;
    b.placed = true;
    return;
  }
  if (b.body && !b.trigger && !b.body->isKinematic)
    Log::Warning(o.Path() +
                 ": MeshCollider gives its Rigidbody no shape; it stays static "
                 "geometry that follows the object");
  AddStandalone(c);
}

void PhysicsWorldImpl::AddStandalone(Collider& c) {
  ColliderBinding& b = *c.binding_;
  if (!b.object) b.object = std::make_unique<btCollisionObject>();
  btCollisionObject& object = *b.object;
  object.setCollisionShape(b.shape.get());
  // Parts of a body follow it every step; static ones turn kinematic once they move.
  b.moving = b.body != nullptr;
  b.info = ObjectInfo{&c, nullptr, b.body, &c.gameObject(), b.trigger, false, !b.moving};
  object.setUserPointer(&b.info);
  object.setUserIndex(kOurObject);
  int flags =
      b.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object.setCollisionFlags(flags);
  object.setFriction(1.0f);  // Bullet multiplies frictions: a body's 0.6 stays 0.6 on static ground
  object.setRestitution(0.0f);
  const Transform& t = c.transform();
  b.syncedPosition = t.position();
  b.syncedRotation = t.rotation();
  b.syncedVersion = t.worldVersion();
  object.setWorldTransform(ToBt(b.syncedPosition, b.syncedRotation) * Offset(b.geometry.offset));
  world.addCollisionObject(&object, static_cast<int>(LayerBit(b.layer)),
                           static_cast<int>(rows[b.layer]));
  object.forceActivationState(b.moving ? ACTIVE_TAG : ISLAND_SLEEPING);
  // addRigidBody fills the stirring list by itself, but a plain collision object must be added
  // here, or steps would not refresh its box.
  if (b.moving) world.Stir(object);
  b.placed = true;
  b.child = false;
  SetFollowsBody(c, b.body != nullptr);
}

// On an unplaced collider this only resets fields. A child's body is just marked dirty; its
// compound holds the shape until FlushBodies.
void PhysicsWorldImpl::Unplace(Collider& c) {
  ColliderBinding& b = *c.binding_;
  if (b.placed && b.child) {
    BodyBinding& bb = *b.body->binding_;
    bb.children.erase(std::remove(bb.children.begin(), bb.children.end(), &c), bb.children.end());
    bb.dirty = true;
  } else if (b.placed) {
    world.removeCollisionObject(b.object.get());
  }
  b.placed = false;
  b.child = false;
  b.childIndex = -1;
  b.body = nullptr;
  SetFollowsBody(c, false);
}

void PhysicsWorldImpl::Register(Rigidbody& rb) {
  if (rb.binding_ && rb.binding_->world) return;
  rb.binding_ = std::make_unique<BodyBinding>();
  BodyBinding& bb = *rb.binding_;
  bb.world = this;
  bb.owner = &rb;
  bb.listIndex = bodies.size();
  bodies.push_back(&rb);
  bb.compound = std::make_unique<btCompoundShape>(true, 0);
  // Mass 1 and the empty compound last only until FlushBodies below sets the real ones. There is
  // no motion state, so the pose is written to the body directly.
  bb.body = std::make_unique<btRigidBody>(
      btRigidBody::btRigidBodyConstructionInfo(1, nullptr, bb.compound.get()));
  const Transform& t = rb.transform();
  bb.writtenPosition = t.position();
  bb.writtenRotation = t.rotation();
  bb.dirty = true;
  // FindBody already sees this body, so it takes over colliders that were static or belonged to a
  // body further up. Those under a deeper body keep theirs.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->binding_ && c->binding_->world == this && FindBody(*c) != c->binding_->body) Place(*c);
  FlushBodies();
  if (!rb.isKinematic) {
    bb.body->setLinearVelocity(ToBt(rb.velocity_));
    bb.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  }
}

void PhysicsWorldImpl::Unregister(Rigidbody& rb) {
  if (!rb.binding_ || !rb.binding_->world) return;
  BodyBinding& bb = *rb.binding_;
  rb.velocity_ = ToVec(bb.body->getLinearVelocity());
  rb.angularVelocity_ = ToVec(bb.body->getAngularVelocity());
  std::vector<Collider*> attached;
  for (Collider* c : colliders)
    if (c->binding_->body == &rb) attached.push_back(c);
  for (Collider* c : attached) Unplace(*c);
  if (bb.body->isInWorld()) world.removeRigidBody(bb.body.get());
  // Unplace may have left this body dirty; were it still listed, FlushBodies would put it back
  // into the world.
  Rigidbody* last = bodies.back();
  bodies[bb.listIndex] = last;
  last->binding_->listIndex = bb.listIndex;
  bodies.pop_back();
  // From here FindBody passes this body over, so Place gives the colliders to a body further up or
  // makes them static.
  bb.world = nullptr;
  for (Collider* c : attached) Place(*c);
  FlushBodies();
  rb.binding_.reset();
}

void PhysicsWorldImpl::FlushBodies() {
  for (Rigidbody* rb : bodies)
    if (rb->binding_->dirty) RebuildBody(*rb->binding_);
  retired.clear();
}

// Builds the compound around the volume-weighted center of mass, which Bullet takes as the body's
// origin. Volumes 1 at x = 0 and 3 at x = 4 give (0 + 12) / 4 = 3, so the children sit at -3 and 1
// and the body 3 along from its object. The pose comes from the transform; velocities are left
// alone.
void PhysicsWorldImpl::RebuildBody(BodyBinding& bb) {
  btRigidBody& body = *bb.body;
  if (body.isInWorld()) world.removeRigidBody(&body);
  const btTransform objectPose = PoseOf(bb.owner->transform());
  const btTransform toObject = objectPose.inverse();
  btVector3 center(0, 0, 0);
  btScalar volume = 0;
  for (std::size_t i = 0; i < bb.children.size(); ++i) {
    Collider& c = *bb.children[i];
    ColliderBinding& cb = *c.binding_;
    cb.childIndex = static_cast<int>(i);
    cb.childLocal = toObject * PoseOf(c.transform()) * Offset(cb.geometry.offset);
    center += cb.childLocal.getOrigin() * cb.geometry.volume;
    volume += cb.geometry.volume;
  }
  bb.centerOfMass = volume > 0 ? center / volume : btVector3(0, 0, 0);
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bb.children.size()));
  for (Collider* c : bb.children)
    compound->addChildShape(Offset(-bb.centerOfMass) * c->binding_->childLocal,
                            c->binding_->shape.get());
  // The body must point at the new compound before the assignment below frees the old one.
  body.setCollisionShape(compound.get());
  bb.compound = std::move(compound);
  const btTransform bodyPose = objectPose * Offset(bb.centerOfMass);
  body.setWorldTransform(bodyPose);
  // Bullet derives a kinematic body's velocity from the change between this transform and the
  // world transform. Setting both keeps a rebuild from counting as motion.
  body.setInterpolationWorldTransform(bodyPose);
  bb.dirty = false;
  ApplySettings(bb);
}

int PhysicsWorldImpl::GroupOf(const BodyBinding& bb) const {
  uint32_t group = 0;
  for (const Collider* c : bb.children) group |= LayerBit(c->binding_->layer);
  if (!group) group = LayerBit(bb.owner->gameObject().layer());
  return static_cast<int>(group);
}

// Joins the rows of all layers in the group: a body with children on layers 2 and 5 meets whatever
// either row allows, with any of its shapes.
int PhysicsWorldImpl::MaskOf(const BodyBinding& bb) const {
  uint32_t mask = 0;
  const auto group = static_cast<uint32_t>(GroupOf(bb));
  for (int layer = 0; layer < 32; ++layer)
    if (group & LayerBit(layer)) mask |= rows[layer];
  return static_cast<int>(mask);
}

namespace {

btVector3 Factors(bool x, bool y, bool z) {
  return btVector3(x ? 0 : 1, y ? 0 : 1, z ? 0 : 1);
}

void SetMass(BodyBinding& bb, float mass) {
  btRigidBody& body = *bb.body;
  // Bullet estimates a compound's inertia from its bounding box, so a lone child is asked
  // directly. Without children it stays zero, which Bullet treats as no response to torque.
  btVector3 inertia(0, 0, 0);
  if (bb.children.size() == 1)
    bb.children[0]->binding()->shape->calculateLocalInertia(mass, inertia);
  else if (!bb.children.empty())
    bb.compound->calculateLocalInertia(mass, inertia);
  body.setMassProps(mass, inertia);
  body.updateInertiaTensor();
}

// Fast bodies sweep a sphere a little smaller than their thinnest side, so they don't tunnel.
void SetContinuous(BodyBinding& bb, bool on) {
  // Stays 0 when off or without children, and a zero threshold switches Bullet's sweep off. A box
  // 0.2 thick gets a threshold of 0.1 and a sphere radius of 0.08.
  btScalar thinnest = 0;
  if (on && !bb.children.empty()) {
    btVector3 min, max;
    bb.compound->getAabb(btTransform::getIdentity(), min, max);
    const btVector3 size = max - min;
    thinnest = size[size.minAxis()];
  }
  bb.body->setCcdMotionThreshold(thinnest * btScalar(0.5));
  bb.body->setCcdSweptSphereRadius(thinnest * btScalar(0.4));
}

}  // namespace

// Copies the component's settings into bb and Bullet, then adds the body to the world. It is taken
// out first because group, mask and static state are read on adding.
void PhysicsWorldImpl::ApplySettings(BodyBinding& bb) {
  Rigidbody& rb = *bb.owner;
  btRigidBody& body = *bb.body;
  if (body.isInWorld()) world.removeRigidBody(&body);
  bb.mass = rb.mass;
  bb.kinematic = rb.isKinematic;
  bb.useGravity = rb.useGravity;
  bb.constraints = rb.constraints;
  bb.freezeRotation = rb.freezeRotation;
  if (rb.mass <= 0 && !rb.isKinematic)
    Log::Warning(rb.gameObject().Path() + ": Rigidbody mass " + std::to_string(rb.mass) +
                 " is not above 0; using 0.001");
  // Bullet's kinematic bodies have no mass (which also flags them static) and the kinematic flag.
  if (bb.kinematic)
    body.setMassProps(0, btVector3(0, 0, 0));
  else
    SetMass(bb, std::max(rb.mass, 0.001f));
  const int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(bb.kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
  const int c = bb.constraints;
  using namespace RigidbodyConstraints;
  body.setLinearFactor(Factors(c & FreezePositionX, c & FreezePositionY, c & FreezePositionZ));
  body.setAngularFactor(
      bb.freezeRotation ? btVector3(0, 0, 0)
                        : Factors(c & FreezeRotationX, c & FreezeRotationY, c & FreezeRotationZ));
  body.setFlags(bb.useGravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                              : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setDamping(0, 0);  // drag is ours, applied before each step
  body.setSleepingThresholds(0.1f, 0.1f);
  body.setFriction(0.6f);
  body.setRestitution(0.0f);
  SetContinuous(bb, !bb.kinematic);
  bb.info = ObjectInfo{nullptr, &bb, &rb, &rb.gameObject(), false, !bb.kinematic};
  body.setUserPointer(&bb.info);
  body.setUserIndex(kOurObject);
  world.addRigidBody(&body, GroupOf(bb), MaskOf(bb));
  // Comes after addRigidBody, which may write gravity itself, and after the mass, which Bullet
  // multiplies into it.
  body.setGravity(bb.useGravity && !bb.kinematic ? gravity : btVector3(0, 0, 0));
  if (bb.kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  }
}

// Needed once the layer rows change, since masks are handed over when an object is added.
// Standalone objects go back with their old activation state; bodies get a full rebuild, which
// wakes dynamic ones.
void PhysicsWorldImpl::Refilter() {
  for (Collider* c : colliders) {
    ColliderBinding& b = *c->binding_;
    if (!b.placed || b.child) continue;
    const int state = b.object->getActivationState();
    world.removeCollisionObject(b.object.get());
    world.addCollisionObject(b.object.get(), static_cast<int>(LayerBit(b.layer)),
                             static_cast<int>(rows[b.layer]));
    b.object->forceActivationState(state);
    if (b.moving) world.Stir(*b.object);
  }
  for (Rigidbody* rb : bodies) rb->binding_->dirty = true;
  FlushBodies();
}

// A child's pose is the body's pose times its place in the compound, which already contains the
// shift by the center of mass. It needs the childIndex set by RebuildBody, so not between Place
// and FlushBodies.
btTransform PhysicsWorldImpl::WorldTransformOf(const Collider& c) const {
  const ColliderBinding& b = *c.binding_;
  if (!b.child) return b.object->getWorldTransform();
  const BodyBinding& bb = *b.body->binding_;
  return bb.body->getWorldTransform() * bb.compound->getChildTransform(b.childIndex);
}

}  // namespace sb

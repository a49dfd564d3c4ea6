/*
 * Carries poses between the engine's transforms and Bullet for one physics step. Changed colliders
 * and bodies are pushed into Bullet first, drag is applied, Bullet simulates, and the results are
 * written back to the transforms before poses for drawing are recorded and contacts handled.
 * Version numbers and last-synced poses in the bindings let objects that haven't moved be passed
 * over. A body's Bullet pose sits at its centre of mass, so that offset is added on the way in and
 * removed on the way out.
 */
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

btTransform OffsetTransform(const btVector3& v) {
  return btTransform(btQuaternion::getIdentity(), v);
}

// Child frames are recomputed from transforms each step; rounding alone is no change.
bool NearlySame(const btTransform& a, const btTransform& b) {
  constexpr btScalar kEpsilon = btScalar(1e-5);
  // Squared lengths are compared, so a shift of up to 0.00001 units passes without a square root.
  if ((a.getOrigin() - b.getOrigin()).length2() > kEpsilon * kEpsilon) return false;
  return std::abs(a.getRotation().dot(b.getRotation())) > 1 - kEpsilon * kEpsilon;
}

void Teleport(btDiscreteDynamicsWorld& world, BodyBinding& bb, const Vec3& p, const Quat& q) {
  const btTransform pose = ToBt(p, q) * OffsetTransform(bb.centerOfMass);
  // Both poses are set so that Bullet doesn't interpolate across the jump. Velocities are left as
  // they were.
  bb.body->setWorldTransform(pose);
  bb.body->setInterpolationWorldTransform(pose);
  bb.body->activate(true);
  world.updateSingleAabb(bb.body.get());
}

}  // namespace

void PhysicsWorldImpl::Step(float dt) {
  // Counted before anything else, because RecordDrawnPoses stamps bodies with this number.
  ++steps;
  unloading = nullptr;
  SyncColliders();
  SyncBodies();
  PrepareBodies(dt);
  world.stepSimulation(dt, 0, dt);  // one step of exactly dt
  WriteBack();
  RecordDrawnPoses();
  GatherContacts();
  DispatchPending();
}

void PhysicsWorldImpl::SyncColliders() {
  // Shape fields, trigger flags and layers change only by assignments, which are counted: until
  // the next one, only the colliders due can have anything to sync.
  const uint64_t edits = ColliderEdits() + GameObject::layerChanges();
  // checkedEdits starts at the largest uint64_t, so the first pass normally counts as edited and
  // looks at every collider.
  const bool edited = edits != checkedEdits;
  checkedEdits = edits;
  editedStep = edited;
  looking.clear();
  if (edited) {
    looking = colliders;
  } else {
    for (Collider* c : due)
      if (c) looking.push_back(c);
    for (Collider* c : meshes)
      if (!c->binding_->due) looking.push_back(c);
    // In the order of the world's list, as a pass over all of them would go.
    std::sort(looking.begin(), looking.end(), [](const Collider* x, const Collider* y) {
      return x->binding_->listIndex < y->binding_->listIndex;
    });
  }
  // What turns due from here on is for the next step.
  for (Collider* c : due)
    if (c) c->binding_->due = false;
  // Emptied before the LookAt loop, since SyncPose marks moving colliders due again and those
  // entries must survive until the next step.
  due.clear();
  for (Collider* c : looking) LookAt(*c, edited);
  FlushBodies();
}

void PhysicsWorldImpl::LookAt(Collider& c, bool edited) {
  ColliderBinding& b = *c.binding_;
  Watch& w = watches[b.listIndex];
  // Mesh colliders skip this shortcut: their arrays can change while the transform's version stays
  // the same.
  if (!edited && !w.mesh) {
    const uint32_t version = w.transform->worldVersion();
    if (version == w.version) return;
    w.version = version;
  }
  const GameObject& o = c.gameObject();
  // The checks run from the costliest change to the cheapest: a new shape also needs placing
  // again, while a plain move only needs its pose synced.
  if (!SameShape(c, b)) {
    Unplace(c);
    BuildShape(c);
    Place(c);
  } else if (c.isTrigger != b.trigger || o.layer() != b.layer || o.parent() != b.parent) {
    Place(c);
  } else if (b.placed && !b.child) {
    SyncPose(c);
  }
  if (!b.error.empty()) {
    Log::Error(o.Path() + ": " + std::string(c.TypeName()) + " " + b.error);
    b.error.clear();
  }
}

void PhysicsWorldImpl::SyncPose(Collider& c) {
  ColliderBinding& b = *c.binding_;
  btCollisionObject& object = *b.object;
  const Transform& t = c.transform();
  const uint32_t version = t.worldVersion();
  // An unchanged version proves the world pose is unchanged, so the stored pose stands in for
  // reading the transform.
  const bool held = version == b.syncedVersion;
  const Vec3 p = held ? b.syncedPosition : t.position();
  const Quat q = held ? b.syncedRotation : t.rotation();
  b.syncedVersion = version;
  if (held || SamePose(p, q, b.syncedPosition, b.syncedRotation)) {
    // Still: it stops waking what rests on it.
    if (object.getActivationState() == ACTIVE_TAG) object.forceActivationState(ISLAND_SLEEPING);
    return;
  }
  b.syncedPosition = p;
  b.syncedRotation = q;
  // Looked at again next step, to rest once it stops.
  watches[b.listIndex].version = 0;
  MarkDue(c);
  object.setWorldTransform(ToBt(p, q) * OffsetTransform(b.geometry.offset));
  if (!b.moving) {
    b.moving = true;
    b.info.still = false;
    object.setCollisionFlags((object.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    world.Stir(object);
  }
  object.forceActivationState(ACTIVE_TAG);
  // WriteBack also calls this after the simulation, so the box is refreshed here instead of
  // waiting for the next step's pass.
  world.updateSingleAabb(&object);
}

void PhysicsWorldImpl::SyncBodies() {
  for (Rigidbody* rb : bodies) {
    BodyBinding& bb = *rb->binding_;
    if (rb->mass != bb.mass || rb->isKinematic != bb.kinematic || rb->useGravity != bb.useGravity ||
        rb->constraints != bb.constraints || rb->freezeRotation != bb.freezeRotation)
      ApplySettings(bb);
    const Transform& t = rb->transform();
    const btTransform toObject = ToBt(t.position(), t.rotation()).inverse();
    for (std::size_t i = 0; i < bb.children.size(); ++i) {
      Collider& c = *bb.children[i];
      if (&c.gameObject() == &rb->gameObject()) continue;  // its frame can't change
      ColliderBinding& cb = *c.binding_;
      const btTransform local = toObject *
                                ToBt(c.transform().position(), c.transform().rotation()) *
                                OffsetTransform(cb.geometry.offset);
      // Compared with the frame last applied, not the one last seen, so slow drift adds up until
      // it is large enough to apply.
      if (NearlySame(local, cb.childLocal)) continue;
      cb.childLocal = local;
      // The compound's origin is the centre of mass: a child at x = 2 with the centre at x = 0.5
      // goes in at x = 1.5.
      bb.compound->updateChildTransform(static_cast<int>(i),
                                        OffsetTransform(-bb.centerOfMass) * local);
    }
    // A requested move takes precedence over the transform; position and rotation fall back
    // separately.
    const Vec3 p = bb.movePosition.value_or(t.position());
    const Quat q = bb.moveRotation.value_or(t.rotation());
    if (bb.kinematic) {
      // Bullet takes the velocity from the difference, so the body pushes what is in its way.
      bb.body->setWorldTransform(ToBt(p, q) * OffsetTransform(bb.centerOfMass));
    } else if (bb.movePosition || bb.moveRotation ||
               !SamePose(p, q, bb.writtenPosition, bb.writtenRotation)) {
      Teleport(world, bb, p, q);
      bb.writtenPosition = p;
      bb.writtenRotation = q;
    }
  }
}

void PhysicsWorldImpl::PrepareBodies(float dt) {
  for (Rigidbody* rb : bodies) {
    BodyBinding& bb = *rb->binding_;
    btRigidBody& body = *bb.body;
    if (!bb.kinematic && body.isActive()) {
      // Dividing keeps the velocity's direction however large the drag or step: 10 m/s with drag 2
      // and dt 0.02 becomes 10 / 1.04, about 9.6.
      if (rb->drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1 + rb->drag * dt));
      if (rb->angularDrag > 0)
        body.setAngularVelocity(body.getAngularVelocity() / (1 + rb->angularDrag * dt));
    }
    // Taken after drag and before the solver changes anything, so collision reports see the
    // velocities the bodies arrived with.
    bb.preLinear = body.getLinearVelocity();
    bb.preAngular = body.getAngularVelocity();
    bb.preCenter = body.getCenterOfMassPosition();
  }
}

void PhysicsWorldImpl::WriteBack() {
  for (Rigidbody* rb : bodies) {
    BodyBinding& bb = *rb->binding_;
    Transform& t = rb->transform();
    if (!bb.kinematic && bb.body->isActive()) {
      const btTransform pose = bb.body->getWorldTransform() * OffsetTransform(-bb.centerOfMass);
      t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
      // Read back from the transform rather than from `pose`, so any rounding in storing it isn't
      // taken for a teleport by the next SyncBodies.
      bb.writtenPosition = t.position();
      bb.writtenRotation = t.rotation();
    } else if (bb.kinematic && (bb.movePosition || bb.moveRotation)) {
      t.SetPositionAndRotation(bb.movePosition.value_or(t.position()),
                               bb.moveRotation.value_or(t.rotation()));
    }
    // A requested move lasts one step; left set, it would hold the body there in every later one.
    bb.movePosition.reset();
    bb.moveRotation.reset();
  }
  // Triggers and meshes on bodies follow them at once, for queries after the step.
  std::sort(bodyFollowers.begin(), bodyFollowers.end(), [](const Collider* x, const Collider* y) {
    return x->binding_->listIndex < y->binding_->listIndex;
  });
  for (Collider* c : bodyFollowers) SyncPose(*c);
}

void PhysicsWorldImpl::RecordDrawnPoses() {
  for (Rigidbody* rb : bodies) {
    BodyBinding& bb = *rb->binding_;
    const Transform& t = rb->transform();
    // Must come before drawnStep is overwritten. In step 7, a body last recorded in step 6 has a
    // pair to draw between; one last recorded in step 4 doesn't.
    bb.drawnPair = bb.drawnStep + 1 == steps;
    bb.drawnPosition[0] = bb.drawnPosition[1];
    bb.drawnRotation[0] = bb.drawnRotation[1];
    bb.drawnPosition[1] = t.position();
    bb.drawnRotation[1] = t.rotation();
    bb.drawnStep = steps;
  }
}

}  // namespace sb

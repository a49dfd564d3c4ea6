/*
 * Turns Bullet's contact points into trigger and collision calls on components. GatherContacts
 * reduces the points to one touch per collider pair, compares them with the pairs tracked so far
 * and queues events; DispatchPending delivers them later, outside that walk. Hooks may disable or
 * destroy colliders, so events hold Refs and delivery looks the pair up again before each enter
 * call. ForgetPairs removes a collider from both the queue and the tracked pairs. The pairs stay
 * sorted by their two serials, which the comparison and FindPair both rely on.
 */
#include <algorithm>
#include <tuple>

#include "platform/core/game_object.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

bool KeyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) {
  return std::tie(a0, b0) < std::tie(a1, b1);
}

// An object made for one collider names it directly. For a body built from several, the contact's
// child index selects the collider, and an index outside the list gives null.
Collider* ColliderOf(const ObjectInfo& info, int index) {
  if (info.collider) return info.collider;
  if (!info.body || index < 0 || index >= static_cast<int>(info.body->children.size()))
    return nullptr;
  return info.body->children[index];
}

// The child flag is tested first because the body is dereferenced only when it is set.
bool OnDynamicBody(const Collider& c) {
  const ColliderBinding& b = *c.binding();
  return b.child && !b.body->binding()->kinematic;
}

}  // namespace

Vec3 PhysicsWorldImpl::VelocityAt(const Collider& c, const btVector3& point) const {
  const Rigidbody* rb = c.binding_->body;
  if (!rb) return Vec3(0.0f);
  const BodyBinding& bb = *rb->binding_;
  // Dynamic bodies as they came into the step (the solver has resolved the impact since);
  // kinematic ones move as Bullet computed for this step.
  if (bb.kinematic) {
    const btRigidBody& body = *bb.body;
    return ToVec(body.getLinearVelocity() +
                 body.getAngularVelocity().cross(point - body.getCenterOfMassPosition()));
  }
  // Spin adds to the speed at the point: turning at 2 rad/s about Y, a point 1 unit along X from
  // the centre gains (0, 0, -2).
  return ToVec(bb.preLinear + bb.preAngular.cross(point - bb.preCenter));
}

void PhysicsWorldImpl::GatherContacts() {
  touches.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const ObjectInfo* i0 = InfoOf(m->getBody0());
    const ObjectInfo* i1 = InfoOf(m->getBody1());
    if (!i0 || !i1) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* c0 = ColliderOf(*i0, p.m_index0);
      Collider* c1 = ColliderOf(*i1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // Only the first collider's row is read, so the rows must be symmetric for the result not to
      // depend on the order Bullet reports the two in.
      if (!(rows[c0->binding_->layer] & LayerBit(c1->binding_->layer))) continue;
      // The lower serial becomes a, giving a pair the same key whichever way round Bullet reports
      // it. Bullet's normal points from its second object towards its first, so it is flipped on a
      // swap and normalA points towards a either way.
      const bool swap = c0->serial_ > c1->serial_;
      Touch t;
      t.a = swap ? c1 : c0;
      t.b = swap ? c0 : c1;
      t.keyA = t.a->serial_;
      t.keyB = t.b->serial_;
      t.distance = p.getDistance();
      t.point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5);
      t.normalA = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      touches.push_back(t);
    }
  }
  // One touch per pair: the deepest.
  std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
    return std::tie(x.keyA, x.keyB, x.distance) < std::tie(y.keyA, y.keyB, y.distance);
  });
  // The sort put the smallest distance first within a pair, and unique keeps the first: of -0.02
  // and 0.01, the -0.02 stays.
  touches.erase(std::unique(touches.begin(), touches.end(),
                            [](const Touch& x, const Touch& y) {
                              return x.keyA == y.keyA && x.keyB == y.keyB;
                            }),
                touches.end());

  std::vector<TrackedPair>& next = nextPairs;
  next.clear();
  std::vector<PendingEvent> exits, enters, collisions;
  // Queues an exit for a trigger pair, addressed only to the sides that were given the enter.
  // Solid pairs end silently.
  auto ended = [&](const TrackedPair& old) {
    if (!old.trigger || !(old.enteredA || old.enteredB)) return;
    PendingEvent e;
    e.kind = PendingEvent::Kind::TriggerExit;
    e.keyA = old.keyA;
    e.keyB = old.keyB;
    e.a = old.a;
    e.b = old.b;
    e.bodyA = old.a->binding_->body;
    e.bodyB = old.b->binding_->body;
    e.toA = old.enteredA;
    e.toB = old.enteredB;
    exits.push_back(e);
  };
  std::size_t oi = 0;
  // Both lists are in key order, so one pass matches them. With tracked pairs (1,2), (1,5) and
  // touches (1,3), (1,5), the first pair ends, (1,3) is new and (1,5) carries on.
  for (const Touch& t : touches) {
    while (oi < pairs.size() && KeyLess(pairs[oi].keyA, pairs[oi].keyB, t.keyA, t.keyB))
      ended(pairs[oi++]);
    const TrackedPair* old = nullptr;
    if (oi < pairs.size() && pairs[oi].keyA == t.keyA && pairs[oi].keyB == t.keyB)
      old = &pairs[oi++];
    const bool trigger = t.a->binding_->trigger || t.b->binding_->trigger;
    const bool solid = !trigger && (OnDynamicBody(*t.a) || OnDynamicBody(*t.b));
    // A pair that changed between trigger and solid ends as the old kind and may start again as
    // the new one in the same step.
    if (old && old->trigger != trigger) {
      ended(*old);
      old = nullptr;
    }
    // Triggers touch at zero distance or deeper; solid contacts last while Bullet keeps points.
    const bool touching = (trigger || solid) && (t.distance <= 0 || (old && !trigger));
    // A solid pair starts at 0 or deeper but survives a later distance of 0.01, which avoids
    // repeated enters from a jittering contact; a trigger pair ends at 0.01.
    if (!touching) {
      if (old) ended(*old);
      continue;
    }
    if (old) {
      // The copy keeps the entered flags, which decide who hears of the exit.
      next.push_back(*old);
      continue;
    }
    TrackedPair pair;
    pair.keyA = t.keyA;
    pair.keyB = t.keyB;
    pair.a = t.a;
    pair.b = t.b;
    pair.trigger = trigger;
    next.push_back(pair);
    PendingEvent e;
    e.keyA = t.keyA;
    e.keyB = t.keyB;
    e.a = t.a;
    e.b = t.b;
    e.bodyA = t.a->binding_->body;
    e.bodyB = t.b->binding_->body;
    if (trigger) {
      // Two bodiless colliders that touched when the later one appeared didn't enter.
      const bool appeared = std::max(t.a->binding_->firstStep, t.b->binding_->firstStep) == steps;
      // The pair is already tracked with neither side marked as entered, so its end will be silent
      // too.
      if (appeared && !t.a->binding_->body && !t.b->binding_->body) continue;
      e.kind = PendingEvent::Kind::TriggerEnter;
      enters.push_back(e);
    } else {
      e.kind = PendingEvent::Kind::CollisionEnter;
      e.point = ToVec(t.point);
      e.normalA = ToVec(t.normalA);
      e.velocityA = VelocityAt(*t.a, t.point);
      e.velocityB = VelocityAt(*t.b, t.point);
      collisions.push_back(e);
    }
  }
  while (oi < pairs.size()) ended(pairs[oi++]);
  pairs.swap(next);
  // Exits are queued before enters, and enters before collisions.
  for (auto* list : {&exits, &enters, &collisions})
    for (PendingEvent& e : *list) pending.push_back(std::move(e));
}

void PhysicsWorldImpl::DispatchPending() {
  while (!pending.empty()) {
    // The event leaves the queue before its hooks run, since a hook can reach ForgetPairs, which
    // erases from the queue.
    const PendingEvent e = std::move(pending.front());
    pending.pop_front();
    Deliver(e);
  }
}

// Binary search for a tracked pair, or null. The pointer is good only until the list next changes.
TrackedPair* PhysicsWorldImpl::FindPair(uint64_t keyA, uint64_t keyB) {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(keyA, keyB),
                             [](const TrackedPair& p, const std::pair<uint64_t, uint64_t>& k) {
                               return KeyLess(p.keyA, p.keyB, k.first, k.second);
                             });
  return it != pairs.end() && it->keyA == keyA && it->keyB == keyB ? &*it : nullptr;
}

void PhysicsWorldImpl::Deliver(const PendingEvent& e) {
  using Kind = PendingEvent::Kind;
  if (e.kind == Kind::TriggerExit) {
    if (e.toA)
      CallSide(e.a, e.bodyA, [&](Component& c) {
        if (Collider* other = e.b.Get()) c.OnTriggerExit(*other);
      });
    if (e.toB)
      CallSide(e.b, e.bodyB, [&](Component& c) {
        if (Collider* other = e.a.Get()) c.OnTriggerExit(*other);
      });
    return;
  }
  // An enter is delivered only while the pair still touches; each side is marked before its
  // call, so that a collider disabled from inside the call sends the exit to that side only.
  if (e.kind == Kind::TriggerEnter) {
    TrackedPair* pair = FindPair(e.keyA, e.keyB);
    if (!pair) return;
    pair->enteredA = true;
    CallSide(e.a, e.bodyA, [&](Component& c) {
      if (Collider* other = e.b.Get()) c.OnTriggerEnter(*other);
    });
    // The first call may have erased pairs, leaving the old pointer stale, so the pair is looked
    // up afresh.
    if (!(pair = FindPair(e.keyA, e.keyB))) return;
    pair->enteredB = true;
    CallSide(e.b, e.bodyB, [&](Component& c) {
      if (Collider* other = e.a.Get()) c.OnTriggerEnter(*other);
    });
    return;
  }
  auto report = [&](const Ref<Collider>& other, const Ref<Rigidbody>& otherBody, Vec3 normal,
                    Vec3 relative) {
    return [&e, other, otherBody, normal, relative](Component& c) {
      Collider* o = other.Get();
      if (!o) return;
      Collision collision;
      collision.collider = o;
      collision.gameObject = &o->gameObject();
      collision.rigidbody = otherBody.Get();
      collision.point = e.point;
      collision.normal = normal;
      collision.relativeVelocity = relative;
      c.OnCollisionEnter(collision);
    };
  };
  if (!FindPair(e.keyA, e.keyB)) return;
  // Each side gets the other's velocity minus its own: with A at rest and B moving at -5 along X,
  // A is told -5 and B is told 5.
  CallSide(e.a, e.bodyA, report(e.b, e.bodyB, e.normalA, e.velocityB - e.velocityA));
  if (!FindPair(e.keyA, e.keyB)) return;
  CallSide(e.b, e.bodyB, report(e.a, e.bodyA, -e.normalA, e.velocityA - e.velocityB));
}

// Drops the collider's pairs and queued events. With notify set, exits still owed are delivered at
// once, but only after both lists are updated, so that hooks can change them without disturbing
// the loops here.
void PhysicsWorldImpl::ForgetPairs(const Collider& c, Rigidbody* body, bool notify) {
  const uint64_t key = c.serial_;
  std::vector<PendingEvent> now;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->keyA != key && it->keyB != key) {
      ++it;
      continue;
    }
    if (notify && it->kind == PendingEvent::Kind::TriggerExit) now.push_back(*it);
    it = pending.erase(it);
  }
  for (const TrackedPair& p : pairs) {
    if ((p.keyA != key && p.keyB != key) || !notify || !p.trigger) continue;
    if (!p.enteredA && !p.enteredB) continue;
    PendingEvent e;
    e.kind = PendingEvent::Kind::TriggerExit;
    e.keyA = p.keyA;
    e.keyB = p.keyB;
    e.a = p.a;
    e.b = p.b;
    // For the collider being removed, the body comes from the caller instead of its binding.
    e.bodyA = p.a == &c ? body : p.a->binding_->body;
    e.bodyB = p.b == &c ? body : p.b->binding_->body;
    // Its own side hears of it only when the collider alone was switched off: an object that is
    // deactivated or destroyed gets no more calls.
    e.toA = p.enteredA && (p.a != &c || !c.enabled());
    e.toB = p.enteredB && (p.b != &c || !c.enabled());
    now.push_back(e);
  }
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [&](const TrackedPair& p) { return p.keyA == key || p.keyB == key; }),
              pairs.end());
  for (const PendingEvent& e : now) Deliver(e);
}

// Calls the collider's object, then its body's object when that is a different one. Both Refs are
// taken before the first call, because a hook may destroy either object; if the collider is
// already gone, neither is called.
void PhysicsWorldImpl::CallSide(const Ref<Collider>& self, const Ref<Rigidbody>& body,
                                const std::function<void(Component&)>& call) {
  Collider* c = self.Get();
  if (!c) return;
  const Ref<GameObject> object(&c->gameObject());
  Ref<GameObject> bodyObject;
  if (Rigidbody* rb = body.Get(); rb && &rb->gameObject() != object.Get())
    bodyObject = Ref<GameObject>(&rb->gameObject());
  if (GameObject* o = object.Get()) CallObject(*o, call);
  if (GameObject* o = bodyObject.Get()) CallObject(*o, call);
}

void PhysicsWorldImpl::CallObject(GameObject& object, const std::function<void(Component&)>& call) {
  if (!object.activeInHierarchy() || (unloading && object.scene() == unloading)) return;
  // Hooks may change the object: walk a snapshot and re-check as we go.
  const Ref<GameObject> self(&object);
  std::vector<Ref<Component>> components;
  for (std::size_t i = 1; i < object.components().size(); ++i)  // 0 is the transform
    components.emplace_back(object.components()[i].get());
  for (const Ref<Component>& ref : components) {
    const GameObject* o = self.Get();
    if (!o || !o->activeInHierarchy()) return;
    // A component destroyed or disabled by an earlier hook is skipped, and one added meanwhile
    // isn't in the snapshot.
    if (Component* component = ref.Get(); component && component->enabled()) call(*component);
  }
}

}  // namespace sb

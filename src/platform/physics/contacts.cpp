#include <algorithm>
#include <tuple>

#include "platform/core/game_object.h"
#include "platform/physics/world_impl.h"

namespace sb {
namespace {

void SortByKeys(std::vector<PendingEvent>& events) {
  std::sort(events.begin(), events.end(), [](const PendingEvent& x, const PendingEvent& y) {
    return std::tie(x.keyA, x.keyB) < std::tie(y.keyA, y.keyB);
  });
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

// Between two still colliders Bullet left the manifold's points as they were (SkipRestingPairs),
// so what they made of the pairs last step holds: a level's trigger zones lying on its ground
// cost nothing here. Not after edits, which may change what a touch means, nor for a manifold
// made or freed since the last look.
bool PhysicsWorldImpl::Resting(const btPersistentManifold& m) const {
  if (editedStep || dispatcher.Renewed(&m)) return false;  // (a freed one isn't read)
  const ObjectInfo* i0 = InfoOf(m.getBody0());
  const ObjectInfo* i1 = InfoOf(m.getBody1());
  return i0 && i1 && i0->still && i1->still;
}

void PhysicsWorldImpl::GatherContacts() {
  // One touch per pair: the deepest (the first of equals, in Bullet's order).
  touches.clear();
  touchIndex.Clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const ObjectInfo* i0 = InfoOf(m->getBody0());
    const ObjectInfo* i1 = InfoOf(m->getBody1());
    if (!i0 || !i1) continue;
    if (i0->still && i1->still && Resting(*m)) continue;  // its pairs are kept as they are
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* c0 = ColliderOf(*i0, p.m_index0);
      Collider* c1 = ColliderOf(*i1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (!(rows[c0->binding_->layer] & LayerBit(c1->binding_->layer))) continue;
      const bool swap = c0->serial_ > c1->serial_;
      Touch t;
      t.a = swap ? c1 : c0;
      t.b = swap ? c0 : c1;
      t.keyA = t.a->serial_;
      t.keyB = t.b->serial_;
      t.distance = p.getDistance();
      const uint32_t at = touchIndex.Find(t.keyA, t.keyB);
      if (at != PairIndex::kNone && !(t.distance < touches[at].distance)) continue;
      t.point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5);
      t.normalA = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      t.manifold = m;
      if (at != PairIndex::kNone) {
        touches[at] = t;
      } else {
        touchIndex.Insert(t.keyA, t.keyB, static_cast<uint32_t>(touches.size()));
        touches.push_back(t);
      }
    }
  }

  exits.clear();
  enters.clear();
  collisions.clear();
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
  for (const Touch& t : touches) {
    const uint32_t at = pairIndex.Find(t.keyA, t.keyB);
    TrackedPair* old = at != PairIndex::kNone ? &pairs[at] : nullptr;
    const bool trigger = t.a->binding_->trigger || t.b->binding_->trigger;
    const bool solid = !trigger && (OnDynamicBody(*t.a) || OnDynamicBody(*t.b));
    if (old && old->trigger != trigger) {
      ended(*old);
      RemovePair(at);
      old = nullptr;
    }
    // Triggers touch at zero distance or deeper; solid contacts last while Bullet keeps points.
    const bool touching = (trigger || solid) && (t.distance <= 0 || (old && !trigger));
    if (!touching) {
      if (old) {
        ended(*old);
        RemovePair(at);
      }
      continue;
    }
    if (old) {
      old->seen = steps;
      old->manifold = t.manifold;
      continue;
    }
    TrackedPair pair;
    pair.keyA = t.keyA;
    pair.keyB = t.keyB;
    pair.a = t.a;
    pair.b = t.b;
    pair.trigger = trigger;
    pair.seen = steps;
    pair.manifold = t.manifold;
    AddPair(pair);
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
  // Pairs that had no touch at all this step, but for those whose manifold rests.
  for (std::size_t i = 0; i < pairs.size();) {
    const TrackedPair& p = pairs[i];
    if (p.seen == steps || (p.manifold && Resting(*p.manifold))) {
      ++i;
      continue;
    }
    ended(pairs[i]);
    RemovePair(i);  // the last pair moves here: look at this place again
  }
  // Only the calls are put in order: exits, enters, then collisions, each by keys, so that the
  // game hears of contacts in the same order on every run.
  for (auto* list : {&exits, &enters, &collisions}) {
    SortByKeys(*list);
    for (PendingEvent& e : *list) pending.push_back(std::move(e));
  }
  dispatcher.ForgetRenewed();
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

TrackedPair* PhysicsWorldImpl::FindPair(uint64_t keyA, uint64_t keyB) {
  const uint32_t at = pairIndex.Find(keyA, keyB);
  return at != PairIndex::kNone ? &pairs[at] : nullptr;
}

void PhysicsWorldImpl::AddPair(const TrackedPair& pair) {
  pairIndex.Insert(pair.keyA, pair.keyB, static_cast<uint32_t>(pairs.size()));
  pairs.push_back(pair);
}

void PhysicsWorldImpl::RemovePair(std::size_t index) {
  pairIndex.Erase(pairs[index].keyA, pairs[index].keyB);
  if (index + 1 != pairs.size()) {
    pairs[index] = pairs.back();
    pairIndex.Set(pairs[index].keyA, pairs[index].keyB, static_cast<uint32_t>(index));
  }
  pairs.pop_back();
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
    e.bodyA = p.a == &c ? body : p.a->binding_->body;
    e.bodyB = p.b == &c ? body : p.b->binding_->body;
    // Its own side hears of it only when the collider alone was switched off: an object that is
    // deactivated or destroyed gets no more calls.
    e.toA = p.enteredA && (p.a != &c || !c.enabled());
    e.toB = p.enteredB && (p.b != &c || !c.enabled());
    now.push_back(e);
  }
  for (std::size_t i = 0; i < pairs.size();) {
    if (pairs[i].keyA == key || pairs[i].keyB == key)
      RemovePair(i);
    else
      ++i;
  }
  SortByKeys(now);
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

namespace sb {

std::size_t PairIndex::Home(uint64_t a, uint64_t b) const {
  uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
  h ^= h >> 31;
  return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

std::size_t PairIndex::SlotOf(uint64_t a, uint64_t b) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Home(a, b);
  while (slots_[i].value != kNone && (slots_[i].a != a || slots_[i].b != b)) i = (i + 1) & mask;
  return i;
}

uint32_t PairIndex::Find(uint64_t a, uint64_t b) const {
  return slots_.empty() ? kNone : slots_[SlotOf(a, b)].value;
}

void PairIndex::Insert(uint64_t a, uint64_t b, uint32_t value) {
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  slots_[SlotOf(a, b)] = {a, b, value};
  ++size_;
}

void PairIndex::Set(uint64_t a, uint64_t b, uint32_t value) {
  slots_[SlotOf(a, b)].value = value;
}

void PairIndex::Erase(uint64_t a, uint64_t b) {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = SlotOf(a, b);
  if (slots_[hole].value == kNone) return;
  slots_[hole].value = kNone;
  --size_;
  // Close the gap: move back each later entry of the run that may not stay past the hole.
  for (std::size_t j = (hole + 1) & mask; slots_[j].value != kNone; j = (j + 1) & mask) {
    const std::size_t home = Home(slots_[j].a, slots_[j].b);
    const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    slots_[j].value = kNone;
    hole = j;
  }
}

void PairIndex::Clear() {
  if (size_ == 0) return;
  for (Slot& s : slots_) s.value = kNone;
  size_ = 0;
}

void PairIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
  size_ = 0;
  for (const Slot& s : old)
    if (s.value != kNone) Insert(s.a, s.b, s.value);
}

}  // namespace sb

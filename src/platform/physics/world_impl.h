#pragma once
// Internal: the Bullet side of the physics world, shared by the module's sources.
// Nothing outside src/platform/physics includes this.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace sb {

struct BodyBinding;

// Marks Bullet objects that stand for our colliders and bodies (user index).
inline constexpr int kOurObject = 0x5b0b;

// What a Bullet collision object stands for; its user pointer points here.
struct ObjectInfo {
  Collider* collider = nullptr;        // a collider that has an object of its own
  BodyBinding* body = nullptr;         // a rigid body's compound
  Rigidbody* owner = nullptr;          // the rigid body it belongs to, if any
  const GameObject* object = nullptr;  // the collider's object, or the body's
  bool trigger = false;
  bool dynamic = false;  // the compound of a dynamic body
  // A collider on its own that hasn't moved since it was placed: static and asleep, so Bullet
  // leaves its pairs with others like it as they were, and so does the contact pass.
  bool still = false;
};

inline const ObjectInfo* InfoOf(const btCollisionObject* object) {
  return object && object->getUserIndex() == kOurObject
             ? static_cast<const ObjectInfo*>(object->getUserPointer())
             : nullptr;
}

// A collider's shape in its own frame, which sits at the collider's centre: world-scaled sizes.
struct ShapeGeometry {
  ShapeType type = ShapeType::Box;
  btVector3 halfExtents{0, 0, 0};  // box
  btScalar radius = 0;             // sphere, capsule
  btScalar halfHeight = 0;         // capsule: centre to the centre of a cap
  int axis = 1;                    // capsule
  btVector3 offset{0, 0, 0};       // the frame's origin in the object's unscaled frame
  btScalar volume = 0;
  // mesh: triangles in the object's unscaled frame
  std::vector<btScalar> vertices;  // x, y, z per vertex
  std::vector<int> indices;        // three per triangle
};

// It watches the collider's transform while registered, to put the collider on the world's
// list of those to look at in the next step.
struct ColliderBinding final : TransformWatcher {
  void WorldPoseChanged() override;

  PhysicsWorldImpl* world = nullptr;  // set while registered
  Collider* owner = nullptr;
  std::size_t listIndex = 0;
  // On the world's `due` list, at this place: it is looked at in the next step.
  bool due = false;
  std::size_t dueAt = 0;
  uint64_t firstStep = 0;  // the first step it took part in

  // The shape and what it was built from
  ShapeDesc desc;
  Vec3 scale{1.0f};
  uint32_t scaleVersion = 0;  // the transform's world version when the scale last matched
  bool shapeValid = false;
  std::string error;  // reported at the next step, unless a rebuild fixes it first
  ShapeGeometry geometry;
  std::vector<Vec3> sourceVertices;  // a custom mesh's data as built, to notice edits
  std::vector<int> sourceTriangles;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::unique_ptr<btCollisionShape> shape;

  // Placement, and the inputs it was decided from
  bool placed = false;
  bool trigger = false;
  int layer = 0;
  GameObject* parent = nullptr;
  Rigidbody* body = nullptr;  // the body it belongs to
  bool child = false;         // a child of the body's compound
  int childIndex = -1;
  btTransform childLocal = btTransform::getIdentity();  // in the body object's unscaled frame
  std::unique_ptr<btCollisionObject> object;            // when not a child
  ObjectInfo info;
  bool moving = false;  // has moved since placed: flagged kinematic so it wakes what it touches
  Vec3 syncedPosition{0.0f};
  Quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Its transform's world version when the synced pose was last confirmed; while it holds, the
  // world pose is the same and needn't be compared again.
  uint32_t syncedVersion = 0;
};

struct BodyBinding {
  PhysicsWorldImpl* world = nullptr;
  std::size_t listIndex = 0;
  Rigidbody* owner = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  ObjectInfo info;
  std::vector<Collider*> children;  // compound child i is children[i]
  btVector3 centerOfMass{0, 0, 0};  // in the object's unscaled frame
  bool dirty = false;               // the compound needs rebuilding

  // Settings as last applied
  float mass = 0.0f;
  bool kinematic = false;
  bool useGravity = true;
  int constraints = 0;
  bool freezeRotation = false;

  // The pose last written to the transform (a different one there is a teleport)
  Vec3 writtenPosition{0.0f};
  Quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<Vec3> movePosition;
  std::optional<Quat> moveRotation;

  // Its pose after each of the last two steps, for drawing between them; the earlier one holds
  // only when the body took part in both (drawnStep: the later one's step).
  Vec3 drawnPosition[2] = {Vec3(0.0f), Vec3(0.0f)};
  Quat drawnRotation[2] = {Quat(1.0f, 0.0f, 0.0f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f)};
  uint64_t drawnStep = 0;
  bool drawnPair = false;

  // Velocities before the step, for collision reports
  btVector3 preLinear{0, 0, 0};
  btVector3 preAngular{0, 0, 0};
  btVector3 preCenter{0, 0, 0};
};

// Lets through the pairs the world wants: layers that collide, and pairs where a trigger or a
// dynamic body is involved (static and kinematic objects never push each other).
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  btPersistentManifold* getNewManifold(const btCollisionObject* a,
                                       const btCollisionObject* b) override;
  void releaseManifold(btPersistentManifold* manifold) override;

  // Manifolds made or freed since the contact pass last looked (an address may be reused);
  // past a short list, every one counts as renewed until the pass has looked.
  bool Renewed(const btPersistentManifold* manifold) const {
    return allRenewed_ || (!renewed_.empty() && Listed(manifold));
  }
  void ForgetRenewed();

 private:
  bool Listed(const btPersistentManifold* manifold) const;
  void NoteRenewed(const btPersistentManifold* manifold);
  std::vector<const btPersistentManifold*> renewed_;
  bool allRenewed_ = false;
};

bool PairWanted(const ObjectInfo& a, const ObjectInfo& b);

// Bullet's step makes passes over every object in the world: their boxes, kinematic state and
// islands. Static colliders that have never moved need none of them, and a level is mostly
// those. This world keeps the objects that may (bodies, and colliders once they move) and runs
// those passes over them alone, in the order of the world's array as Bullet does, so that the
// results are the same.
class SteppingWorld final : public btDiscreteDynamicsWorld {
 public:
  SteppingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* config);
  // From now until it leaves the world, the object takes part in the passes.
  void Stir(btCollisionObject& object);
  // The objects that take part, in the order of the world's array.
  const std::vector<btCollisionObject*>& Stirring();

  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void updateAabbs() override;

 protected:
  void saveKinematicState(btScalar timeStep) override;

 private:
  void Settle(btCollisionObject* object);
  std::vector<btCollisionObject*> stirring_;
};

// A pair of colliders in contact, keyed by creation order (keyA < keyB).
struct TrackedPair {
  uint64_t keyA = 0;
  uint64_t keyB = 0;
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool trigger = false;
  bool enteredA = false;  // OnTriggerEnter went to A's side (so the exit will)
  bool enteredB = false;
  uint64_t seen = 0;  // the last step that found it in contact
  // The manifold its touch was last read from: while that rests, the touch is the same.
  const btPersistentManifold* manifold = nullptr;
};

// Slots of collider pairs by their keys, by open addressing: every contact is looked up each
// step, and nothing here allocates once the table has grown to the scene's contacts.
class PairIndex {
 public:
  static constexpr uint32_t kNone = ~uint32_t{0};
  uint32_t Find(uint64_t a, uint64_t b) const;
  void Insert(uint64_t a, uint64_t b, uint32_t value);  // a key not yet in
  void Set(uint64_t a, uint64_t b, uint32_t value);     // a key already in
  void Erase(uint64_t a, uint64_t b);
  void Clear();

 private:
  struct Slot {
    uint64_t a = 0;
    uint64_t b = 0;
    uint32_t value = kNone;  // kNone: empty
  };
  std::size_t Home(uint64_t a, uint64_t b) const;
  std::size_t SlotOf(uint64_t a, uint64_t b) const;  // its slot, or an empty one
  void Grow();

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t size_ = 0;
};

// A contact point between two colliders, as read from Bullet's manifolds after a step.
struct Touch {
  uint64_t keyA = 0;
  uint64_t keyB = 0;
  Collider* a = nullptr;
  Collider* b = nullptr;
  btScalar distance = 0;
  btVector3 point;
  btVector3 normalA;  // from B towards A
  const btPersistentManifold* manifold = nullptr;
};

struct PendingEvent {
  enum class Kind { TriggerEnter, TriggerExit, CollisionEnter } kind = Kind::TriggerEnter;
  uint64_t keyA = 0;
  uint64_t keyB = 0;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  bool toA = true;  // exits: the sides that had their enter
  bool toB = true;
  Vec3 point{0.0f};
  Vec3 normalA{0.0f};  // from B towards A
  Vec3 velocityA{0.0f};
  Vec3 velocityB{0.0f};
};

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, 4.4 MB written
// up front, far more than a level has touching at once. Past its pool Bullet takes more from
// the heap, so smaller pools cost at most an allocation now and then in a crowded scene.
inline btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct PhysicsWorldImpl {
  PhysicsWorldImpl();
  ~PhysicsWorldImpl();

  // Registration and placement (placement.cpp)
  void Register(Collider& c);
  void Unregister(Collider& c, bool notify);
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void BuildShape(Collider& c);
  static bool SameShape(const Collider& c, ColliderBinding& b);
  void Place(Collider& c);
  void Unplace(Collider& c);
  void AddStandalone(Collider& c);
  Rigidbody* FindBody(const Collider& c) const;
  void RebuildBody(BodyBinding& bb);
  void FlushBodies();
  void ApplySettings(BodyBinding& bb);
  void Refilter();
  int GroupOf(const BodyBinding& bb) const;
  int MaskOf(const BodyBinding& bb) const;

  // Stepping (sync.cpp)
  void Step(float dt);
  void SyncColliders();
  void SyncBodies();
  void SyncPose(Collider& c);
  void PrepareBodies(float dt);
  void WriteBack();
  void RecordDrawnPoses();

  // Contacts and calls (contacts.cpp)
  void GatherContacts();
  bool Resting(const btPersistentManifold& m) const;
  void DispatchPending();
  void Deliver(const PendingEvent& e);
  void ForgetPairs(const Collider& c, Rigidbody* body, bool notify);
  TrackedPair* FindPair(uint64_t keyA, uint64_t keyB);
  void AddPair(const TrackedPair& pair);
  void RemovePair(std::size_t index);
  void CallSide(const Ref<Collider>& self, const Ref<Rigidbody>& body,
                const std::function<void(Component&)>& call);
  void CallObject(GameObject& object, const std::function<void(Component&)>& call);
  Vec3 VelocityAt(const Collider& c, const btVector3& point) const;

  // Geometry of a placed collider
  btTransform WorldTransformOf(const Collider& c) const;

  btDefaultCollisionConfiguration config{PoolSizes()};
  FilteringDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SteppingWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  btVector3 gravity{0, btScalar(-9.81), 0};
  uint32_t rows[32];  // rows[a] bit b: layers a and b collide
  std::vector<Collider*> colliders;
  // What a step reads first of a collider, in the order of `colliders`.
  struct Watch {
    const Transform* transform = nullptr;
    uint32_t version = 0;      // its world version when last looked at; 0: look at the next step
    bool mesh = false;         // its arrays are compared every step: their edits aren't counted
    bool followsBody = false;  // placed on its own but on a body: it follows after the step
  };
  std::vector<Watch> watches;
  // A step looks only at the colliders due: those whose transforms changed, new ones, and those
  // that moved in the last step (to rest once they stop); mesh colliders every step. After any
  // edit of a collider's fields or an object's layer, it looks at them all.
  std::vector<Collider*> due;      // null where one left the world
  std::vector<Collider*> looking;  // scratch: the step's list, in the order of `colliders`
  std::vector<Collider*> meshes;
  std::vector<Collider*> bodyFollowers;  // those with followsBody
  uint64_t checkedEdits = ~uint64_t{0};  // field and layer edits counted at the last pass
  bool editedStep = true;                // this step's pass followed edits: read every contact
  void MarkDue(Collider& c);
  void Unmark(Collider& c);
  void SetFollowsBody(Collider& c, bool follows);
  void LookAt(Collider& c, bool edited);
  std::vector<Rigidbody*> bodies;
  // Pairs in contact, in no order: their calls are put in key order when they happen.
  std::vector<TrackedPair> pairs;
  PairIndex pairIndex;  // keys to places in `pairs`
  // Scratch of a step, kept to reuse its memory: the deepest touch of each pair, by keys.
  std::vector<Touch> touches;
  PairIndex touchIndex;
  std::vector<PendingEvent> exits, enters, collisions;
  std::deque<PendingEvent> pending;
  struct Retired {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    ShapeGeometry geometry;
  };
  std::vector<Retired> retired;  // shapes kept until the bodies that used them are rebuilt
  uint64_t steps = 0;
  Scene* unloading = nullptr;
  // Cameras and rigs drawn with the body they follow (DrawFollowing).
  std::vector<std::pair<Ref<Transform>, Ref<Transform>>> followers;
};

// Conversions
inline btVector3 ToBt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToVec(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat ToQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}
bool SamePose(const Vec3& p0, const Quat& q0, const Vec3& p1, const Quat& q1);

}  // namespace sb

#pragma once
// The physics world (Bullet), installed with engine.AddSystem<PhysicsWorld>(). The frame loop
// steps it once per fixed step by Time::fixedDeltaTime(), after FixedUpdate; then it calls
// OnTriggerEnter/OnTriggerExit and OnCollisionEnter on the components of the objects involved
// (and of their rigid body's object, when that is another one). Disabled components are not
// called.
//
// Triggers: a trigger reports every collider that starts touching it (contact at zero distance
// or deeper, not bounding boxes), whether or not either side has a rigid body, so trigger zones
// work for static, transform-moved and kinematic objects alike. Two exceptions keep level
// geometry quiet: colliders of one object, or of one rigid body, never touch each other; and two
// colliders without rigid bodies that already touch when the later of them is enabled (a zone
// placed on the ground) don't enter each other until they part and touch again. When a collider
// that touches a trigger is disabled, deactivated or destroyed, the exit calls go out right
// then: to the other side, and to its own object when only the collider was switched off.
//
// Collisions: OnCollisionEnter fires when two solid colliders start touching and at least one
// belongs to a dynamic (non-kinematic) rigid body.
//
// Layers: each collider uses its object's layer. Two colliders interact when the collision
// matrix lets their layers collide (all pairs by default). Queries take a layer mask.
//
// Queries see the world as of the last fixed step, plus colliders enabled or disabled since;
// SyncTransforms() pushes transforms moved since then. Results stay valid until an object is
// destroyed; keep a Ref<Collider> to hold on to one.

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics_types.h"

class btDiscreteDynamicsWorld;

namespace sb {

struct PhysicsWorldImpl;

class PhysicsWorld final : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* Find();  // the current engine's world, or null

  // Stepping
  void FixedStep(Engine& engine) override;
  void Step(float seconds);  // one step: sync, simulate, write back, calls
  void SyncTransforms();     // push moved transforms to the world now
  int stepCount() const;

  // Settings
  Vec3 gravity() const;
  void SetGravity(const Vec3& gravity);
  bool LayersCollide(int a, int b) const;
  void SetLayersCollide(int a, int b, bool collide);
  LayerMask CollisionMask(int layer) const;  // the layers that layer collides with

  // Queries. Overlaps come in creation order of the colliders; casts report the nearest hit
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                       LayerMask mask = kAllLayers, bool includeTriggers = true);
  int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                    LayerMask mask = kAllLayers, bool includeTriggers = true);
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kMaxQueryDistance,
                                    LayerMask mask = kAllLayers, bool includeTriggers = true);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = kMaxQueryDistance,
                                     LayerMask mask = kAllLayers,
                                     bool includeTriggers = true);  // nearest first
  std::optional<RaycastHit> Linecast(const Vec3& from, const Vec3& to, LayerMask mask = kAllLayers,
                                     bool includeTriggers = true);
  // A sphere swept along a ray or a segment; colliders it already touches at the start are
  // not reported (as with rays that start inside a collider)
  std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance = kMaxQueryDistance,
                                       LayerMask mask = kAllLayers, bool includeTriggers = true);
  std::optional<RaycastHit> SweepSphere(const Vec3& from, const Vec3& to, float radius,
                                        LayerMask mask = kAllLayers, bool includeTriggers = true);

  // Drawing between fixed steps, for the renderer: each body that the last two steps moved and
  // that hasn't been moved since, with what takes it from its pose now to the pose `fraction`
  // (0..1) of the way from the earlier step's to the later's; a jump too long for one step (a
  // teleport) is drawn as it is. A follower registered with DrawFollowing (a camera, a rig)
  // gets its leader's (or the leader's nearest body's), so what it frames stays put in view.
  // Nothing here changes the simulation.
  struct DrawnMotion {
    const Transform* transform = nullptr;
    Mat4 correction{1.0f};  // world space
  };
  void DrawnMotions(float fraction, std::vector<DrawnMotion>& out) const;
  void DrawFollowing(const Transform& follower, const Transform* leader);  // null: no longer

  // Bullet itself, for controllers that drive it directly (vehicle, character). Objects added
  // there collide (their filter group and mask are layer bits) but get no calls and are not
  // found by the queries above.
  btDiscreteDynamicsWorld& bulletWorld();

  static constexpr float kMaxQueryDistance = 100000.0f;

  void SceneLoaded(Engine& engine, Scene& scene) override;
  void SceneUnloading(Engine& engine, Scene& scene) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

// The same queries on the current engine's world; empty results when none is installed.
struct Physics {
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                              LayerMask mask = kAllLayers,
                                              bool includeTriggers = true);
  static std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                           float maxDistance = PhysicsWorld::kMaxQueryDistance,
                                           LayerMask mask = kAllLayers,
                                           bool includeTriggers = true);
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance = PhysicsWorld::kMaxQueryDistance,
                                            LayerMask mask = kAllLayers,
                                            bool includeTriggers = true);
  static std::optional<RaycastHit> Linecast(const Vec3& from, const Vec3& to,
                                            LayerMask mask = kAllLayers,
                                            bool includeTriggers = true);
  static std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius,
                                              const Vec3& direction,
                                              float maxDistance = PhysicsWorld::kMaxQueryDistance,
                                              LayerMask mask = kAllLayers,
                                              bool includeTriggers = true);
  static std::optional<RaycastHit> SweepSphere(const Vec3& from, const Vec3& to, float radius,
                                               LayerMask mask = kAllLayers,
                                               bool includeTriggers = true);
};

}  // namespace sb

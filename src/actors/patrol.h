#pragma once
// A ground enemy's brain. It patrols its waypoints on the navigation mesh, chases the current
// player form once it comes within StartChaseDistance, stops at AttackRange and, when ranged,
// turns to the player and fires its GunScript. Each hit from the player's weapons takes 100 of
// its health; when health runs out it reports its death to the gameplay controller, plays its
// death and is gone 5 game seconds later.
//
//   AIState                            Idle -> Run (patrol) -> Chase -> Attack, see FixedUpdate
//   OnHit(hitPosition)                 one hit; a Damageable, so the kits' weapons find it
//   Death()                            the death effects; the final bullet calls it for the last
//                                      enemy of a level
//   GotoNextPoint()                    heads for points[destPoint] and moves destPoint on

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/weapons/damage.h"

namespace sb {

class Animator;
class NavMeshAgent;

enum class State : int32_t {
  Idle = 0,
  walk = 1,
  Run = 2,
  Attack = 3,
  Die = 4,
  Chase = 5,
  Retrieve = 6
};
enum class EnemyType : int32_t { Melee = 0, Range = 1 };

template <>
struct EnumNames<State> {
  static const std::vector<std::pair<std::string_view, State>>& Values();
};
template <>
struct EnumNames<EnemyType> {
  static const std::vector<std::pair<std::string_view, EnemyType>>& Values();
};

class Patrol final : public ComponentOf<Patrol>, public Damageable {
 public:
  Ref<GameObject> DeathAnimation;
  std::vector<Ref<Transform>> points;
  int destPoint = 0;
  Ref<NavMeshAgent> agent;
  float StartChaseDistance = 10.0f;
  float LoseDistance = 30.0f;
  float AttackRange = 4.0f;
  int health = 100;
  float ChaseSpeed = 5.0f;
  Vec4 RayColor{1.0f, 1.0f, 1.0f, 1.0f};
  Ref<Animator> Anim;
  EnemyType enemytype = EnemyType::Melee;
  State AIState = State::Idle;
  std::vector<Ref<GameObject>> BoomEffects;
  Ref<GameObject> EnemyMesh;
  int boomnum = 0;
  bool isDead = false;

  void OnEnable() override;
  void Start() override;
  void FixedUpdate() override;

  void OnHit(const Vec3& hitPosition);
  void Death();
  void Retrieve();
  void GotoNextPoint();
  void FindState();
  void Chase();
  void KeepClearOf(const GameObject& form);  // steps back out of the player form's way
  void RangeAttacks();
  void MeleeAttacks();

  // Damageable: the kits' projectiles and missiles.
  void OnHit(const HitInfo& hit) override { OnHit(hit.position); }
  bool WantsImmediateStrike() const override;
};

}  // namespace sb

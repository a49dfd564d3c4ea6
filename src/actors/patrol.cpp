/*
 * Runs an enemy as a state machine stepped in FixedUpdate: the distance to the player's current
 * form decides at most one state change, FindState then gives the movement orders of the resulting
 * state, and KeepClearOf moves the body out of the form. Hits arrive separately through OnHit,
 * which sets isDead to stop the machine and either calls Death or, for the level's last enemy,
 * leaves that call to others. The player form and the kill counts are asked of LevelLink whenever
 * needed rather than stored. An asset check, added during static initialization, reports enemies
 * that lack the parts this code uses.
 */
#include "actors/patrol.h"

#include <algorithm>
#include <string>

#include "actors/gun_script.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/data/check_assets.h"
#include "platform/data/registry.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/colliders.h"
#include "vocabulary/level_link.h"

namespace sb {
namespace {

constexpr float kPatrolSpeed = 2.5f;
constexpr float kArrivedDistance = 0.5f;
constexpr int kDamagePerHit = 100;
constexpr int kBoomChoices = 4;  // boomnum is drawn from 0 to 3
constexpr float kDeathEffectSeconds = 4.9f;
constexpr float kRemoveSeconds = 5.0f;
constexpr float kAttackHysteresis = 1.0f;
constexpr float kPlayerClearance = 0.4f;  // free ground between an enemy's body and the player's

// How far the enemy at `at`, `radius` wide, must move away on the ground to keep clear of the
// form's solid colliders; 0 when it is clear, and the direction to move in.
float Intrusion(const GameObject& form, const Vec3& at, float radius, Vec3& away) {
  float worst = 0.0f;
  for (const Collider* c : form.GetComponentsInChildren<Collider>()) {
    // Triggers and disabled colliders are not solid, so an enemy may stand inside them.
    if (c->isTrigger || !c->enabled()) continue;
    const Vec3 p = c->ClosestPoint(at);
    // Height is dropped so that the push runs along the ground.
    Vec3 out(at.x - p.x, 0.0f, at.z - p.z);
    float gap = glm::length(out);
    if (gap < 1e-3f) {  // inside: straight out from the form's centre
      out = Vec3(at.x - form.transform().position().x, 0.0f, at.z - form.transform().position().z);
      gap = 0.0f;
    }
    // With a radius of 0.5 and a gap of 0.6 the lack is 0.5 + 0.4 - 0.6 = 0.3. The largest lack
    // over all colliders wins, and away is written only for a positive one, so a caller must test
    // the result before using the direction.
    const float lack = radius + kPlayerClearance - gap;
    // An enemy exactly on the form's centre has no outward direction; the length test keeps a zero
    // vector out of normalize.
    if (lack > worst && glm::length(out) > 1e-3f) {
      worst = lack;
      away = glm::normalize(out);
    }
  }
  return worst;
}

// What an enemy needs to patrol, fight and die; --check names what a template lacks.
void CheckEnemies(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const Patrol* patrol : ComponentsIn<Patrol>(file)) {
    const GameObject& object = patrol->gameObject();
    const std::string where = Where(file, *patrol);
    auto lacks = [&](bool missing, const char* what) {
      if (missing) problems.push_back(where + ": no " + std::string(what) + " on the enemy");
    };
    lacks(!object.GetComponent<NavMeshAgent>(), "NavMeshAgent");
    // Either source will do, as in Start: the object's own Animator, or the one assigned to Anim.
    lacks(!object.GetComponent<Animator>() && !patrol->Anim.Get(), "Animator");
    lacks(!object.GetComponent<AudioSource>(), "AudioSource (death sound)");
    lacks(!object.GetComponent<BoxCollider>(), "BoxCollider");
    lacks(!object.GetComponent<MinimapMarker>(), "MinimapMarker");
    if (patrol->enemytype == EnemyType::Range && !object.GetComponent<GunScript>())
      problems.push_back(where + ": no GunScript on the enemy; a Range enemy fires one");
    // Counts the live references, not the length of the list, so four entries with one left empty
    // count as 3 and are reported.
    const auto set = std::count_if(patrol->BoomEffects.begin(), patrol->BoomEffects.end(),
                                   [](const Ref<GameObject>& b) { return b.Alive(); });
    if (set < kBoomChoices)
      problems.push_back(where + ".BoomEffects: " + std::to_string(set) +
                         " set; the explosion is drawn from four");
    if (!patrol->EnemyMesh.Get())
      problems.push_back(where + ".EnemyMesh: not set; the model could not be hidden");
  }
}

// The comma expression exists for its side effect: it registers the check and yields true merely
// to initialize a constant that nothing reads.
[[maybe_unused]] const bool kEnemiesCheckAdded = (AddAssetCheck(&CheckEnemies), true);

}  // namespace

const std::vector<std::pair<std::string_view, State>>& EnumNames<State>::Values() {
  static const std::vector<std::pair<std::string_view, State>> values = {
      {"Idle", State::Idle},        {"walk", State::walk}, {"Run", State::Run},
      {"Attack", State::Attack},    {"Die", State::Die},   {"Chase", State::Chase},
      {"Retrieve", State::Retrieve}};
  return values;
}

const std::vector<std::pair<std::string_view, EnemyType>>& EnumNames<EnemyType>::Values() {
  static const std::vector<std::pair<std::string_view, EnemyType>> values = {
      {"Melee", EnemyType::Melee}, {"Range", EnemyType::Range}};
  return values;
}

void Patrol::OnEnable() {
  // Drawn anew on each enable, well before it is needed; Death only reads the result.
  boomnum = Random::Global().Range(0, kBoomChoices);
}

void Patrol::Start() {
  // A component on the enemy's own object replaces the assigned reference; without one, the
  // assigned reference stays.
  if (NavMeshAgent* own = gameObject().GetComponent<NavMeshAgent>()) agent = own;
  if (Animator* own = gameObject().GetComponent<Animator>()) Anim = own;
  if (NavMeshAgent* a = agent.Get()) {
    a->autoBraking = false;
    a->speed = kPatrolSpeed;
  }
}

void Patrol::FixedUpdate() {
  if (isDead) return;
  const LevelLink* game = LevelLink::Current();
  // Without a level or a current form the whole step is skipped, so the state does not change and
  // the agent gets no new orders.
  const Component* form = game ? game->CurrentForm() : nullptr;
  if (!form) return;
  const Vec3 player = form->transform().position();
  const float d = glm::distance(transform().position(), player);
  NavMeshAgent* a = agent.Get();
  Animator* anim = Anim.Get();

  switch (AIState) {
    case State::Idle:
      AIState = State::Run;
      break;
    case State::Run:
      // Starting and losing the chase use different distances to prevent flicker between the two
      // states. With the defaults of 10 and 30, an enemy 20 metres away goes on chasing if it
      // already was, but does not begin to.
      if (d < StartChaseDistance) {
        if (a) {
          a->stoppingDistance = AttackRange;
          a->speed = ChaseSpeed;
          a->SetDestination(player);
        }
        AIState = State::Chase;
      }
      break;
    case State::Chase:
      if (d > LoseDistance) {
        // Entering the chase set this to AttackRange. Left at 4, it would halt the agent short of
        // each waypoint, outside the 0.5 that FindState counts as arrived. The chase speed is kept
        // until that next arrival.
        if (a) a->stoppingDistance = 0.0f;
        GotoNextPoint();
        AIState = State::Run;
      } else if (d < (a ? a->stoppingDistance : AttackRange)) {
        if (anim) {
          anim->SetBool("Shoot", true);
          anim->SetBool("Run", false);
        }
        AIState = State::Attack;
      }
      break;
    case State::Attack:
      // With an AttackRange of 4, the enemy attacks below 4 and returns to the chase above 5. In
      // between it does neither and stays in Attack, so small movements of the player do not
      // toggle the state.
      if (d < AttackRange) {
        if (enemytype == EnemyType::Range)
          RangeAttacks();
        else
          MeleeAttacks();
      } else if (d > AttackRange + kAttackHysteresis) {
        if (anim) {
          anim->SetBool("Shoot", false);
          anim->SetBool("Run", true);
        }
        Chase();
        AIState = State::Chase;
      }
      break;
    default:
      break;
  }
  // Runs after the switch, so it acts on the state just entered: an enemy that begins a chase also
  // gets its chase animation in this same step.
  FindState();
  KeepClearOf(form->gameObject());
}

// The agent steers round other agents only, and a chase brakes by acceleration: an enemy that
// would end up in or against the player's form steps back to stand clear of it.
void Patrol::KeepClearOf(const GameObject& form) {
  NavMeshAgent* a = agent.Get();
  // Off the navigation mesh no correction is made.
  if (!a || !a->isOnNavMesh()) return;
  Vec3 away(0.0f);
  const float lack = Intrusion(form, transform().position(), a->radius, away);
  // A lack of 0.3 moves the enemy 0.3 units in one jump, which restores the full clearance to the
  // collider that was most intruded upon.
  if (lack > 0.0f) a->Warp(transform().position() + away * lack);
}

void Patrol::FindState() {
  switch (AIState) {
    case State::Chase:
      Chase();
      break;
    case State::Run: {
      NavMeshAgent* a = agent.Get();
      // While a path is pending the remaining distance is not consulted, so a destination set a
      // moment ago is not mistaken for one already reached.
      if (!a || a->pathPending() || a->remainingDistance() >= kArrivedDistance) break;
      a->speed = kPatrolSpeed;
      if (Animator* anim = Anim.Get()) {
        anim->SetBool("Walk", true);
        anim->SetBool("Run", false);
      }
      GotoNextPoint();
      break;
    }
    case State::Retrieve:
      GotoNextPoint();
      break;
    default:
      break;
  }
}

void Patrol::Chase() {
  const LevelLink* game = LevelLink::Current();
  const Component* form = game ? game->CurrentForm() : nullptr;
  // FindState calls this on every step of a chase, because the destination is a fixed position and
  // the player moves on.
  if (NavMeshAgent* a = agent.Get(); a && form) a->SetDestination(form->transform().position());
  if (Animator* anim = Anim.Get()) {
    anim->SetBool("Walk", false);
    anim->SetBool("Run", true);
  }
}

void Patrol::GotoNextPoint() {
  // Also protects the modulo at the end from dividing by zero.
  if (points.empty()) return;
  // The index is an editable field, so a value outside the list restarts the round at the first
  // waypoint.
  if (destPoint < 0 || destPoint >= static_cast<int>(points.size())) destPoint = 0;
  NavMeshAgent* a = agent.Get();
  if (const Transform* point = points[static_cast<std::size_t>(destPoint)].Get(); a && point)
    a->SetDestination(point->position());
  // Advances even when the waypoint was empty, so a missing one is passed over on the next call.
  // With three points the index runs 0, 1, 2, 0.
  destPoint = (destPoint + 1) % static_cast<int>(points.size());
}

void Patrol::Retrieve() {
  GotoNextPoint();
}

void Patrol::RangeAttacks() {
  const LevelLink* game = LevelLink::Current();
  const Component* form = game ? game->CurrentForm() : nullptr;
  if (!form) return;
  // Turning comes before the shot, so the gun is fired with the enemy already facing the form.
  transform().LookAt(form->transform().position());
  if (GunScript* gun = gameObject().GetComponent<GunScript>()) gun->Shoot();
}

// A melee enemy's blow is its animation ("Shoot" is set on entering the attack); it deals no
// damage of its own.
void Patrol::MeleeAttacks() {}

void Patrol::OnHit(const Vec3& hitPosition) {
  // Health may end below zero: 250 goes to 150, 50 and then -50, so the third hit kills.
  health -= kDamagePerHit;
  if (health > 0) return;
  if (MinimapMarker* marker = gameObject().GetComponent<MinimapMarker>()) marker->RemoveMarker();
  isDead = true;
  // With the box disabled, the body no longer blocks or takes hits through this collider during
  // the seconds before it is removed.
  if (BoxCollider* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
  LevelLink* game = LevelLink::Current();
  // For the last enemy the death effects are held back here, and the level is still told of the
  // kill below. Death adds one to the kill count for this enemy itself, so it has to run before
  // that report.
  if (!game || !game->LastEnemyLeft()) Death();
  if (game) game->OnEnemyDeath(&gameObject(), hitPosition);
}

void Patrol::Death() {
  Engine& engine = Engine::Current();
  GameObject* spawned = nullptr;
  // The effect stands in for the model, so the model is hidden at once; the "Death" animation
  // plays only when no effect is assigned.
  if (const GameObject* effect = DeathAnimation.Get()) {
    SetActive(EnemyMesh, false);
    spawned = &engine.Instantiate(*effect, transform().position(), transform().rotation());
  } else if (Animator* anim = Anim.Get()) {
    anim->Play("Death");
  }
  if (AudioSource* sound = gameObject().GetComponent<AudioSource>()) sound->Play();

  const LevelLink* game = LevelLink::Current();
  const int killed = game ? game->EnemiesKilled() : 0;
  const int total = game ? game->EnemiesInLevel() : 0;
  // With 5 enemies and 4 killed, 4 + 1 == 5 marks this as the final one: it gets no explosion, and
  // this branch leaves its model showing unless it was the only enemy. Without a level both counts
  // are 0, so 1 == 0 fails and the ordinary branch runs.
  if (killed + 1 == total) {
    if (total == 1) SetActive(EnemyMesh, false);
  } else {
    SetActive(EnemyMesh, false);
    const bool last = game && game->LastEnemyLeft();
    if (!last && boomnum >= 0 && boomnum < static_cast<int>(BoomEffects.size()))
      SetActive(BoomEffects[static_cast<std::size_t>(boomnum)], true);
  }

  // Slightly shorter than the body's own delay, so the effect is gone just before the enemy
  // object.
  if (spawned) engine.Destroy(*spawned, kDeathEffectSeconds);
  engine.Destroy(gameObject(), kRemoveSeconds);
  // The component goes without a delay while its object stays for 5 seconds, which leaves time for
  // the sound and the explosion.
  engine.Destroy(*this);
}

bool Patrol::WantsImmediateStrike() const {
  const LevelLink* game = LevelLink::Current();
  return game && game->LastEnemyLeft();
}

SB_REGISTER(Patrol) {
  t.Field("DeathAnimation", &Patrol::DeathAnimation, "shown when it dies, in place of its model")
      .Field("points", &Patrol::points, "its waypoints, walked in turn")
      .Field("destPoint", &Patrol::destPoint, "the waypoint it heads for first, from 0")
      .Field("agent", &Patrol::agent,
             "moves it on the navigation mesh; its own object's agent when it has one")
      .Field("StartChaseDistance", &Patrol::StartChaseDistance,
             "metres at which it starts chasing the player")
      .Field("LoseDistance", &Patrol::LoseDistance, "metres at which it gives up the chase")
      .Field("AttackRange", &Patrol::AttackRange, "metres at which it stops and attacks")
      .Field("health", &Patrol::health,
             "health; each hit takes 100; a spawned enemy gets the level's EnemyHealth")
      .Field("ChaseSpeed", &Patrol::ChaseSpeed, "metres a second while chasing")
      .Field("RayColor", &Patrol::RayColor, "not used")
      .Field("Anim", &Patrol::Anim, "plays its walk, run, attack and death")
      .Field("enemytype", &Patrol::enemytype, "Melee strikes up close; Range fires its GunScript")
      .Field("AIState", &Patrol::AIState, "the state it starts in")
      .Field("BoomEffects", &Patrol::BoomEffects,
             "four explosions, one drawn at random at its death")
      .Field("EnemyMesh", &Patrol::EnemyMesh, "its model, hidden at its death")
      .Field("boomnum", &Patrol::boomnum, "state: the explosion drawn")
      .Field("isDead", &Patrol::isDead, "state: true once destroyed")
      .Handler("Death", &Patrol::Death)
      .Handler("Retrieve", &Patrol::Retrieve);
}

}  // namespace sb

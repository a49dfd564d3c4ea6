// The enemy's brain on a real navigation mesh: its states as the player comes and goes, its
// waypoint round, hits and deaths, and the last enemy's death left to the final bullet.

#include <gtest/gtest.h>

#include <vector>

#include "actors/bullet.h"
#include "actors/enemy_fixture.h"
#include "gameplay/gameplay_model.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/colliders.h"

namespace sb::testing {
namespace {

class PatrolTest : public EnemyTest {};

// One row of the distance table, played as a single step. The rows share one enemy, so what a row
// expects also depends on the state the rows before it left behind.
struct Approach {
  float distance;  // of the player, set before the step
  State state;     // after the step
  bool fires;
  float speed;  // of the agent after the step
};

TEST_F(PatrolTest, ChasesAttacksAndLosesThePlayerByDistance) {
  Patrol& enemy = Enemy("Enemy", Vec3(0.0f), EnemyType::Range);
  GunScript* gun = enemy.gameObject().GetComponent<GunScript>();
  gun->FireRate = 1000.0f;  // so that every attacking step may fire
  const NavMeshAgent* agent = enemy.gameObject().GetComponent<NavMeshAgent>();
  const Animator* anim = enemy.gameObject().GetComponent<Animator>();

  // The thresholds depend on the direction. The patrol holds at 10.0 and turns into a chase at
  // 9.9; the attack starts at 3.9 but lasts out to 5.0, and 5.1 goes back to the chase; the chase
  // lasts to 30.0 and is lost at 31.0. The step that enters the attack does not fire, the next one
  // at 3.9 does, and at 4.5 and 5.0 the attack goes on without a shot. In the last row the state
  // is Run again while the speed is still the chase's 5.0.
  const std::vector<Approach> table = {
      {20.0f, State::Run, false, 2.5f},   {10.0f, State::Run, false, 2.5f},
      {9.9f, State::Chase, false, 5.0f},  {4.1f, State::Chase, false, 5.0f},
      {3.9f, State::Attack, false, 5.0f}, {3.9f, State::Attack, true, 5.0f},
      {4.5f, State::Attack, false, 5.0f}, {5.0f, State::Attack, false, 5.0f},
      {5.1f, State::Chase, false, 5.0f},  {30.0f, State::Chase, false, 5.0f},
      {31.0f, State::Run, false, 5.0f},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Approach& row = table[i];
    PlayerAt(enemy, row.distance);
    // A shot shows up as a change of NextTimeToFire, so the value is read before the step and
    // compared after it.
    const float shotsBefore = gun->NextTimeToFire;
    Steps(1);
    SCOPED_TRACE("row " + std::to_string(i) + " at " + std::to_string(row.distance));
    EXPECT_EQ(enemy.AIState, row.state);
    EXPECT_EQ(gun->NextTimeToFire != shotsBefore, row.fires);
    EXPECT_FLOAT_EQ(agent->speed, row.speed);
    if (row.state == State::Chase) {
      EXPECT_FLOAT_EQ(agent->stoppingDistance, 4.0f);
    }
    if (row.state == State::Attack) {
      EXPECT_TRUE(anim->GetBool("Shoot"));
      EXPECT_FALSE(anim->GetBool("Run"));
    }
  }
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.0f);  // the lost chase
}

TEST_F(PatrolTest, WalksItsWaypointsInOrderAndAgainFromTheStart) {
  // About 127 units from the origin, far outside the 10 units at which a chase begins, so only the
  // waypoint round is at work here.
  player->transform().SetPosition(Vec3(90.0f, 0.0f, 90.0f));
  Patrol& enemy = Enemy("Enemy", Vec3(0.0f));
  const std::vector<Vec3> corners = {{8, 0, 0}, {8, 0, 8}, {0, 0, 8}};
  for (const Vec3& c : corners) {
    GameObject& point = Create("Point");
    point.transform().SetPosition(c);
    enemy.points.emplace_back(&point.transform());
  }
  const NavMeshAgent* agent = enemy.gameObject().GetComponent<NavMeshAgent>();
  std::vector<int> visited;
  for (int leg = 0; leg < 4; ++leg) {
    const int expected = leg % 3;
    ASSERT_TRUE(
        FramesUntil([&] { return Flat(agent->destination(), corners[expected]) < 0.3f; }, 60 * 20))
        << "leg " << leg;
    // destPoint already names the corner after the one being walked to: on the way to corner 2 it
    // is 0.
    EXPECT_EQ(enemy.destPoint, (expected + 1) % 3);
    EXPECT_FLOAT_EQ(agent->speed, 2.5f);
    EXPECT_TRUE(enemy.gameObject().GetComponent<Animator>()->GetBool("Walk"));
  }
  EXPECT_EQ(enemy.AIState, State::Run);
}

TEST_F(PatrolTest, ALostChaseRunsToTheNextWaypointAndWalksOnArrival) {
  Patrol& enemy = Enemy("Enemy", Vec3(0.0f));
  GameObject& point = Create("Point");
  point.transform().SetPosition(Vec3(0.0f, 0.0f, -12.0f));
  enemy.points = {&point.transform()};
  const NavMeshAgent* agent = enemy.gameObject().GetComponent<NavMeshAgent>();
  PlayerAt(enemy, 40.0f);
  Steps(2);  // patrolling towards the point
  PlayerAt(enemy, 9.0f);
  Steps(1);
  ASSERT_EQ(enemy.AIState, State::Chase);
  PlayerAt(enemy, 31.0f);
  // This is the position the step sees. It lies about 94 units from the waypoint, so the player
  // cannot set off a new chase while the enemy returns.
  player->transform().SetPosition(Vec3(60.0f, 0.0f, 60.0f));  // far away, and stays there
  Steps(1);
  ASSERT_EQ(enemy.AIState, State::Run);
  EXPECT_LT(Flat(agent->destination(), point.transform().position()), 0.3f);
  Steps(10);
  EXPECT_FLOAT_EQ(agent->speed, 5.0f);  // still running on the way back
  // The exact comparison works because 2.5 has an exact float representation. The position check
  // that follows ties the slowdown to the waypoint and not to the time that has passed.
  ASSERT_TRUE(FramesUntil([&] { return agent->speed == 2.5f; }));
  EXPECT_LT(Flat(Position(*agent), point.transform().position()), 0.6f);
}

TEST_F(PatrolTest, AMeleeEnemyInAttackPlaysTheShotAndHurtsNobody) {
  Patrol& enemy = Enemy("Enemy", Vec3(0.0f));
  PlayerAt(enemy, 9.0f);
  Steps(2);
  PlayerAt(enemy, 3.0f);
  Steps(1);
  ASSERT_EQ(enemy.AIState, State::Attack);
  // The player is put back at 3 units before each step, so the distance stays in attack range
  // however the enemy moves. A hundred steps of 0.02 s give two seconds in which damage could
  // show.
  for (int i = 0; i < 100; ++i) {
    PlayerAt(enemy, 3.0f);
    Steps(1);
  }
  EXPECT_EQ(enemy.AIState, State::Attack);
  EXPECT_TRUE(enemy.gameObject().GetComponent<Animator>()->GetBool("Shoot"));
  EXPECT_EQ(controller->currentHealth, 100);
}

TEST_F(PatrolTest, TwoHundredFiftyHealthDiesOnTheThirdHit) {
  Patrol& enemy = Enemy("Enemy", Vec3(0.0f));
  enemy.health = 250;
  // These two references can be asked after their targets are gone: the Patrol component goes one
  // step after the death and the object about five seconds after it, so the later checks use them
  // instead of enemy.
  const Ref<GameObject> object(enemy.gameObject());
  const Ref<Patrol> patrol(enemy);
  Steps(1);
  // Each hit takes 100, so 250 goes to 150 and then to 50, and the third hit finds less than it
  // takes.
  enemy.OnHit(Vec3(1.0f));
  EXPECT_EQ(enemy.health, 150);
  enemy.OnHit(Vec3(1.0f));
  EXPECT_EQ(enemy.health, 50);
  EXPECT_FALSE(enemy.isDead);
  EXPECT_EQ(controller->currentTargetKilled, 0);

  // No step runs between this hit and the checks down to the sound, so OnHit itself has to do all
  // of it at once.
  enemy.OnHit(Vec3(1.0f));
  EXPECT_TRUE(enemy.isDead);
  EXPECT_TRUE(object.Get()->GetComponent<MinimapMarker>()->removed());
  EXPECT_FALSE(object.Get()->GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(controller->currentTargetKilled, 1);
  EXPECT_FALSE(enemy.EnemyMesh.Get()->activeSelf());
  EXPECT_TRUE(enemy.BoomEffects[static_cast<std::size_t>(enemy.boomnum)].Get()->activeSelf());
  EXPECT_EQ(object.Get()->GetComponent<AudioSource>()->playCount(), 1);

  Steps(1);
  EXPECT_FALSE(patrol.Alive());  // removed at once: no more AI
  EXPECT_TRUE(object.Alive());
  Steps(240);  // 4.82 s
  EXPECT_TRUE(object.Alive());
  // Ten more steps end at 5.02 s, so the object's removal lies between 4.82 s and 5.02 s.
  Steps(10);
  EXPECT_FALSE(object.Alive());
}

TEST_F(PatrolTest, WithoutADeathEffectTheAnimatorPlaysDeathAndWithOneItIsSpawned) {
  Patrol& plain = Enemy("Plain", Vec3(0.0f));
  Patrol& effectful = Enemy("Effectful", Vec3(5.0f, 0.0f, 0.0f));
  GameObject& effect = Create("Wreck");
  effect.SetActive(false);
  effectful.DeathAnimation = &effect;
  Steps(2);
  const Animator* anim = plain.gameObject().GetComponent<Animator>();
  plain.OnHit(Vec3(0.0f));
  Frames(30);
  EXPECT_EQ(anim->currentState(), "Death");

  Frames(12);  // out of the kill debounce
  const Vec3 fell = effectful.transform().position();
  effectful.OnHit(Vec3(0.0f));
  std::vector<GameObject*> wrecks;
  // The spawned copy carries "(Clone)" in its name, so the inactive template called "Wreck" is not
  // counted.
  for (GameObject* root : scene().rootObjects())
    if (root->name() == "Wreck(Clone)") wrecks.push_back(root);
  ASSERT_EQ(wrecks.size(), 1u);
  const Ref<GameObject> wreck(wrecks.front());
  EXPECT_EQ(wreck.Get()->transform().position(), fell);
  Steps(240);
  EXPECT_TRUE(wreck.Alive());
  Steps(6);  // 4.9 s
  EXPECT_FALSE(wreck.Alive());
}

// A level of one: no kill ever leaves exactly one target, so its enemy dies at once and its
// model is hidden without an explosion.
TEST_F(PatrolTest, TheOnlyEnemyOfALevelOfOneDiesAtOnce) {
  level->targetEnemyCount = 1;
  Patrol& single = Enemy("Single", Vec3(0.0f));
  Steps(1);
  single.OnHit(Vec3(0.0f));
  EXPECT_FALSE(single.EnemyMesh.Get()->activeSelf());
  for (const Ref<GameObject>& boom : single.BoomEffects) EXPECT_FALSE(boom.Get()->activeSelf());
  EXPECT_TRUE(controller->isFinished);
  EXPECT_FALSE(controller->isLastEnemy);
}

// The fifth of five waits for the final bullet, which flies to it and runs its death on arrival.
TEST_F(PatrolTest, TheFifthOfFiveDiesOnlyWhenTheFinalBulletArrives) {
  // Four targets and one boss make five kills, so the fourth kill leaves exactly one and sets
  // isLastEnemy.
  level->targetEnemyCount = 4;
  level->bossEnemyCount = 1;
  JsonSceneSource source(engine, "assets");
  std::vector<std::string> errors;
  GameObject* bulletTemplate = source.LoadPrefab("last_bullet", errors);
  ASSERT_NE(bulletTemplate, nullptr) << (errors.empty() ? "" : errors.front());
  auto& model = Create("Model").AddComponent<GameplayModel>();
  model.lastBulletTemplate = bulletTemplate;
  controller->gameplayModel = &model;
  GameObject& spawn = Create("BulletSpawn");
  spawn.transform().SetPosition(Vec3(0.0f, 1.5f, -22.0f));
  controller->currentBulletSpawn = &spawn.transform();

  std::vector<Patrol*> enemies;
  for (int i = 0; i < 5; ++i)
    enemies.push_back(&Enemy("E" + std::to_string(i), Vec3(3.0f * static_cast<float>(i), 0, 0)));
  Steps(1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(enemies[i]->WantsImmediateStrike());
    enemies[i]->OnHit(Vec3(0.0f));
    EXPECT_FALSE(enemies[i]->EnemyMesh.Get()->activeSelf());
    const auto boom = static_cast<std::size_t>(enemies[i]->boomnum);
    EXPECT_TRUE(enemies[i]->BoomEffects[boom].Get()->activeSelf());
    Steps(12);  // out of the kill debounce
  }
  ASSERT_TRUE(controller->isLastEnemy);
  Patrol& last = *enemies[4];
  EXPECT_TRUE(last.WantsImmediateStrike());  // homing missiles strike it at once now
  // Taken before the hit, because the bullet's arrival destroys the Patrol component and last may
  // not be read after that.
  const Ref<Patrol> lastPatrol(last);
  const Ref<GameObject> mesh = last.EnemyMesh;
  const std::vector<Ref<GameObject>> booms = last.BoomEffects;
  last.OnHit(last.transform().position() + Vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(controller->currentTargetKilled, 5);
  EXPECT_TRUE(last.isDead);
  EXPECT_TRUE(mesh.Get()->activeSelf());  // no death yet

  // The bullet turns up in the scene during the hit, with its Bullet component somewhere under a
  // root object, so it is looked for there.
  Bullet* bullet = nullptr;
  for (GameObject* root : scene().rootObjects())
    if (Bullet* b = root->GetComponentInChildren<Bullet>()) bullet = b;
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->targetEnemy.Get(), &last.gameObject());
  // Three seconds into the flight the enemy is still intact, which ties its death to the arrival
  // and not to the hit.
  engine.RunFor(3.0, kFrame);
  EXPECT_TRUE(lastPatrol.Alive());
  EXPECT_TRUE(mesh.Get()->activeSelf());
  ASSERT_TRUE(FramesUntil([&] { return !lastPatrol.Alive(); }, 60 * 3));
  EXPECT_FALSE(mesh.Get()->activeSelf());
  for (const Ref<GameObject>& boom : booms) EXPECT_FALSE(boom.Get()->activeSelf());
}

}  // namespace
}  // namespace sb::testing

#include "gameplay/spawn_controller.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actors/patrol.h"
#include "gameplay/gameplay_controller.h"
#include "platform/core/random.h"
#include "platform/data/check_assets.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "testing/engine_fixture.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

// A gameplay controller with its model and the current form at the origin, one enemy
// template, and a spawner with its enemy parent. Markers are added per test. The gameplay
// model is handed over after activation, so the run's set-up stays out.
class SpawnTest : public testing::EngineTest {
 protected:
  SpawnTest() {
    engine.AddSystem<PhysicsWorld>();
    Random::Global().Seed(7);
    GameObject& gameplayObject = Create("Gameplay");
    model = &gameplayObject.AddComponent<GameplayModel>();
    gameplay = &gameplayObject.AddComponent<GameplayController>();
    gameplay->gameplayModel = model;
    form = &Create("Player").AddComponent<PlayerController>();
    gameplay->currentPlayerController = form;

    enemyTemplate = &engine.scenes().templates().CreateObject("Soldier");
    model->Enemies = {enemyTemplate};

    GameObject& spawnerObject = Create("Spawner");
    spawner = &spawnerObject.AddComponent<SpawnController>();
    spawnModel = &spawnerObject.AddComponent<SpawnModel>();
    spawner->spawnModel = spawnModel;
    enemyParent = &Create("Enemies");
    spawnModel->EnemyParent = &enemyParent->transform();
    spawner->maxEnemyAtATime = 2;
  }

  // A marker collider at distance along +X from the origin, under parent (the spawner when
  // none is given).
  SphereCollider& Marker(const std::string& name, float distance, GameObject* parent = nullptr) {
    GameObject& o = Create(name, parent ? parent : &spawner->gameObject());
    o.transform().SetPosition(Vec3(distance, 0.0f, 0.0f));
    auto& sphere = o.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    return sphere;
  }
  void Markers(int count) {
    for (int i = 0; i < count; ++i) Marker("M" + std::to_string(i), 10.0f + static_cast<float>(i));
  }
  int Spawned() const { return static_cast<int>(enemyParent->children().size()); }

  // Runs frames for real seconds, writing down the real time of each new enemy.
  void Run(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds / testing::kFrame));
    for (int i = 0; i < frames; ++i) {
      const int before = Spawned();
      Frames(1);
      for (int n = before; n < Spawned(); ++n) spawnTimes.push_back(engine.time().unscaledTime());
    }
  }
  // A counted kill, as the gameplay controller reports it.
  void Kill() {
    GameObject& enemy = *enemyParent->children().front();
    engine.DestroyImmediate(enemy);
    spawner->currentInstancedEnemies -= 1;
  }

  GameplayModel* model;
  GameplayController* gameplay;
  PlayerController* form;
  GameObject* enemyTemplate;
  SpawnController* spawner;
  SpawnModel* spawnModel;
  GameObject* enemyParent;
  std::vector<float> spawnTimes;
};

// Gaps are whole seconds of 2, 3 or 4, give or take the frames the waits take to notice.
void ExpectWholeGap(float from, float to) {
  const float gap = to - from;
  EXPECT_GE(gap, 2.0f - 1e-3f);
  EXPECT_LE(gap, 4.0f + 3 * testing::kFrame);
  EXPECT_NEAR(gap, std::round(gap), 3 * testing::kFrame);
}

TEST_F(SpawnTest, SpawnsTwoSecondsInThenTwoToFourApartAndAfterEachKill) {
  spawner->maximumEnemies = 5;
  Markers(8);
  // Behind the objective, game time all but stands still: the waits are in real time.
  engine.time().SetTimeScale(0.0001f);
  Run(1.9);
  EXPECT_EQ(Spawned(), 0);
  Run(10.0);
  ASSERT_EQ(Spawned(), 2);
  EXPECT_NEAR(spawnTimes[0], 2.0f, 3 * testing::kFrame);
  ExpectWholeGap(spawnTimes[0], spawnTimes[1]);
  EXPECT_EQ(spawner->currentInstancedEnemies, 2);

  for (int kill = 0; kill < 3; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    Kill();
    const float killedAt = engine.time().unscaledTime();
    Run(6.0);
    ASSERT_EQ(Spawned(), 2);
    ExpectWholeGap(killedAt, spawnTimes.back());
  }
  EXPECT_EQ(spawnTimes.size(), 5u);
}

TEST_F(SpawnTest, EnemiesCopyATemplateAtTheMarkerUnderTheEnemyParent) {
  GameObject& second = engine.scenes().templates().CreateObject("Sniper");
  model->Enemies = {enemyTemplate, &second};
  spawner->maximumEnemies = 2;
  SphereCollider& marker = Marker("M", 12.0f);
  marker.transform().SetEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  Run(2.2);
  ASSERT_EQ(Spawned(), 1);
  const GameObject& enemy = *enemyParent->children().front();
  EXPECT_TRUE(enemy.name() == "Soldier(Clone)" || enemy.name() == "Sniper(Clone)");
  EXPECT_NEAR(enemy.transform().position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(enemy.transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_FALSE(marker.enabled());
}

TEST_F(SpawnTest, EachEnemyGetsTheLevelsHealthEvenUnderAnInactiveParent) {
  GameObject& soldier = engine.scenes().templates().CreateObject("Soldier");
  Patrol& original =
      engine.scenes().templates().CreateObject("Body", &soldier).AddComponent<Patrol>();
  model->Enemies = {&soldier};
  spawner->EnemyHealth = 250;
  spawner->maximumEnemies = 3;
  Markers(3);
  Run(2.2);
  ASSERT_EQ(Spawned(), 1);
  auto healthOf = [&](int n) {
    const Patrol* p = enemyParent->children()[n]->GetComponentInChildren<Patrol>(true);
    return p ? p->health : -1;
  };
  EXPECT_EQ(healthOf(0), 250);
  // The level has ended: later enemies are created inactive, with the health all the same.
  enemyParent->SetActive(false);
  Run(5.0);
  ASSERT_EQ(Spawned(), 2);
  EXPECT_EQ(healthOf(1), 250);
  EXPECT_FALSE(enemyParent->children()[1]->activeInHierarchy());
  EXPECT_EQ(original.health, 100);  // the template keeps its own
}

TEST_F(SpawnTest, RoutineEndsOnceTheLevelsWholeCountIsAlive) {
  spawner->maximumEnemies = 2;
  Markers(6);
  Run(12.0);
  ASSERT_EQ(Spawned(), 2);
  Kill();
  Kill();
  Run(20.0);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_EQ(spawnTimes.size(), 2u);
}

TEST_F(SpawnTest, MarkersCountOnlyBeyondTheMinimumAndWithinTheSearchRadius) {
  struct Case {
    float distance;
    bool chosen;
  };
  // minimumRadius 8, maximumRadius 20 (the defaults).
  for (const Case& c : {Case{5.0f, false}, Case{8.0f, false}, Case{12.0f, true}, Case{19.0f, true},
                        Case{25.0f, false}}) {
    SCOPED_TRACE(c.distance);
    SphereCollider& marker = Marker("M", c.distance);
    Transform* point = spawner->GetSpawnPoint();
    EXPECT_EQ(point, c.chosen ? &marker.transform() : nullptr);
    EXPECT_EQ(marker.enabled(), !c.chosen);
    engine.DestroyImmediate(marker.gameObject());
  }
}

TEST_F(SpawnTest, NoEnemyWhileOnlyTooNearAndTooFarMarkersExist) {
  spawner->maximumEnemies = 5;
  SphereCollider& near = Marker("Near", 5.0f);
  SphereCollider& far = Marker("Far", 25.0f);
  Run(20.0);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_TRUE(near.enabled());
  EXPECT_TRUE(far.enabled());
  // The routine keeps looking: a marker that comes within range is used.
  far.transform().SetPosition(Vec3(15.0f, 0.0f, 0.0f));
  Run(5.0);
  EXPECT_EQ(Spawned(), 1);
  EXPECT_FALSE(far.enabled());
}

TEST_F(SpawnTest, AMarkerServesOnceEvenAfterItsEnemyDied) {
  spawner->maximumEnemies = 5;
  Marker("M", 12.0f);
  Run(3.0);
  ASSERT_EQ(Spawned(), 1);
  Kill();
  Run(20.0);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_EQ(spawnTimes.size(), 1u);
}

TEST_F(SpawnTest, CollidersNotDirectlyUnderTheSpawnerAreIgnored) {
  // A marker too near to be used, with a child in range; and a stray collider in range.
  SphereCollider& marker = Marker("Near", 5.0f);
  Marker("Child", 12.0f, &marker.gameObject());
  Marker("Stray", 12.0f, &Create("Elsewhere"));
  EXPECT_EQ(spawner->GetSpawnPoint(), nullptr);
  SphereCollider& good = Marker("Good", 14.0f);
  EXPECT_EQ(spawner->GetSpawnPoint(), &good.transform());
}

TEST_F(SpawnTest, NoSpawnPointWithoutACurrentForm) {
  Marker("M", 12.0f);
  gameplay->currentPlayerController = nullptr;
  EXPECT_EQ(spawner->GetSpawnPoint(), nullptr);
}

TEST_F(SpawnTest, RandomSpawnPointDrawsFromTheFirstFormMarkers) {
  std::vector<Transform*> markers;
  for (int i = 0; i < 3; ++i) {
    markers.push_back(&Create("Start" + std::to_string(i)).transform());
    spawnModel->spawnTransforms.push_back(markers.back());
  }
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 60; ++i) {
    Transform* t = spawner->GetRandomSpawnPoint();
    for (int k = 0; k < 3; ++k) seen[k] += t == markers[k];
  }
  for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 5) << k;
  spawnModel->spawnTransforms.clear();
  EXPECT_EQ(spawner->GetRandomSpawnPoint(), nullptr);
  EXPECT_TRUE(log.AnyContaining("no spawnTransforms"));
}

TEST_F(SpawnTest, SceneMistakesAreReportedAndNeverCrash) {
  spawner->maximumEnemies = 5;
  Markers(4);
  model->Enemies.clear();
  Run(2.5);
  EXPECT_EQ(Spawned(), 0);
  EXPECT_EQ(spawner->currentInstancedEnemies, 0);
  EXPECT_TRUE(log.AnyContaining("/Spawner: no enemy templates"));

  model->Enemies = {enemyTemplate};
  spawnModel->EnemyParent = nullptr;
  Run(5.0);
  EXPECT_GE(spawner->currentInstancedEnemies, 1);  // still spawned, at the scene's root
  EXPECT_EQ(Spawned(), 0);
  EXPECT_TRUE(log.AnyContaining("EnemyParent is not set"));
}

// --check refuses a player's start that is one of the enemies' markers; a start of its own
// passes.
TEST(SpawnCheckTest, APlayersStartMustNotBeAnEnemyMarker) {
  sb::testing::TempDir dir;
  const auto scenes = dir.path() / "assets" / "scenes";
  std::filesystem::create_directories(scenes);
  std::ofstream(dir.path() / "assets" / "build.json") << R"({"scenes": ["Level"]})";
  std::ofstream(scenes / "Level.json") << R"({"objects": [
    {"name": "Starts", "children": [{"name": "Own"}]},
    {"name": "Spawner", "components": [
       {"type": "SpawnController"},
       {"type": "SpawnModel", "spawnTransforms": [
          {"ref": "/Starts/Own", "component": "Transform"},
          {"ref": "/Spawner/M1", "component": "Transform"}]}],
     "children": [{"name": "M1", "components": [{"type": "BoxCollider", "isTrigger": true}]}]}]})";
  std::vector<std::string> ours;
  for (const std::string& problem : CheckAssets(dir.path() / "assets"))
    if (problem.find("spawnTransforms") != std::string::npos) ours.push_back(problem);
  EXPECT_EQ(ours, std::vector<std::string>{
                      "assets/scenes/Level.json: /Spawner: SpawnModel.spawnTransforms[1]: "
                      "/Spawner/M1 is also an enemy marker of the spawner; a player's start "
                      "must not be"});
}

}  // namespace
}  // namespace sb

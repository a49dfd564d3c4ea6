/*
 * Checks how a level, its mode and the spawner pass data to each other, and the lookups that a
 * gameplay scene relies on. The fixture builds one spawner and one inactive level by hand, so a
 * test can fill in the level's model first and then activate the level object, which is the moment
 * the limits reach the spawner. Other tests cover placing the spawn marker, fetching levels by
 * index and grouping the players by form. The last test needs no engine, because it looks at
 * process-wide values.
 */
#include "gameplay/gameplay_controller.h"
#include "gameplay/spawn_controller.h"
#include "testing/engine_fixture.h"
#include "vocabulary/game_constant.h"

namespace sb {
namespace {

class GameplayDataTest : public testing::EngineTest {
 protected:
  // A spawner and one inactive level of a mode, as a gameplay scene holds them.
  GameplayDataTest() {
    spawner = &Create("Spawner").AddComponent<SpawnController>();
    auto& modeObject = Create("Mode");
    mode = &modeObject.AddComponent<ModeController>();
    auto& modeModel = modeObject.AddComponent<ModeModel>();
    mode->modeModel = &modeModel;
    levelObject = &Create("Level1", &modeObject);
    // Made inactive before the level's components are added, so nothing is handed to the spawner
    // until a test has set the model and activates the object itself.
    levelObject->SetActive(false);
    level = &levelObject->AddComponent<LevelController>();
    model = &levelObject->AddComponent<LevelModel>();
    level->levelModel = model;
    modeModel.levelControllers = {level};
  }

  SpawnController* spawner;
  ModeController* mode;
  GameObject* levelObject;
  LevelController* level;
  LevelModel* model;
};

TEST_F(GameplayDataTest, ActivatingALevelHandsItsLimitsToTheSpawner) {
  model->targetEnemyCount = 3;
  model->bossEnemyCount = 1;
  model->maximumEnemiesAtATime = 3;
  model->EnemyHealth = 250;
  EXPECT_EQ(model->TotalEnemiesCount(), 4);
  EXPECT_EQ(spawner->maximumEnemies, 0);  // nothing until the level becomes active
  levelObject->SetActive(true);
  // The spawner's total is the ordinary enemies plus the bosses, 3 + 1 = 4, while the limit on
  // enemies alive together is passed on as it stands.
  EXPECT_EQ(spawner->maximumEnemies, 4);
  EXPECT_EQ(spawner->maxEnemyAtATime, 3);
  EXPECT_EQ(spawner->EnemyHealth, 250);
}

TEST_F(GameplayDataTest, LevelWithoutSpawnerActivatesQuietly) {
  engine.Destroy(spawner->gameObject());
  // The frame lets the destruction take effect before the level looks for a spawner.
  Frames(1);
  levelObject->SetActive(true);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameplayDataTest, SpawnTransformTakesWorldPoseUnderARotatedParent) {
  auto& holder = Create("Holder");
  holder.transform().SetEulerAngles({0, 90, 0});
  holder.transform().SetPosition({5, 0, 0});
  auto& marker = Create("Spawn", &holder);
  model->spawnTransform = &marker.transform();
  // The arguments are a world pose. The holder is already turned by 90 degrees, so writing 45 as a
  // local angle would give a world yaw of 135 and fail the last check.
  level->SetSpawnTransform({1, 2, 3}, {0, 45, 0});
  EXPECT_EQ(level->GetSpawnTransform(), &marker.transform());
  const Vec3 p = marker.transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(marker.transform().eulerAngles().y, 45, 1e-3);
}

TEST_F(GameplayDataTest, ModeGivesLevelsByIndexAndRefusesOthers) {
  EXPECT_EQ(mode->GetLevelCount(), 1);
  EXPECT_EQ(mode->GetLevel(0), level);
  EXPECT_EQ(mode->GetLevel(1), nullptr);
  EXPECT_EQ(mode->GetLevel(-1), nullptr);
  // With one level, index 0 is the sole valid one. The message names the refused index and the
  // mode's object.
  EXPECT_TRUE(log.AnyContaining("Level 1 is not in mode Mode"));
}

TEST_F(GameplayDataTest, PlayersMapKeepsArrayOrderPerForm) {
  auto form = [&](const char* name, PlayerType type, int index) {
    auto& p = Create(name).AddComponent<PlayerController>();
    p.playerType = type;
    p.playerIndex = index;
    return &p;
  };
  PlayerController* robot0 = form("Robot0", PlayerType::Robot, 0);
  PlayerController* car0 = form("Car0", PlayerType::Car, 0);
  PlayerController* robot1 = form("Robot1", PlayerType::Robot, 1);
  auto& gm = Create("Gameplay").AddComponent<GameplayModel>();
  gm.playersList = {robot0, car0, robot1};
  // Seeded under a form that playersList does not contain, so a rebuild that merely added to the
  // map would leave three keys instead of two.
  gm.players[PlayerType::Flying] = {robot0};  // stale entries from an earlier set-up go
  gm.RebuildPlayers();
  // Checked before the lookups below, because operator[] on a map inserts a missing key and would
  // change the size.
  ASSERT_EQ(gm.players.size(), 2u);
  EXPECT_EQ(gm.players[PlayerType::Robot], (std::vector<Ref<PlayerController>>{robot0, robot1}));
  EXPECT_EQ(gm.players[PlayerType::Car], (std::vector<Ref<PlayerController>>{car0}));
}

TEST(GameConstantTest, ProcessWideHoldersStartAsTheMenusExpect) {
  GameManager& first = GameManager::Instance();
  EXPECT_EQ(&first, &GameManager::Instance());
  // Holds as long as no earlier test in the same process has changed the shared manager.
  EXPECT_EQ(first.CurrentLevel, 1);
  EXPECT_EQ(GameConstant::SelectedMod, "selectedMod");
  // The starting value of SelectedMod stands for no choice yet, so it must differ from the three
  // real modes.
  for (const std::string& mode :
       {GameConstant::TransportMod, GameConstant::ShootingMod, GameConstant::FreeMod})
    EXPECT_NE(GameConstant::SelectedMod, mode);
  EXPECT_EQ(ToString(PlayerType::Flying), "Flying");
}

}  // namespace
}  // namespace sb

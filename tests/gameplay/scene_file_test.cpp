// A gameplay scene's data as designers write it: the model's typed references, the levels of a
// mode, and the spawner the active level configures.

#include <fstream>

#include "gameplay/gameplay_controller.h"
#include "gameplay/spawn_controller.h"
#include "platform/data/scene_loader.h"
#include "testing/engine_fixture.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

// Loads scenes from real JSON files in a temporary folder through the same scene source the engine
// reads, so parsing, reference lookup and component set-up are tested together.
class GameplaySceneFileTest : public testing::EngineTest {
 protected:
  GameplaySceneFileTest() : assets(dir.path() / "assets"), source(engine, assets) {
    std::filesystem::create_directories(assets / "scenes");
    engine.scenes().SetSource(&source);
  }
  // The stream is a temporary that closes at the end of the statement, so the whole text is on
  // disk before a test loads the scene. The name is given without its extension, as in
  // LoadSceneNow.
  void WriteScene(const std::string& name, const std::string& text) {
    std::ofstream(assets / "scenes" / (name + ".json"), std::ios::binary) << text;
  }

  // Members are initialised in this order: the folder must exist before assets is derived from it,
  // and assets before source is built with it.
  testing::TempDir dir;
  std::filesystem::path assets;
  JsonSceneSource source;
};

// Follows one scene from text to running objects: the references resolve to components, the player
// list becomes a map by form, and activating the level sets up the spawner.
TEST_F(GameplaySceneFileTest, ModelModesAndLevelsLoadAndTheActiveLevelConfiguresTheSpawner) {
  // The text covers the forms a designer may use. A reference gives an object's path and the
  // field's type picks the component on it, so "/Gameplay" serves for the GameplayModel. An enum
  // may be a name ("Robot") or a number (1 for Car), and an object may refer to itself or to one
  // that appears later in the file.
  WriteScene("Play", R"({"objects": [
    {"name": "Canvas", "rect": {"sizeDelta": [1280, 720]}, "children": [
      {"name": "ToCar", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Kills", "rect": {}, "components": [{"type": "Text", "text": "0 / 4"}]},
      {"name": "Hud", "rect": {}, "components": [{"type": "CanvasGroup"}]}]},
    {"name": "Spawner", "components": [{"type": "SpawnController"}]},
    {"name": "Gameplay", "components": [
      {"type": "GameplayController", "gameplayModel": {"ref": "/Gameplay"}},
      {"type": "GameplayModel",
       "ConvertToCarButton": {"ref": "/Canvas/ToCar"},
       "TargetCountText": {"ref": "/Canvas/Kills"},
       "gameplayUI": {"ref": "/Canvas/Hud"},
       "playersList": [{"ref": "/Robot0"}, {"ref": "/Car0"}, {"ref": "/Robot1"}],
       "modes": [{"ref": "/Shooting"}],
       "CongratulationStrings": ["Well done!"]}]},
    {"name": "Robot0", "active": false,
     "components": [{"type": "PlayerController", "playerType": "Robot", "playerIndex": 0,
                     "transformationGroups": [{"duration": 2, "playerType": "Car",
                                               "OffSet": [0, 1, 0]}]}]},
    {"name": "Car0", "active": false,
     "components": [{"type": "PlayerController", "playerType": 1, "playerIndex": 0}]},
    {"name": "Robot1", "active": false,
     "components": [{"type": "PlayerController", "playerType": "Robot", "playerIndex": 1}]},
    {"name": "Shooting", "components": [
      {"type": "ModeController", "modeModel": {"ref": "/Shooting"}},
      {"type": "ModeModel", "levelControllers": [{"ref": "/Shooting/L0"}]}],
     "children": [
      {"name": "L0", "active": false, "components": [
        {"type": "LevelController", "levelModel": {"ref": "/Shooting/L0"}},
        {"type": "LevelModel", "levelObjective": "Destroy 3 robots and their boss",
         "spawnTransform": {"ref": "/Shooting/L0/Spawn"}, "players": ["Robot", "Car", "Flying"],
         "targetEnemyCount": 3, "bossEnemyCount": 1, "maximumEnemiesAtATime": 3,
         "EnemyHealth": 250}],
       "children": [{"name": "Spawn"}]}]}]})");
  std::string error;
  // Asserted with the loader's message, since the lookups below would dereference null after a
  // failed load.
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Play", &error)) << error;

  GameplayController* controller = GameplayController::Instance();
  ASSERT_NE(controller, nullptr);
  GameplayModel* model = controller->gameplayModel.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->ConvertToCarButton.Get(), nullptr);
  EXPECT_EQ(model->TargetCountText.Get()->text, "0 / 4");
  EXPECT_NE(model->gameplayUI.Get(), nullptr);
  // A reference missing from the file stays null and does not make the load fail.
  EXPECT_EQ(model->ConvertToRobotButton.Get(), nullptr);  // left out: none

  model->RebuildPlayers();
  ASSERT_EQ(model->players[PlayerType::Robot].size(), 2u);
  // The file lists Robot0, Car0, Robot1, so the second robot in the map is Robot1, with index 1.
  // This also shows that inactive players are included.
  EXPECT_EQ(model->players[PlayerType::Robot][1].Get()->playerIndex, 1);
  // The nested group is read like a component's own fields: the name "Car" becomes the enum value
  // and the whole number 2 a float.
  const PlayerGroup& toCar = model->players[PlayerType::Robot][0].Get()->transformationGroups.at(0);
  EXPECT_EQ(toCar.playerType, PlayerType::Car);
  EXPECT_FLOAT_EQ(toCar.duration, 2.0f);

  LevelController* level = model->modes.at(0).Get()->GetLevel(0);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->levelModel.Get()->players,
            (std::vector<PlayerType>{PlayerType::Robot, PlayerType::Car, PlayerType::Flying}));
  // L0 is inactive in the file, so this call hands over the limits. The spawner's total becomes 3
  // + 1 = 4.
  level->gameObject().SetActive(true);
  const SpawnController* spawner = SpawnController::Instance();
  EXPECT_EQ(spawner->maximumEnemies, 4);
  EXPECT_EQ(spawner->maxEnemyAtATime, 3);
  EXPECT_EQ(spawner->EnemyHealth, 250);
}

// An unknown enum name must fail the load rather than fall back to a default form. The error has
// to give the object's path and list the accepted names, so a designer can find and correct the
// entry.
TEST_F(GameplaySceneFileTest, AWrongFormNameIsALocatedError) {
  WriteScene("Bad", R"({"objects": [
    {"name": "Robot", "components": [{"type": "PlayerController", "playerType": "Tank"}]}]})");
  std::string error;
  EXPECT_FALSE(engine.scenes().LoadSceneNow("Bad", &error));
  EXPECT_NE(error.find("/Robot"), std::string::npos) << error;
  EXPECT_NE(error.find("Robot, Car, Flying, Animal"), std::string::npos) << error;
}

}  // namespace
}  // namespace sb

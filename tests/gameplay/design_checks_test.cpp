/*
 * Tests the design rules from two sides. One test runs CheckAssets over a broken asset folder on
 * disk and looks for a fragment of each expected message; the fixture's tests build a Scene in
 * code, pass its root objects to CheckDesign and compare the whole list of messages, order
 * included. The scene name given to Check decides which rules apply, so one scene can be checked
 * under several names. Helpers build a scene without problems, and a test then changes the one
 * detail its rule is about.
 */
#include "gameplay/design_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/manage_material.h"
#include "actors/player_controller.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/gameplay_model.h"
#include "gameplay/level.h"
#include "gameplay/spawn_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/check_assets.h"
#include "platform/physics/colliders.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"

namespace sb {
namespace {

// Matches by substring, so an expected entry can stop before the explanatory tail of a message. An
// empty list contains nothing and gives false.
bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Puts one message on each line for the failure output, so that a wrong count shows which messages
// were there.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The broken copy of the assets breaks each rule once; --check names file, object and field.
// The enemy's, the gun's and the traffic car's rules are their components' own checks.
TEST(DesignChecksFiles, BrokenCopyReportsEachRule) {
  // The path is relative: the test needs a working directory from which tests/gameplay/assets can
  // be reached.
  const std::vector<std::string> problems = CheckAssets("tests/gameplay/assets/broken_design");
  const std::string scene = "broken_design/scenes/GamePlay.json: ";
  const std::string prefabs = "broken_design/prefabs/";
  const std::vector<std::string> expected = {
      prefabs + "enemies/short_fuse.json: /ShortFuse: Patrol.BoomEffects: 2 ",
      prefabs + "enemies/short_fuse.json: /ShortFuse: Patrol: no GunScript",
      prefabs + "enemies/sniper.json: /Sniper: GunScript.FireRate: ",
      prefabs + "traffic/three_wheeler.json: /ThreeWheeler: TrafficAI.wheels: 3 ",
      scene +
          "/Modes/Shooting: ModeModel.levelControllers: no level (with a LevelModel) for "
          "index 2, 3, 4, 5;",
      scene + "/Modes/Shooting/L0: LevelModel.targetEnemyCount: the level counts 3 enemies",
      scene +
          "/Robot: PlayerController.transformationGroups[0].playerObject: /RobotToCar holds "
          "no camera",
      scene + "/Robot: PlayerController.transformationGroups[1].playerObject: none",
      scene +
          "/Skins: ManageMaterial.roboMaterial[1].robotextures: 1 texture for the 2 "
          "materials of robomaterials",
      scene + "/Gameplay: GameplayController: no WorldBounds in the scene",
  };
  // EXPECT rather than ASSERT, so one run lists all the missing messages.
  for (const std::string& e : expected) EXPECT_TRUE(AnyContains(problems, e)) << e;
  // The fragments alone would let extra reports through; the exact count catches them. Ten
  // fragments and one more message make 11, so a new broken asset in the folder needs its entry
  // above.
  EXPECT_EQ(problems.size(), expected.size() + 1) << Joined(problems);  // and the car's copy
  // What keeps to the rules says nothing: the level with two enemies for two markers, the
  // transformation whose camera sits deep and inactive, the full texture sets.
  EXPECT_FALSE(AnyContains(problems, "/Modes/Shooting/L1:")) << Joined(problems);
  EXPECT_FALSE(AnyContains(problems, "transformationGroups[2]")) << Joined(problems);
  EXPECT_FALSE(AnyContains(problems, "roboMaterial[0]")) << Joined(problems);
  EXPECT_FALSE(AnyContains(problems, "carMaterial")) << Joined(problems);
}

// Scenes built in code, not live: no hook runs, as in --check.
class DesignChecksTest : public ::testing::Test {
 protected:
  // The console switch is static and outlives the fixture, so the destructor has to turn it on
  // again for the tests that follow.
  DesignChecksTest() { Log::SetConsoleEnabled(false); }
  ~DesignChecksTest() override { Log::SetConsoleEnabled(true); }

  // Runs the design rules on the current scene as if it had been loaded from
  // assets/scenes/<sceneName>.json. The Scene object itself keeps the name it was built with; the
  // argument goes into the CheckedFile alone. The file borrows the root pointers and is gone
  // before the scene can change.
  std::vector<std::string> Check(const std::string& sceneName = "GamePlay") {
    CheckedFile file{"assets/scenes/" + sceneName + ".json", sceneName, false, {}};
    for (const GameObject* root : scene->rootObjects()) file.roots.push_back(root);
    std::vector<std::string> problems;
    CheckDesign(file, problems);
    return problems;
  }
  GameObject& Create(const std::string& name, GameObject* parent = nullptr) {
    return scene->CreateObject(name, parent);
  }
  // Adds a level under the mode's object and links controller, model and mode. The name comes from
  // the list's size before the push, so it equals the level's index: the second level is L1, which
  // messages show as /Mode/L1.
  LevelModel& AddLevel(ModeModel& mode, int targets) {
    GameObject& o = Create("L" + std::to_string(mode.levelControllers.size()), &mode.gameObject());
    auto& controller = o.AddComponent<LevelController>();
    auto& model = o.AddComponent<LevelModel>();
    model.targetEnemyCount = targets;
    controller.levelModel = &model;
    mode.levelControllers.push_back(&controller);
    return model;
  }
  // A controller with mode 0 holding `levels` levels of one target, and a spawner with
  // `markers` markers.
  ModeModel& GameplayScene(int levels, int markers) {
    GameObject& root = Create("Gameplay");
    auto& controller = root.AddComponent<GameplayController>();
    auto& model = root.AddComponent<GameplayModel>();
    controller.gameplayModel = &model;
    GameObject& modeObject = Create("Mode");
    auto& mode = modeObject.AddComponent<ModeController>();
    auto& modeModel = modeObject.AddComponent<ModeModel>();
    mode.modeModel = &modeModel;
    model.modes = {&mode};
    for (int i = 0; i < levels; ++i) AddLevel(modeModel, 1);
    // Kept in the fixture so that a test can add children to the spawner after the scene is built.
    spawner = &Create("Spawner").AddComponent<SpawnController>();
    for (int i = 0; i < markers; ++i)
      Create("M" + std::to_string(i), &spawner->gameObject()).AddComponent<BoxCollider>();
    return modeModel;
  }

  // Destroys the objects of the previous scene. References from GameplayScene and the spawner
  // pointer are stale from here until GameplayScene runs again.
  void Clear() { scene = std::make_unique<Scene>("GamePlay", -1); }

  // Declared before the scene, so it is constructed first and destroyed last.
  Engine engine;
  std::unique_ptr<Scene> scene = std::make_unique<Scene>("GamePlay", -1);
  SpawnController* spawner = nullptr;
};

TEST_F(DesignChecksTest, CompleteGameplaySceneHasNoProblem) {
  // The highest index is kLastLevelNextPlays, so the list needs one entry more than that.
  GameplayScene(kLastLevelNextPlays + 1, 1);
  EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(DesignChecksTest, EveryGameplaySceneNeedsTheLevelsNextAndTheShopStore) {
  struct Case {
    int levels;
    int removed;  // index of an entry made empty, or -1
    std::string missing;
  };
  // Five levels fill indexes 0 to 4 and leave 5 missing. Six levels with entry 4 emptied show that
  // a hole counts as well as a short list. No levels at all must name all six indexes in one
  // message.
  const std::vector<Case> cases = {
      {5, -1, "index 5;"}, {6, 4, "index 4;"}, {0, -1, "index 0, 1, 2, 3, 4, 5;"}};
  for (const Case& c : cases) {
    Clear();
    ModeModel& mode = GameplayScene(c.levels, 1);
    // Emptied, not erased: erasing would move level 5 down to index 4, and index 5 would be
    // reported instead.
    if (c.removed >= 0) mode.levelControllers[static_cast<std::size_t>(c.removed)] = nullptr;
    for (const std::string name : {"GamePlay", "Level1", "OpenWorld"}) {
      const std::vector<std::string> problems = Check(name);
      // ASSERT, because the next check reads problems[0].
      ASSERT_EQ(problems.size(), 1u) << Joined(problems);
      EXPECT_EQ(problems[0], "assets/scenes/" + name +
                                 ".json: /Mode: ModeModel.levelControllers: no level (with a "
                                 "LevelModel) for " +
                                 c.missing +
                                 " a fresh install, the robot shop and the Next button store "
                                 "\"Selected Level\" 0..5 for any gameplay scene");
    }
    // Other scenes may hold fewer levels: nothing stores an index for them.
    EXPECT_EQ(Check("KitsTestLevel"), std::vector<std::string>{});
  }
}

TEST_F(DesignChecksTest, GameplaySceneWithoutModeOrControllerIsNamed) {
  // With no object to name, the message gives the bare path "/".
  EXPECT_EQ(Check(), std::vector<std::string>{"assets/scenes/GamePlay.json: /: a gameplay scene "
                                              "needs a GameplayController"});
  GameObject& root = Create("Gameplay");
  auto& controller = root.AddComponent<GameplayController>();
  controller.gameplayModel = &root.AddComponent<GameplayModel>();
  Create("Spawner").AddComponent<SpawnController>();
  // The model's mode list is still empty. The one expected message also shows that the missing
  // mode brings no further complaint about levels.
  EXPECT_EQ(Check(), std::vector<std::string>{
                         "assets/scenes/GamePlay.json: /Gameplay: GameplayModel.modes[0]: none; "
                         "the run reads mode 0 unless \"MODE_ID\" is stored"});
}

TEST_F(DesignChecksTest, LevelNeedsAMarkerPerEnemy) {
  ModeModel& mode = GameplayScene(kLastLevelNextPlays + 1, 3);
  // Neither a collider under a marker nor a child without one is a marker.
  Create("Inner", spawner->gameObject().children()[0].get()).AddComponent<SphereCollider>();
  Create("Sign", &spawner->gameObject());
  LevelModel& exact = *mode.levelControllers[0].Get()->levelModel.Get();
  // 2 + 1 = 3 enemies for 3 markers: the limit itself passes.
  exact.targetEnemyCount = 2;
  exact.bossEnemyCount = 1;
  LevelModel& over = *mode.levelControllers[1].Get()->levelModel.Get();
  // 3 + 1 = 4 enemies, one more than the markers. If Inner or Sign were counted as a marker there
  // would be at least 4, and the expected message would not appear.
  over.targetEnemyCount = 3;
  over.bossEnemyCount = 1;
  EXPECT_EQ(Check(), std::vector<std::string>{
                         "assets/scenes/GamePlay.json: /Mode/L1: LevelModel.targetEnemyCount: "
                         "the level counts 4 enemies (targetEnemyCount + bossEnemyCount) but the "
                         "spawner /Spawner has 3 markers; each spawns once, so the level could "
                         "never be won"});
}

TEST_F(DesignChecksTest, TransformationObjectNeedsACameraInside) {
  auto& form = Create("Robot").AddComponent<PlayerController>();
  GameObject& withCamera = Create("ToCar");
  GameObject& deep = Create("Rig", &Create("Body", &withCamera));
  // The camera sits two levels below ToCar on an inactive object, so the search has to go through
  // all descendants and include inactive ones.
  deep.SetActive(false);
  deep.AddComponent<Camera>();
  GameObject& without = Create("ToJet");
  Create("Shell", &without);
  // Group 0 passes, group 1 has an object without a camera, and group 2 has no object, which gets
  // a message of its own.
  form.transformationGroups = {{2.0f, PlayerType::Car, &withCamera, Vec3(0.0f)},
                               {2.0f, PlayerType::Flying, &without, Vec3(0.0f)},
                               {2.0f, PlayerType::Animal, {}, Vec3(0.0f)}};
  // Under a gameplay scene's name, the missing GameplayController would be reported too.
  EXPECT_EQ(Check("KitsTestLevel"),
            (std::vector<std::string>{
                "assets/scenes/KitsTestLevel.json: /Robot: "
                "PlayerController.transformationGroups[1].playerObject: /ToJet holds no camera; "
                "the transformation camera flies through one inside it",
                "assets/scenes/KitsTestLevel.json: /Robot: "
                "PlayerController.transformationGroups[2].playerObject: none; the transformation "
                "needs an object to show"}));
}

TEST_F(DesignChecksTest, TextureSetsCoverTheirMaterials) {
  auto& skins = Create("Skins").AddComponent<ManageMaterial>();
  const std::vector<Ref<Material>> two(2);  // only their number counts
  skins.robomaterials = two;
  skins.carmaterials = two;
  skins.minirobomaterials = two;
  // Each inner list is one texture set: here 2 and 3 textures for 2 materials, so a surplus is
  // accepted.
  skins.roboMaterial = {{{{}, {}}}, {{{}, {}, {}}}};  // as many, and more
  skins.carMaterial = {{{{}}}};
  // The first set has 2 textures, the second none. The message must therefore carry index 1 and a
  // count of 0.
  skins.smallroboMaterial = {{{{}, {}}}, {{}}};
  EXPECT_EQ(Check("MainMenu"),
            (std::vector<std::string>{
                "assets/scenes/MainMenu.json: /Skins: ManageMaterial.carMaterial[0].cartextures: "
                "1 texture for the 2 materials of carmaterials",
                "assets/scenes/MainMenu.json: /Skins: "
                "ManageMaterial.smallroboMaterial[1].srobotextures: 0 textures for the 2 "
                "materials of minirobomaterials"}));
}

}  // namespace
}  // namespace sb

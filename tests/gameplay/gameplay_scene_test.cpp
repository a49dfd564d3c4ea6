// The shooting mode's scene as the game ships it, assets/scenes/GamePlay.json: its designer data
// is complete, its ten levels can be won, its twenty forms are set up for play, and a level
// starts, types its objective, begins on the start button and converts on a button.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "actors/patrol.h"
#include "actors/player_controller.h"
#include "actors/player_controller_manager.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/gameplay_model.h"
#include "gameplay/level.h"
#include "gameplay/spawn_controller.h"
#include "gameplay/world_bounds.h"
#include "menus/preferences.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/data/build_list.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/kits/jet/jet_weapon_controller.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "services/ads_utility.h"
#include "testing/engine_fixture.h"
#include "testing/player_state.h"
#include "testing/temp_dir.h"
#include "vocabulary/pref_keys.h"

namespace sb::testing {
namespace {

constexpr const char* kController = "/GameplayHUD/Controller";

// Loads the shipped scene into a fresh engine for each test. The constructor registers the systems
// and the scene source, but the scene itself comes in with Load(), so a test can first write the
// saved level and robot into store. The test then reads the result through controller, model and
// spawner, and moves time on with Seconds().
class GamePlaySceneTest : public EngineTest {
 protected:
  // The analytics folder is built from dir, so dir has to stay declared above analytics: members
  // are built in declaration order, whatever the order of this list.
  GamePlaySceneTest()
      : analytics(DefaultAnalyticsDef((dir.path() / "data").string())), source(engine, "assets") {
    engine.AddSystem<InputSystem>();
    engine.AddSystem<TweenEngine>();
    engine.AddSystem<AudioSystem>();
    engine.AddSystem<PhysicsWorld>();
    engine.AddSystem<NavMeshSystem>(DefaultNavMeshSystemDef());
    const BuildList list = ReadBuildList("assets");
    engine.scenes().SetBuildList(list.scenes);
    engine.scenes().SetSource(&source);
  }
  // The body runs before the members are destroyed, so the scene's objects go while the services,
  // the store and the source still exist.
  ~GamePlaySceneTest() override { engine.scenes().UnloadAll(); }

  // Returns void because the ASSERT macros need it. The three pointers are looked up again on each
  // call, so one test may load several times. No frames are run here, so the caller sees the state
  // right after loading.
  void Load() {
    std::string error;
    ASSERT_TRUE(engine.scenes().LoadSceneNow("GamePlay", &error)) << error;
    GameObject* object = Find(kController);
    ASSERT_NE(object, nullptr);
    controller = object->GetComponent<GameplayController>();
    model = controller ? controller->gameplayModel.Get() : nullptr;
    // Catches a missing controller too, since model is null in that case.
    ASSERT_NE(model, nullptr);
    spawner = Find("/Spawner")->GetComponent<SpawnController>();
    ASSERT_NE(spawner, nullptr);
  }
  GameObject* Find(std::string_view path) { return engine.scenes().FindByPath(path); }
  // Steps the engine by kFrame for the given time. That time is not slowed by timeScale: the
  // objective test gets its letters typed this way while the game runs at 0.0001.
  void Seconds(double seconds) { engine.RunFor(seconds, kFrame); }

  // The spawner's enemy markers: its direct children with a collider.
  std::vector<Vec3> Markers() const {
    std::vector<Vec3> out;
    for (const auto& child : spawner->gameObject().children())
      if (child->GetComponent<Collider>()) out.push_back(child->transform().position());
    return out;
  }
  // Needs a successful Load() first, because the first mode and its model are followed without a
  // null check.
  const ModeModel& Mode() const { return *model->modes.at(0).Get()->modeModel.Get(); }

  // Has to come before store, which is a reference to a member of it.
  FreshPlayerState state;
  MemoryPreferenceStore& store = state.store;
  TempDir dir;
  AdService ads;
  Analytics analytics;
  Device device{DefaultDeviceDef()};
  // The scopes are declared after the services they refer to, so they are destroyed before them.
  ScopedService<AdService> adsScope{ads};
  ScopedService<Analytics> analyticsScope{analytics};
  ScopedService<Device> deviceScope{device};
  JsonSceneSource source;

  // These point into the scene loaded last and don't own anything. They are null until Load() and
  // must not be used once that scene is unloaded.
  GameplayController* controller = nullptr;
  GameplayModel* model = nullptr;
  SpawnController* spawner = nullptr;
};

// Every designer field of the model, read through the registry as `dump` prints it: a
// reference prints as a path, an empty one as "none", an empty list as "[]".
TEST_F(GamePlaySceneTest, EveryModelFieldAndTheBulletSpawnAreSet) {
  Load();
  const TypeInfo* type = ComponentRegistry::Get().Find("GameplayModel");
  ASSERT_NE(type, nullptr);
  for (const FieldInfo& field : type->fields) {
    const std::string value = field.dump(*model);
    EXPECT_NE(value, "none") << field.name;
    EXPECT_NE(value, "[]") << field.name;
    // Searches inside the whole text, so one unset element in an otherwise filled list fails as
    // well. An object path that contains "none" would fail here too.
    EXPECT_EQ(value.find("none"), std::string::npos) << field.name << " = " << value;
  }
  // This reference belongs to the controller, so the loop over the model's fields doesn't cover
  // it.
  EXPECT_NE(controller->currentBulletSpawn.Get(), nullptr);
  EXPECT_EQ(model->Enemies.empty(), false);
  // The loop looks only for "none" and "[]", so a zero needs a check of its own.
  EXPECT_NE(model->TransformationCameraLayers, 0);
}

TEST_F(GamePlaySceneTest, ElevenLevelsOfRisingDifficultyThatTheMarkersCanServe) {
  Load();
  const ModeModel& mode = Mode();
  ASSERT_EQ(mode.levelControllers.size(), 11u);
  const int markers = static_cast<int>(Markers().size());
  int lastTotal = 0;
  int lastHealth = 0;
  for (std::size_t i = 0; i < mode.levelControllers.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    const LevelController* level = mode.levelControllers[i].Get();
    ASSERT_NE(level, nullptr);
    // Set-up activated level 0; the others wait inactive.
    EXPECT_EQ(level->gameObject().activeSelf(), i == 0);
    const LevelModel* data = level->levelModel.Get();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->levelObjective.empty());
    EXPECT_NE(data->spawnTransform.Get(), nullptr);
    ASSERT_FALSE(data->players.empty());
    EXPECT_GE(data->TotalEnemiesCount(), lastTotal);
    EXPECT_GE(data->EnemyHealth, lastHealth);
    EXPECT_GE(data->maximumEnemiesAtATime, 2);
    EXPECT_LE(data->TotalEnemiesCount(), markers);
    lastTotal = data->TotalEnemiesCount();
    lastHealth = data->EnemyHealth;
  }
  const LevelModel& first = *mode.levelControllers.front().Get()->levelModel.Get();
  EXPECT_EQ(first.TotalEnemiesCount(), 3);
  EXPECT_EQ(first.maximumEnemiesAtATime, 2);
  EXPECT_EQ(first.EnemyHealth, 100);
  const LevelModel& last = *mode.levelControllers.back().Get()->levelModel.Get();
  EXPECT_EQ(last.TotalEnemiesCount(), 17);
  EXPECT_EQ(last.EnemyHealth, 300);
  // The active level handed its limits to the spawner.
  EXPECT_EQ(spawner->maximumEnemies, 3);
  EXPECT_EQ(spawner->maxEnemyAtATime, 2);
}

// Wherever the player walks in the streets and the plaza, a marker lies in the spawner's ring.
TEST_F(GamePlaySceneTest, AMarkerIsInReachFromEveryStreetAndThePlaza) {
  Load();
  const std::vector<Vec3> markers = Markers();
  std::vector<Vec3> walk;
  for (float c : {-75.0f, -45.0f, -15.0f, 15.0f, 45.0f, 75.0f})
    for (float v = -85.0f; v <= 85.0f; v += 5.0f) {
      walk.emplace_back(v, 0.0f, c);
      walk.emplace_back(c, 0.0f, v);
    }
  for (float a = 0.0f; a < 360.0f; a += 30.0f)
    walk.emplace_back(9.0f * std::sin(glm::radians(a)), 0.0f, 9.0f * std::cos(glm::radians(a)));
  const auto min = static_cast<float>(spawner->minimumRadius);
  const auto max = static_cast<float>(spawner->maximumRadius);
  for (const Vec3& p : walk) {
    const int inRing =
        static_cast<int>(std::count_if(markers.begin(), markers.end(), [&](const Vec3& m) {
          const float d = glm::length(Vec3(m.x, 0.0f, m.z) - p);
          return d > min && d < max;
        }));
    EXPECT_GE(inRing, 2) << "at " << p.x << ", " << p.z;
  }
  // The first form starts apart from the enemies' markers, so no enemy is ever spawned at a
  // player's start, yet the first enemies have markers in reach of every start.
  for (const Ref<Transform>& start : spawner->spawnModel.Get()->spawnTransforms) {
    ASSERT_NE(start.Get(), nullptr);
    EXPECT_NE(start.Get()->parent(), &spawner->transform());
    const Vec3 at = start.Get()->position();
    EXPECT_GE(std::count_if(markers.begin(), markers.end(),
                            [&](const Vec3& m) {
                              const float d = glm::distance(m, at);
                              return d > min && d < max;
                            }),
              2)
        << start.Get()->gameObject().Path();
  }
}

// Five robots with four forms each, one form object per robot and type, each ready to play.
TEST_F(GamePlaySceneTest, TwentyFormsWithWeaponsSkinsAndTransformations) {
  Load();
  ASSERT_EQ(model->playersList.size(), 20u);
  // A set, so two forms with the same robot and type collapse into one entry and the count at the
  // end falls below 20.
  std::set<std::pair<int, PlayerType>> seen;
  for (const Ref<PlayerController>& ref : model->playersList) {
    const PlayerController* form = ref.Get();
    ASSERT_NE(form, nullptr);
    const GameObject& object = form->gameObject();
    SCOPED_TRACE(object.Path());
    seen.insert({form->playerIndex, form->playerType});
    EXPECT_GE(form->Weapons.size(), 2u);
    for (const Ref<Launcher>& launcher : form->Weapons) EXPECT_NE(launcher.Get(), nullptr);
    // The list must be long enough to be indexed by playerIndex: robot 4 needs at least five
    // groups.
    EXPECT_GT(static_cast<int>(form->materialGroups.size()), form->playerIndex);
    EXPECT_FALSE(form->playerRenderers.empty());
    EXPECT_NE(form->groundSlamParticle.Get(), nullptr);
    EXPECT_NE(form->jumpEndParticle.Get(), nullptr);
    EXPECT_NE(form->playerDeath.Get(), nullptr);
    EXPECT_NE(form->missileFireButton.Get(), nullptr);
    EXPECT_NE(form->rollButton.Get(), nullptr);
    // Checked in both directions: a robot form must roll, and the other three types must not.
    EXPECT_EQ(form->isRoll, form->playerType == PlayerType::Robot);
    EXPECT_NE(object.GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(object.GetComponent<Collider>(), nullptr);
    switch (form->playerType) {
      case PlayerType::Robot:
      case PlayerType::Animal:
        EXPECT_NE(object.GetComponent<ThirdPersonCharacter>(), nullptr);
        break;
      case PlayerType::Car:
        EXPECT_NE(object.GetComponent<VehicleController>(), nullptr);
        break;
      case PlayerType::Flying:
        EXPECT_NE(object.GetComponent<JetFlightController>(), nullptr);
        EXPECT_NE(object.GetComponent<JetWeaponController>(), nullptr);
        EXPECT_NE(object.GetComponent<AudioSource>(), nullptr);
        break;
    }
    // One entry per other form, each with its own animated object holding the flight's
    // midpoint camera, hidden until it plays.
    std::set<PlayerType> targets;
    for (const PlayerGroup& group : form->transformationGroups) {
      targets.insert(group.playerType);
      EXPECT_NE(group.playerType, form->playerType);
      // If the upper limit is raised, the 2.5 s wait in the conversion test below has to grow with
      // it.
      EXPECT_GE(group.duration, 1.5f);
      EXPECT_LE(group.duration, 2.0f);
      const GameObject* shown = group.playerObject.Get();
      ASSERT_NE(shown, nullptr);
      EXPECT_FALSE(shown->activeSelf());
      EXPECT_NE(shown->GetComponent<Animation>(), nullptr);
      // The true includes inactive objects, which is needed because the object holding the camera
      // was just checked to be inactive.
      EXPECT_NE(shown->GetComponentInChildren<Camera>(true), nullptr);
    }
    // Three different targets, none of them the form's own type, can only be the other three of
    // the four types.
    EXPECT_EQ(targets.size(), 3u);
  }
  // With exactly 20 different pairs and the 20 expected ones all found below, no form can have a
  // robot index outside 0 to 4.
  EXPECT_EQ(seen.size(), 20u);
  for (int index = 0; index < 5; ++index)
    for (PlayerType type :
         {PlayerType::Robot, PlayerType::Car, PlayerType::Flying, PlayerType::Animal})
      EXPECT_TRUE(seen.count({index, type})) << index << " " << ToString(type);
}

TEST_F(GamePlaySceneTest, TheLevelTypesItsObjectiveStartsAndConvertsToACar) {
  Load();
  const GameObject* objective = model->UIObjective.Get();
  ASSERT_NE(objective, nullptr);
  EXPECT_TRUE(objective->activeInHierarchy());
  // Nearly stopped but not zero while the objective panel is up; the start button brings it back
  // to 1.
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0001f);
  const GameObject* robot = Find("/Players/Robot1/Robot");
  ASSERT_NE(robot, nullptr);
  EXPECT_TRUE(robot->activeSelf());
  EXPECT_EQ(controller->currentPlayerController.Get(), robot->GetComponent<PlayerController>());

  // The typewriter runs on real time behind the nearly stopped game.
  const std::string text = Mode().levelControllers[0].Get()->levelModel.Get()->levelObjective;
  // Each letter waits for the frame after its 0.07 s, so allow a frame more per letter.
  Seconds((0.07 + kFrame) * static_cast<double>(text.size()) + 1.0);
  // For a text of 50 letters the wait above is 3.5 s, plus 50 frames, plus one spare second.
  EXPECT_EQ(model->ObjectiveText.Get()->text, text);

  // The panel's start button is bound to the controller.
  Button* start = Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>();
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->Press());
  Seconds(0.1);
  EXPECT_FALSE(objective->activeSelf());
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 1.0f);
  EXPECT_TRUE(model->ConvertToCarButton.Get()->interactable);
  // The robot is the current form, so converting to it isn't offered.
  EXPECT_FALSE(model->ConvertToRobotButton.Get()->interactable);

  Button* toCar = model->ConvertToCarButton.Get();
  EXPECT_TRUE(toCar->Press());
  // No frame is run between the press and this check, so the conversion has to begin inside the
  // button's own handler.
  EXPECT_TRUE(controller->isTransforming);
  EXPECT_TRUE(Find("/Players/Robot1/Transformations/RobotToCar")->activeSelf());
  // Longer than the 2.0 s that a transformation may last at most, so the swap of forms is over by
  // the checks below.
  Seconds(2.5);
  const GameObject* car = Find("/Players/Robot1/Car");
  EXPECT_FALSE(controller->isTransforming);
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Car);
  EXPECT_TRUE(car->activeSelf());
  EXPECT_FALSE(robot->activeSelf());
  EXPECT_FALSE(Find("/Players/Robot1/Transformations/RobotToCar")->activeSelf());
  // The car's camera sits on a child object, while the character's camera is on the named object
  // itself.
  EXPECT_TRUE(Find("/CarCamera/Camera")->GetComponent<Camera>()->enabled());
  EXPECT_FALSE(Find("/CharacterCamera")->GetComponent<Camera>()->enabled());
  // The car has no roll, so its button hides.
  EXPECT_FALSE(Find("/GameplayHUD/Canvas/HUD/Controls/RollButton")->activeSelf());
  EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 1.0f);
}

// Restart from the pause panel while the last bullet flies in slow motion: the level loads
// again at the normal fixed step, not at the slow motion's tenth of it.
TEST_F(GamePlaySceneTest, ARestartDuringTheLastBulletStartsAtTheNormalStep) {
  Load();
  EXPECT_TRUE(Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>()->Press());
  Seconds(0.5);
  const LevelModel* level = controller->currentLevelController.Get()->levelModel.Get();
  controller->currentTargetKilled = level->TotalEnemiesCount() - 1;
  controller->OnEnemyDeath(nullptr, Vec3(0.0f));
  Seconds(1.0);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.1f);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.002f);

  EXPECT_TRUE(Find("/GameplayHUD/Canvas/HUD/PauseButton")->GetComponent<Button>()->Press());
  Seconds(0.1);
  EXPECT_TRUE(Find("/GameplayHUD/Canvas/Pause/Box/Restart")->GetComponent<Button>()->Press());
  Seconds(0.1);
  GameplayController* again = GameplayController::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, controller);
  EXPECT_EQ(again->currentTargetKilled, 0);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0001f);  // behind the objective
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.02f);
  // And past the 7 s at which the first run's slow motion would have ended.
  Seconds(8.0);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.02f);
}

// Each level starts in its own first form; the saved robot picks which robot's forms play.
TEST_F(GamePlaySceneTest, EachLevelStartsInItsFirstFormOfTheSavedRobot) {
  // Pairs of level index and robot index, both counted from 0. They cover all five robots and both
  // the first and the last level, not every combination.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {2, 1}, {4, 2}, {6, 3}, {9, 4}};
  for (const auto& [level, robot] : cases) {
    SCOPED_TRACE("level " + std::to_string(level) + " robot " + std::to_string(robot));
    // Both keys must be written before Load(), because the level and form are chosen while the
    // scene loads; the checks below run without a single frame in between.
    store.SetInt(pref_keys::kSelectedLevel, level);
    store.SetInt(pref_keys::kPlayerId, robot);
    Load();
    const LevelModel& data =
        *Mode().levelControllers[static_cast<std::size_t>(level)].Get()->levelModel.Get();
    const PlayerController* form = controller->currentPlayerController.Get();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->playerType, data.players.front());
    EXPECT_EQ(form->playerIndex, robot);
    EXPECT_TRUE(form->gameObject().activeSelf());
    EXPECT_EQ(spawner->maximumEnemies, data.TotalEnemiesCount());
    // Nothing has been killed yet, so level 0 shows "0 / 3" and level 9 shows "0 / 15".
    EXPECT_EQ(model->TargetCountText.Get()->text,
              "0 / " + std::to_string(data.TotalEnemiesCount()));
  }
}

// A save that holds only the robot's number (written before the shop stored its index too)
// still plays that robot; out-of-range numbers fall back to robot 1.
TEST_F(GamePlaySceneTest, WithoutASavedIndexTheSelectedRobotNumberPicksTheForms) {
  const std::vector<std::pair<int, int>> cases = {{3, 2}, {5, 4}, {0, 0}, {6, 0}};
  for (const auto& [number, index] : cases) {
    SCOPED_TRACE("selectedRat " + std::to_string(number));
    store.DeleteKey(pref_keys::kPlayerId);
    store.SetInt(pref_keys::kSelectedRat, number);
    Load();
    const PlayerController* form = controller->currentPlayerController.Get();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->playerIndex, index);
  }
}

// The slam's shake shows on the third-person camera of the robot and the animal: the follow
// step keeps it on top of its own rotation instead of overwriting it before the frame is drawn,
// and the camera is back on its follow once the shake is over.
TEST_F(GamePlaySceneTest, TheCharacterCameraShakesOnASlam) {
  for (const PlayerType form : {PlayerType::Robot, PlayerType::Animal}) {
    SCOPED_TRACE(static_cast<int>(form));
    Load();
    Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>()->Press();
    if (form == PlayerType::Animal) {
      controller->MakeMeAnAnimal();
      Seconds(2.2);  // the transformation; its end starts a slam of its own
      ASSERT_EQ(controller->currentPlayerType, PlayerType::Animal);
      Seconds(2.0);
    } else {
      Seconds(1.0);  // the start's own slam
    }
    const Transform& camera = Find("/CharacterCamera")->transform();
    Seconds(0.5);
    const Quat rest = camera.rotation();
    controller->Slam();
    float largest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
      Frames(1);
      largest = std::max(largest, glm::degrees(glm::angle(glm::inverse(rest) * camera.rotation())));
    }
    EXPECT_GT(largest, 2.0f);
    Seconds(1.0);
    EXPECT_LT(glm::degrees(glm::angle(glm::inverse(rest) * camera.rotation())), 0.5f);
  }
}

// A chasing sentinel brakes by its acceleration and steers round other agents only: left to
// itself it runs into the robot and stands against it. It keeps clear of the form's body, and
// the robot standing in its way can't be pushed into it either.
TEST_F(GamePlaySceneTest, EnemiesStandClearOfTheRobot) {
  int near = 0;
  for (const int level : {1, 3, 5}) {
    SCOPED_TRACE("level " + std::to_string(level));
    store.SetInt(pref_keys::kSelectedLevel, level);
    Load();
    Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>()->Press();
    const Transform& robot = controller->currentPlayerController.Get()->transform();
    float closest = 1e9f;
    for (int frame = 0; frame < 30 * 60; ++frame) {
      Frames(1);
      for (const Patrol* enemy : Find("/Enemies")->GetComponentsInChildren<Patrol>()) {
        const Vec3 d = enemy->transform().position() - robot.position();
        const float apart = glm::length(Vec2(d.x, d.z));
        closest = std::min(closest, apart);
        if (apart < 3.0f) ++near;
      }
    }
    // The robot's capsule (0.45) and the sentinel's body (0.6), with room between them.
    EXPECT_GE(closest, 1.3f);
  }
  EXPECT_GT(near, 0) << "no enemy came near: the case shows nothing";
}

// A sentinel's attack animation calls its effect events: its visor lights up as it starts and
// each punch bursts at its fist.
TEST_F(GamePlaySceneTest, ASentinelsPunchesShowTheirEffects) {
  store.SetInt(pref_keys::kSelectedLevel, 3);
  Load();
  Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>()->Press();
  log.Clear();
  const GameObject* glow = nullptr;
  for (int second = 0; second < 30 && !glow; ++second) {
    Seconds(1.0);
    for (const Patrol* enemy : Find("/Enemies")->GetComponentsInChildren<Patrol>())
      if (enemy->AIState == State::Attack)
        if (const GameObject* g =
                engine.scenes().FindByPath(enemy->gameObject().Path() + "/Model/VisorGlow"))
          glow = g;
  }
  ASSERT_NE(glow, nullptr) << "no sentinel attacked";
  Seconds(2.0);
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_GE(log.Count("Activate Effect"), 2);
}

// The jet dives into the ground at full speed: it levels out along it instead of passing
// through (it covers more than the ground's thickness in a step), and stays on the map.
TEST_F(GamePlaySceneTest, TheJetNeitherDivesThroughTheGroundNorLeavesTheMap) {
  Load();
  Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>()->Press();
  controller->MakeMeAJet();
  Seconds(2.5);
  ASSERT_EQ(controller->currentPlayerType, PlayerType::Flying);
  GameObject& jet = controller->currentPlayerController.Get()->gameObject();
  jet.GetComponent<PlayerControllerManager>()->Active = false;
  auto* flight = jet.GetComponent<JetFlightController>();
  // Over a street, heading along it, with nothing but the ground ahead.
  jet.transform().SetPositionAndRotation(Vec3(-60.0f, 20.0f, -45.0f),
                                         QuatFromEuler(Vec3(0.0f, 90.0f, 0.0f)));
  flight->ResetAttitude();
  Frames(1);
  float lowest = 1e9f;
  for (int frame = 0; frame < 3 * 60; ++frame) {
    flight->AxisControl(Vec2(0.0f, 1.0f));  // nose down
    flight->SpeedUp();
    Frames(1);
    lowest = std::min(lowest, jet.transform().position().y);
  }
  EXPECT_GT(lowest, 0.3f);  // its centre stays above the ground's top at 0
  // Flown off the side, it is put back inside the bounds, facing in.
  const auto* bounds = Find("/WorldBounds")->GetComponent<WorldBounds>();
  ASSERT_NE(bounds, nullptr);
  jet.transform().SetPosition(Vec3(bounds->max().x + 20.0f, 20.0f, 0.0f));
  Frames(2);
  EXPECT_LE(jet.transform().position().x, bounds->max().x);
  EXPECT_LT(glm::dot(jet.transform().forward(), Vec3(1, 0, 0)), 0.0f);
}

// A form that falls below the world (through a gap, off an edge) fails the level in the fail
// window, as a fail zone would: the level can always end.
TEST_F(GamePlaySceneTest, AFormBelowTheWorldFailsTheLevel) {
  Load();
  Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>()->Press();
  Seconds(1.0);
  GameObject& robot = controller->currentPlayerController.Get()->gameObject();
  robot.transform().SetPosition(Vec3(0.0f, -40.0f, 0.0f));
  Seconds(0.1);
  EXPECT_LE(controller->currentHealth, 0);
  // The death effect's 3 s, then the fail's 2 s.
  Seconds(5.5);
  EXPECT_TRUE(model->UILevelFail.Get()->activeSelf());
  EXPECT_EQ(model->FailMessageText.Get()->text, "You left the world.");
}

// A form with a death effect gives the view to the effect's own camera: the player watches the
// explosion, not a black screen, until the fail window opens.
TEST_F(GamePlaySceneTest, TheDeathIsWatchedThroughTheEffectsCamera) {
  Load();
  Find("/GameplayHUD/Canvas/Objective/Box/Start")->GetComponent<Button>()->Press();
  Seconds(1.0);
  const Vec3 where = controller->currentPlayerController.Get()->gameObject().transform().position();
  controller->TakeDamage(controller->currentHealth);
  Seconds(0.5);
  const std::vector<Camera*> cameras = Camera::allCameras();
  const auto watches = [&](const Camera* camera) {
    const Vec3 p = camera->WorldToViewportPoint(where);
    return camera->gameObject().name() == "DeathCamera" && p.z > 0.0f && p.x > 0.2f && p.x < 0.8f &&
           p.y > 0.2f && p.y < 0.8f;
  };
  EXPECT_TRUE(std::any_of(cameras.begin(), cameras.end(), watches));
  // The rest of the effect's 3 s, then the fail's 2 s.
  Seconds(5.0);
  EXPECT_TRUE(model->UILevelFail.Get()->activeSelf());
}

}  // namespace
}  // namespace sb::testing

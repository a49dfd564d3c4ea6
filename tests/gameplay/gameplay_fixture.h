/*
 * Gives the gameplay tests a complete level without asset files. The constructor registers
 * systems, services and scene builders but builds nothing; Load() makes the engine run Build(),
 * which reads `setup`, and then looks up the parts tests need, and Start() goes on into play.
 * Loading again replaces the scene and refreshes those pointers, while the store, the recorded
 * lines and the services carry over, so a test that loops over cases must reset them itself.
 * Objects are found by path, so the names given in Build() are part of what the tests rely on.
 */
#pragma once
// A small gameplay scene built in code: the controller and its model, one mode with one level,
// a spawner with one marker, the three form cameras, a robot, car, jet and animal with their
// transformation objects, and the panels and widgets the flow touches. The scene is the build
// list's "GamePlay", so reloads and loads by build position work; services report into `out`.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "actors/player_controller.h"
#include "gameplay/gameplay_controller.h"
#include "gameplay/gameplay_model.h"
#include "gameplay/level.h"
#include "gameplay/spawn_controller.h"
#include "menus/preferences.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/kits/character/third_person_camera.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/kits/jet/jet_view.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/kits/vehicle/vehicle_camera_rig.h"
#include "platform/kits/weapons/launcher.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/ads_utility.h"
#include "testing/engine_fixture.h"
#include "testing/player_state.h"
#include "testing/temp_dir.h"
#include "ui/type_writer.h"
#include "vocabulary/pref_keys.h"

namespace sb::testing {

// Collects what the ad and analytics services report, in order, until a test clears `lines`.
// Reloading the scene does not empty it.
struct GameplayLines : ServiceOutput {
  std::vector<std::string> lines;
  // Stores its own copy, because the view is not guaranteed to outlive the call.
  void Line(std::string_view text) override { lines.emplace_back(text); }
  // Compares whole lines, so "event USER_FAILED_LEVEL_1" does not match a line for level 10.
  int Count(std::string_view text) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  bool Has(std::string_view text) const { return Count(text) > 0; }
};

// The order matters: a scene's position in this list is its build index, which puts MainMenu at 0
// and GamePlay at 4.
inline const std::vector<std::string> kGameplayBuildList = {
    "MainMenu", "TapToPlay", "ModeSelection", "BusSelection", "GamePlay"};

// Changes the memory size alone and keeps the rest of the default device.
inline DeviceDef DeviceWithMemory(int megabytes) {
  DeviceDef def = DefaultDeviceDef();
  def.memoryMb = megabytes;
  return def;
}

// What a test may change before Load().
struct LevelSetup {
  // The forms the level offers, in order; play begins with the first. Build() still creates all
  // four form objects, whatever is listed here.
  std::vector<PlayerType> forms{PlayerType::Robot};
  // The level's total is this plus `bosses`, so the defaults give three enemies.
  int targets = 3;
  int bosses = 0;
  float duration = 2.0f;  // of every transformation entry
  // Each form gets one transformation entry per target listed here, in this order.
  std::map<PlayerType, std::vector<PlayerType>> conversions{
      {PlayerType::Robot, {PlayerType::Car, PlayerType::Flying, PlayerType::Animal}},
      {PlayerType::Car, {PlayerType::Robot, PlayerType::Flying}},
      {PlayerType::Flying, {PlayerType::Robot, PlayerType::Car}},
      {PlayerType::Animal, {PlayerType::Robot}}};
  Vec3 spawnPosition{10.0f, 0.0f, 20.0f};
  Vec3 spawnEuler{0.0f, 90.0f, 0.0f};
};

class GameplayTest : public EngineTest {
 protected:
  // Members are initialised in the order they are declared, so `dir` has to stay above
  // `analytics`, whose settings take a path inside it.
  GameplayTest() : analytics(DefaultAnalyticsDef((dir.path() / "data").string())) {
    engine.AddSystem<TweenEngine>();
    // The pointer leads into the input system owned by the engine, so it stays valid across scene
    // loads.
    input = &engine.AddSystem<InputSystem>().state();
    ads.SetOutput(&out);
    analytics.SetOutput(&out);
    analytics.BeginDependencyCheck();
    // Waiting here finishes the check before a test starts, so its outcome does not depend on
    // timing.
    analytics.WaitForDependencyCheck();
    AdsUtility::initBannerObjects();
    // The other scenes hold a single object named after the scene, enough to show that play has
    // moved there. The name is captured by value because the builder runs long after this loop.
    for (const std::string& name : kGameplayBuildList)
      if (name != "GamePlay") source.Add(name, [name](Scene& s) { s.CreateObject(name); });
    // The builder captures the fixture and reads `setup` when the scene loads. Changes made before
    // Load() therefore take effect, and so do changes made between two loads.
    source.Add("GamePlay", [this](Scene& s) { Build(s); });
    engine.scenes().SetBuildList(kGameplayBuildList);
    engine.scenes().SetSource(&source);
  }
  // Runs before the fixture's members are destroyed, so scene objects are torn down while the
  // store and the services they may use still exist. The engine belongs to the base class and
  // would outlive them.
  ~GameplayTest() override { engine.scenes().UnloadAll(); }

  // Loads the scene, which runs the controller's set-up, and finds its parts.
  void Load() {
    std::string error;
    // Loads at once, unlike the controller's own scene changes, which tests follow with a frame
    // before looking.
    ASSERT_TRUE(engine.scenes().LoadSceneNow("GamePlay", &error)) << error;
    // These pointers belong to the loaded scene. Once it is unloaded or replaced they are stale
    // until the next Load().
    controller = Find("/Gameplay")->GetComponent<GameplayController>();
    model = Find("/Model")->GetComponent<GameplayModel>();
    spawner = Find("/Spawner")->GetComponent<SpawnController>();
    levelModel = Find("/Mode/Level")->GetComponent<LevelModel>();
    for (PlayerType type : kTypes) {
      // The inactive forms and their transformation objects are found as well, since the path
      // search does not skip switched-off objects.
      const std::string name(ToString(type));
      forms[type] = Find("/" + name)->GetComponent<PlayerController>();
      transformations[type] = Find("/" + name + "To");
    }
  }

  GameObject* Find(std::string_view path) { return engine.scenes().FindByPath(path); }
  // Reads the object's own switch and ignores its parents. A path that leads nowhere also gives
  // false, so false can mean absent as well as switched off.
  bool Active(std::string_view path) {
    GameObject* o = Find(path);
    return o && o->activeSelf();
  }
  // Robot and Animal share one camera, so enabling or changing it for one shows up for the other.
  // The car's camera sits on a child of its rig.
  Camera* FormCamera(PlayerType type) {
    switch (type) {
      case PlayerType::Robot:
      case PlayerType::Animal:
        return Find("/CharacterCamera")->GetComponent<Camera>();
      case PlayerType::Car:
        return Find("/CarCamera/Eye")->GetComponent<Camera>();
      case PlayerType::Flying:
        return Find("/FlyingCamera")->GetComponent<Camera>();
    }
    return nullptr;
  }
  GameObject* TransformationCameraObject() { return Find("/TransformationCamera"); }
  // Real seconds at 60 frames a second, whatever the time scale.
  void Seconds(double seconds) { engine.RunFor(seconds, kFrame); }
  // Past the objective: play at time scale 1.
  void Start() {
    Load();
    controller->StartGame();
  }
  // Reads the current value, saved or not; tests that care about what is on disk use
  // IntAfterPowerCut() instead.
  int Coins() { return store.GetInt(pref_keys::kCoins, 0); }
  // Makes a bare top-level object without components. Tests also use it for projectiles, buttons
  // and effects, and it goes away with the scene, so it has to be created again after each load.
  GameObject& Enemy(const std::string& name) {
    return engine.scenes().GetActiveScene().CreateObject(name);
  }
  // The object must exist, since the result of the search is used without a check.
  const Text* TextAt(std::string_view path) { return Find(path)->GetComponent<Text>(); }
  // The robot's two weapons as the forms carry them: launcher 0 the missiles, launcher 1 the
  // gun for hold-to-fire, at 10 shots a second; both shoot an inactive stand-in.
  struct RobotWeapons {
    // References into the robot, valid as long as the scene that was loaded when it was armed.
    Launcher& missiles;
    Launcher& gun;
  };
  RobotWeapons ArmTheRobot() {
    PlayerController& robot = *forms[PlayerType::Robot];
    GameObject& shot = Enemy("Shot");
    shot.SetActive(false);
    Launcher& missiles = robot.gameObject().AddComponent<Launcher>();
    Launcher& gun = robot.gameObject().AddComponent<Launcher>();
    // Both launchers share one inactive object as their projectile. Only the gun's rate is set;
    // the missile launcher keeps its default.
    missiles.projectile = gun.projectile = &shot;
    gun.fireRate = 10.0f;
    // The position in this list is the index that Fire(int) takes.
    robot.Weapons = {&missiles, &gun};
    return {missiles, gun};
  }

  // The order is also the build order: it fixes where the forms stand and their order in the
  // model's player list.
  static constexpr PlayerType kTypes[] = {PlayerType::Robot, PlayerType::Car, PlayerType::Flying,
                                          PlayerType::Animal};

  LevelSetup setup;
  FreshPlayerState state;
  // Refers into `state`, which therefore has to be declared first.
  MemoryPreferenceStore& store = state.store;
  TempDir dir;
  GameplayLines out;
  AdService ads;
  Analytics analytics;
  Device device{DeviceWithMemory(4096)};
  // The scopes come after the services they register, so they are destroyed first and no
  // registration outlives its service.
  ScopedService<AdService> adsScope{ads};
  ScopedService<Analytics> analyticsScope{analytics};
  ScopedService<Device> deviceScope{device};
  CodeSceneSource source;
  InputState* input = nullptr;

  // Null until Load() fills them in. The scene owns the objects; the fixture only points at them.
  GameplayController* controller = nullptr;
  GameplayModel* model = nullptr;
  SpawnController* spawner = nullptr;
  LevelModel* levelModel = nullptr;
  std::map<PlayerType, PlayerController*> forms;
  std::map<PlayerType, GameObject*> transformations;

 private:
  // Without a parent the object becomes a root of the scene. The switch is set before the caller
  // adds components, so parts of an inactive object are added while it is already off.
  static GameObject& Child(Scene& s, const std::string& name, GameObject* parent = nullptr,
                           bool active = true) {
    GameObject& o = s.CreateObject(name, parent);
    o.SetActive(active);
    return o;
  }

  // Forms start switched off, so a form that is active in a test was brought out by the
  // controller.
  void BuildForm(Scene& s, GameplayModel& gm, PlayerType type, float z) {
    GameObject& object = Child(s, std::string(ToString(type)), nullptr, false);
    object.transform().SetPosition({0.0f, 0.0f, z});
    object.AddComponent<Rigidbody>().isKinematic = false;
    auto& form = object.AddComponent<PlayerController>();
    form.playerType = type;
    // Where each transformation plays; its camera is the flight's midpoint.
    GameObject& shape = Child(s, std::string(ToString(type)) + "To", nullptr, false);
    // The eye is a child of the inactive shape, so its camera stays out of use until the shape is
    // switched on.
    GameObject& eye = Child(s, "Eye", &shape);
    eye.transform().SetLocalPosition({0.0f, 3.0f, -6.0f});
    eye.AddComponent<Camera>().fieldOfView = 40.0f;
    // The entries of a form share one shape and differ in their target. With the defaults that is
    // three for Robot, two each for Car and Flying and one for Animal.
    for (PlayerType target : setup.conversions[type])
      form.transformationGroups.push_back(
          PlayerGroup{setup.duration, target, Ref<GameObject>(&shape), Vec3(0.0f)});
    form.jumpEndParticle = &Child(s, "JumpEnd", &object);
    GameObject& slam = Child(s, "SlamTemplate", &object, false);
    // Copies take this name, which is why the jump test looks for "Slam(Clone)". The template
    // itself is a child of the form, so it is not counted among the roots.
    slam.SetName("Slam");
    form.groundSlamParticle = &slam;
    gm.playersList.emplace_back(&form);
  }

  void Build(Scene& s) {
    GameObject& spawnerObject = Child(s, "Spawner");
    auto& spawnModel = spawnerObject.AddComponent<SpawnModel>();
    spawnerObject.AddComponent<SpawnController>().spawnModel = &spawnModel;
    GameObject& marker = Child(s, "StartMarker");
    // The marker is where the first form must end up. Its position is away from where the forms
    // are built, so standing there proves that the form was moved.
    marker.transform().SetPosition(setup.spawnPosition);
    marker.transform().SetEulerAngles(setup.spawnEuler);
    marker.AddComponent<BoxCollider>();
    spawnModel.spawnTransforms = {&marker.transform()};
    spawnModel.EnemyParent = &Child(s, "Enemies").transform();

    GameObject& modeObject = Child(s, "Mode");
    auto& modeModel = modeObject.AddComponent<ModeModel>();
    modeObject.AddComponent<ModeController>().modeModel = &modeModel;
    // Inactive at first, so that finding it active later proves the controller opened the level.
    GameObject& levelObject = Child(s, "Level", &modeObject, false);
    auto& lm = levelObject.AddComponent<LevelModel>();
    lm.levelObjective = "Destroy them";
    lm.players = setup.forms;
    lm.targetEnemyCount = setup.targets;
    lm.bossEnemyCount = setup.bosses;
    lm.spawnTransform = &Child(s, "Spawn", &levelObject).transform();
    auto& level = levelObject.AddComponent<LevelController>();
    level.levelModel = &lm;
    // Every level index the tests store plays the same level.
    for (int i = 0; i < 7; ++i) modeModel.levelControllers.emplace_back(&level);

    Child(s, "Writer").AddComponent<TypeWriter>();

    auto& gm = Child(s, "Model").AddComponent<GameplayModel>();
    gm.modes = {modeObject.GetComponent<ModeController>()};

    GameObject& character = Child(s, "CharacterCamera");
    auto& follow = character.AddComponent<ThirdPersonCamera>();
    // Two camera states, the second carrying the robot's name, while the first keeps its defaults.
    follow.states = {CameraState{}, CameraState{}};
    follow.states[1].name = "Robot";
    character.AddComponent<Camera>();
    gm.CharacterCamera = &follow;
    GameObject& rig = Child(s, "CarCamera");
    gm.CarCamera = &rig.AddComponent<VehicleCameraRig>();
    Child(s, "Eye", &rig).AddComponent<Camera>();
    GameObject& jetView = Child(s, "FlyingCamera");
    gm.FlyingCamera = &jetView.AddComponent<JetView>();
    jetView.AddComponent<Camera>();
    for (Camera* camera : {character.GetComponent<Camera>(), jetView.GetComponent<Camera>(),
                           rig.GetComponentInChildren<Camera>()})
      camera->SetEnabled(false);

    // Raised before each form is built, so the forms stand at z 5, 10, 15 and 20 instead of inside
    // one another.
    float z = 0.0f;
    for (PlayerType type : kTypes) BuildForm(s, gm, type, z += 5.0f);
    // Searches the scene being built, not the engine's active one, which may still be another at
    // this point.
    GameObject* jet = s.FindByPath("/Flying");
    jet->AddComponent<JetFlightController>().inputEnabled = false;

    GameObject& ui = Child(s, "UI");
    gm.gameplayUI = &ui.AddComponent<CanvasGroup>();
    gm.FadeImage = &Child(s, "Fade", &ui).AddComponent<CanvasGroup>();
    // The fade starts fully transparent, so any later opacity comes from a fade that was asked
    // for.
    gm.FadeImage.Get()->SetAlpha(0.0f);
    gm.UIObjective = &Child(s, "Objective", &ui, false);
    gm.UIPause = &Child(s, "Pause", &ui, false);
    gm.UILevelComplete = &Child(s, "Complete", &ui, false);
    gm.UILevelFail = &Child(s, "Fail", &ui, false);
    gm.UIWarningLevelBoss = &Child(s, "Warning", &ui, false);
    // Keeps the sound from starting by itself when the warning panel is switched on.
    gm.UIWarningLevelBoss.Get()->AddComponent<AudioSource>().playOnAwake = false;
    gm.CoinAddObject = &Child(s, "Coin", &ui, false);
    gm.JumpButton = &Child(s, "Jump", &ui);
    gm.ObjectiveText = &Child(s, "ObjectiveText", &ui).AddComponent<Text>();
    gm.TargetCountText = &Child(s, "Count", &ui).AddComponent<Text>();
    gm.CompleteCongratulateText = &Child(s, "Congrats", &ui).AddComponent<Text>();
    // A single text, like the single dancer below, makes any pick among them predictable.
    gm.CongratulationStrings = {"Well done"};
    gm.playerHealthFiller = &Child(s, "Health", &ui).AddComponent<Image>();
    gm.ConvertToRobotButton = &Child(s, "ToRobot", &ui).AddComponent<Button>();
    gm.ConvertToCarButton = &Child(s, "ToCar", &ui).AddComponent<Button>();
    gm.ConvertToFlyButton = &Child(s, "ToJet", &ui).AddComponent<Button>();
    gm.ConvertToAnimalButton = &Child(s, "ToAnimal", &ui).AddComponent<Button>();
    // The control groups start hidden, so a visible one shows which form the controller has set
    // up.
    gm.CharacterObjects = {&Child(s, "CharacterControls", &ui, false)};
    gm.CarObjects = {&Child(s, "CarControls", &ui, false)};
    gm.FlyingObjects = {&Child(s, "JetControls", &ui, false)};
    GameObject& dancer = Child(s, "Dancer", nullptr, false);
    Child(s, "Eye", &dancer).AddComponent<Camera>();
    gm.DancingRobots = {&dancer};
    GameObject& map = Child(s, "Map");
    gm.MiniMap = &map.AddComponent<Minimap>();
    gm.MiniMap.Get()->uiRoot = &Child(s, "MapUI", &map);

    // Last, so that everything it sets up is already in the scene.
    auto& gc = Child(s, "Gameplay").AddComponent<GameplayController>();
    // The controller is given the finished model, with its lists, panels and cameras already
    // filled in.
    gc.gameplayModel = &gm;
    gc.currentBulletSpawn = &Child(s, "BulletSpawn").transform();
  }
};

}  // namespace sb::testing

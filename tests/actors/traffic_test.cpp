// Traffic cars, pedestrians, fail zones and form checkpoints, driven through real triggers on the
// virtual clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "actors/character_anim_script.h"
#include "actors/form_checkpoint.h"
#include "actors/level_fail_trigger.h"
#include "actors/traffic_ai.h"
#include "gameplay/gameplay_fixture.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_system.h"
#include "platform/data/check_assets.h"
#include "platform/data/scene_loader.h"
#include "platform/kits/waypoint_mover/waypoint_mover.h"
#include "platform/physics/physics_fixture.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

// A car on a straight path along +z at 5 m/s, with its hold zone around it, and a "Player"
// box that the test puts into the zone and takes out again.
class TrafficTest : public PhysicsTest {
 protected:
  // The path ends 1000 m off, 200 s of driving at 5 m/s, so no test here gets to its end. The zone
  // sits on the car's own object and so travels with it. There are five wheels, one more than the
  // car turns, so that a test can see the fifth left alone.
  TrafficTest() {
    GameObject& end = Object("End", Vec3(0, 0, 1000));
    GameObject& object = Object("Car", Vec3(0, 0, 0));
    auto& zone = object.AddComponent<BoxCollider>();
    zone.isTrigger = true;
    zone.size = Vec3(4, 2, 6);
    mover = &object.AddComponent<WaypointMover>();
    mover->waypoints = {&end.transform()};
    mover->speed = 5.0f;
    mover->faceMotion = false;
    car = &object.AddComponent<TrafficAI>();
    for (int i = 0; i < 5; ++i) car->wheels.emplace_back(&Create("Wheel" + std::to_string(i)));
    player = &Box("Player", kAway).gameObject();
    player->SetTag("Player");
    Body(*player, true);
  }

  static constexpr Vec3 kAway{50, 0, 0};
  Vec3 CarPosition() const { return car->transform().position(); }
  // glm::angle gives the size of the rotation, from 0 to 360 degrees, without its axis or the
  // number of full turns, so compare exact values only over a few steps.
  float WheelAngle(int i) const {
    return glm::degrees(glm::angle(car->wheels[i].Get()->transform().localRotation()));
  }
  // Moving the transform triggers nothing by itself: a physics step has to find the overlap, so
  // run some frames before looking at the car.
  void EnterZone() { player->transform().SetPosition(CarPosition()); }
  void LeaveZone() { player->transform().SetPosition(kAway); }
  void Seconds(double seconds) { engine.RunFor(seconds, kFrame); }

  TrafficAI* car = nullptr;
  WaypointMover* mover = nullptr;
  GameObject* player = nullptr;
};

// The release is bracketed from both sides. Two frames and 0.45 s after the player leaves come to
// less than half a second, so the car must still be at the held position; 0.1 s more goes past it,
// and the car must have moved. isInTrigger already turns false when the exit is seen, not when the
// car drives on.
TEST_F(TrafficTest, HoldsWhileThePlayerIsInsideAndHalfASecondAfter) {
  Seconds(0.5);
  EnterZone();
  Frames(2);
  EXPECT_TRUE(car->isInTrigger);
  EXPECT_TRUE(mover->isPaused());
  const Vec3 held = CarPosition();
  const float wheel = WheelAngle(0);

  Seconds(3.0);
  EXPECT_EQ(CarPosition(), held);
  EXPECT_FLOAT_EQ(WheelAngle(0), wheel);  // a held car's wheels stand still

  LeaveZone();
  Frames(2);
  EXPECT_FALSE(car->isInTrigger);
  Seconds(0.45);
  EXPECT_EQ(CarPosition(), held);
  Seconds(0.1);
  EXPECT_GT(CarPosition().z, held.z);
  EXPECT_FALSE(mover->isPaused());
  EXPECT_NE(WheelAngle(0), wheel);

  // And it stops for the player again.
  EnterZone();
  Frames(2);
  EXPECT_TRUE(mover->isPaused());
}

// Counted from the first exit, the player is back at 0.25 s and stays until 1.25 s, so the release
// due at 0.5 s falls inside the visit and must be dropped. The second exit starts a fresh half
// second. The position is compared with the one held before the first exit, so a car that crept
// forward in between fails too.
TEST_F(TrafficTest, APlayerWhoComesBackWithinTheHalfSecondKeepsItHolding) {
  EnterZone();
  Frames(2);
  const Vec3 held = CarPosition();
  LeaveZone();
  Seconds(0.25);
  EnterZone();
  Seconds(1.0);
  LeaveZone();
  Frames(2);
  Seconds(0.45);
  EXPECT_EQ(CarPosition(), held);
  Seconds(0.1);
  EXPECT_GT(CarPosition().z, held.z);
}

// Who it is has to be checked on entry and on exit alike; an exit that did not ask would release
// the car with the player still in the zone.
TEST_F(TrafficTest, OtherCollidersNeitherStopNorReleaseIt) {
  GameObject& other = Box("OtherCar", Vec3(-50, 0, 0)).gameObject();
  Body(other, true);
  Seconds(0.2);
  other.transform().SetPosition(CarPosition());
  Frames(2);
  EXPECT_FALSE(car->isInTrigger);
  EXPECT_FALSE(mover->isPaused());

  // Held by the player, the other car leaving does not let it go.
  EnterZone();
  Frames(2);
  other.transform().SetPosition(Vec3(-50, 0, 0));
  // Longer than the release delay, so a release started by the other car's exit would have shown
  // by now.
  Seconds(1.0);
  EXPECT_TRUE(car->isInTrigger);
  EXPECT_TRUE(mover->isPaused());
}

// A frame of 0.02 s gives one step of 25 degrees: three frames make 75, and the fourth brings
// wheel 0 to 100. The fifth wheel stays at 0 although it is set.
TEST_F(TrafficTest, OnlyTheFirstFourWheelsTurnTwentyFiveDegreesEachStep) {
  car->wheels[2].Reset();  // an unset wheel is skipped
  Frames(3, 0.02);
  for (int i : {0, 1, 3}) EXPECT_NEAR(WheelAngle(i), 75.0f, 1e-3f) << i;
  EXPECT_FLOAT_EQ(WheelAngle(4), 0.0f);
  // Drops the references from index 2 on, so WheelAngle may be asked for 0 and 1 alone after this.
  // The car must bound its loop by the list's size as well as by four.
  car->wheels.resize(2);  // fewer than four: the ones there turn
  Frames(1, 0.02);
  EXPECT_NEAR(WheelAngle(0), 100.0f, 1e-3f);
}

// A "Passenger" with a trigger, its death sound and a two-clip animation.
class PedestrianTest : public PhysicsTest {
 protected:
  // The fixture owns the clips and the sound; the components get Refs to them. The death clip (0.8
  // s) and the sound (0.3 s) are both over well before the removal at 2.5 s. An animation state
  // goes by the last part of the clip's name, so "traffic/walk" is asked for as "walk".
  PedestrianTest()
      : audio(engine.AddSystem<AudioSystem>()),
        walk(std::make_unique<AnimationClip>("traffic/walk", 1.0f, WrapMode::Loop)),
        death(std::make_unique<AnimationClip>("traffic/death", 0.8f)),
        sound(std::make_unique<AudioClip>("thud", 0.3f)) {}

  // The tag decides whether the pedestrian reacts to a hit. The audio source and the clips are in
  // place before the object is switched on, so that the script can find them when it wakes.
  GameObject& Pedestrian(const std::string& tag) {
    GameObject& o = Sphere("Pedestrian", Vec3(0, 0, 0), 0.5f, true).gameObject();
    o.SetActive(false);  // set up before its activation hooks run
    o.SetTag(tag);
    auto& source = o.AddComponent<AudioSource>();
    // A play at activation could otherwise be counted by playCount(), with which the tests count
    // death sounds.
    source.playOnAwake = false;
    source.clip = Ref<AudioClip>(*sound);
    auto& animation = o.AddComponent<Animation>();
    animation.clip = Ref<AnimationClip>(*walk);
    animation.clips = {Ref<AnimationClip>(*walk), Ref<AnimationClip>(*death)};
    o.AddComponent<CharacterAnimScript>();
    o.SetActive(true);
    return o;
  }
  // A body pushed into the pedestrian's trigger.
  void HitBy(GameObject& hitter, GameObject& pedestrian) {
    hitter.transform().SetPosition(pedestrian.transform().position());
    Frames(2);  // a fixed step has run
  }

  AudioSystem& audio;
  std::unique_ptr<AnimationClip> walk;
  std::unique_ptr<AnimationClip> death;
  std::unique_ptr<AudioClip> sound;
};

TEST_F(PedestrianTest, AnythingRunningIntoAPassengerKillsItAndRemovesItAfterTwoAndAHalfSeconds) {
  GameObject& pedestrian = Pedestrian("Passenger");
  Ref<GameObject> ref(pedestrian);
  auto* script = pedestrian.GetComponent<CharacterAnimScript>();
  Frames(1);
  EXPECT_EQ(script->deathSource.Get(), pedestrian.GetComponent<AudioSource>());
  EXPECT_TRUE(pedestrian.GetComponent<Animation>()->IsPlaying("walk"));

  GameObject& crate = Box("Crate", Vec3(20, 0, 0)).gameObject();  // no tag, no script
  Body(crate, true);
  HitBy(crate, pedestrian);
  const double hitAt = engine.time().timeAsDouble();
  EXPECT_TRUE(pedestrian.GetComponent<Animation>()->IsPlaying("death"));
  EXPECT_FALSE(pedestrian.GetComponent<Animation>()->IsPlaying("walk"));
  EXPECT_EQ(pedestrian.GetComponent<AudioSource>()->playCount(), 1);

  // A second entry plays them again but does not put the removal off.
  Frames(60);
  crate.transform().SetPosition(Vec3(20, 0, 0));
  // The crate must be seen to leave first; put straight back, it would overlap without a break and
  // make no second entry.
  Frames(2);
  HitBy(crate, pedestrian);
  EXPECT_EQ(pedestrian.GetComponent<AudioSource>()->playCount(), 2);
  // Runs to 2.45 s after the first hit, however much of that the frames above have used. Six more
  // frames pass the 2.5 s mark. The second hit came more than 60 frames after the first, so a
  // removal counted from it would still be pending and the last check would fail.
  engine.RunFor(hitAt + 2.45 - engine.time().timeAsDouble(), kFrame);
  EXPECT_TRUE(ref.Alive());
  Frames(6);
  EXPECT_FALSE(ref.Alive());
}

// The 3 s wait outlasts the 2.5 s removal delay, so a removal set off by mistake would have
// happened. The ASSERT comes before the pedestrian is used again, as the plain reference would
// dangle if it had been destroyed.
TEST_F(PedestrianTest, APedestrianWithAnotherTagIgnoresEverything) {
  GameObject& pedestrian = Pedestrian("Untagged");
  Ref<GameObject> ref(pedestrian);
  GameObject& crate = Box("Crate", Vec3(20, 0, 0)).gameObject();
  Body(crate, true);
  Frames(1);
  HitBy(crate, pedestrian);
  engine.RunFor(3.0, kFrame);
  ASSERT_TRUE(ref.Alive());
  EXPECT_TRUE(pedestrian.GetComponent<Animation>()->IsPlaying("walk"));
  EXPECT_EQ(pedestrian.GetComponent<AudioSource>()->playCount(), 0);
}

// The gameplay scene with physics, its robot form given a "Player" collider, gravity off so
// that the forms stay where they are put.
class LevelTriggerTest : public GameplayTest {
 protected:
  LevelTriggerTest() : world(engine.AddSystem<PhysicsWorld>()) { world.SetGravity(Vec3(0.0f)); }

  // Hidden forms get the tag and the collider too, so that the form that appears after a
  // transformation can touch zones like the first one. Change setup.forms before calling this,
  // because Start() runs here.
  void StartWithPlayerColliders() {
    Start();
    for (PlayerType type : kTypes) {
      GameObject& form = forms[type]->gameObject();
      form.SetTag("Player");
      form.AddComponent<BoxCollider>();
    }
  }
  // A trigger box reaching 2 units each way, to which the test adds the component it is about.
  // Tests then move the zone onto the player, so the form itself can stay put.
  GameObject& Zone(const std::string& name, const Vec3& position) {
    GameObject& zone = Enemy(name);
    zone.transform().SetPosition(position);
    auto& box = zone.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = Vec3(4.0f);
    return zone;
  }
  Vec3 FormPosition() const {
    return controller->currentPlayerController.Get()->transform().position();
  }

  PhysicsWorld& world;
};

TEST_F(LevelTriggerTest, AFailZoneTakesExactlyTheRemainingHealthAndFailsTheLevel) {
  StartWithPlayerColliders();
  controller->TakeDamage(65);
  ASSERT_EQ(controller->currentHealth, 35);

  // Something else in the zone is no player.
  GameObject& water = Zone("Water", Vec3(100, 0, 0));
  water.AddComponent<LevelFailTrigger>();
  GameObject& crate = Enemy("Crate");
  crate.AddComponent<BoxCollider>();
  crate.AddComponent<Rigidbody>().isKinematic = true;
  crate.transform().SetPosition(Vec3(100, 0, 0));
  // Nor is a player's trigger: a form's attack sphere reaching over the water's edge.
  GameObject& reach = Enemy("HitSphere");
  reach.SetTag("Player");
  // It carries the Player tag just as a form does, so the zone must not go by the tag alone.
  reach.AddComponent<SphereCollider>().isTrigger = true;
  reach.AddComponent<Rigidbody>().isKinematic = true;
  reach.transform().SetPosition(Vec3(100, 0, 0));
  Frames(2);
  EXPECT_EQ(controller->currentHealth, 35);
  reach.SetActive(false);

  water.transform().SetPosition(FormPosition());
  Frames(2);
  EXPECT_EQ(controller->currentHealth, 0);
  EXPECT_TRUE(controller->isPlayerDead);
  EXPECT_FLOAT_EQ(model->playerHealthFiller.Get()->fillAmount(), 0.0f);

  // Dead already: another entry takes nothing more (and gives nothing back).
  water.transform().SetPosition(Vec3(100, 0, 0));
  Frames(2);
  water.transform().SetPosition(FormPosition());
  Frames(2);
  EXPECT_EQ(controller->currentHealth, 0);

  Seconds(4.5);
  EXPECT_TRUE(Active("/UI/Fail"));
  EXPECT_TRUE(out.Has("event USER_FAILED_LEVEL_1"));
}

// currentPlayer is an index into setup.forms: 0 is the robot, 1 the car, and 2, one past the end,
// means that the level is complete. A checkpoint that has fired is disabled.
TEST_F(LevelTriggerTest, CheckpointsAdvanceTheFormSequenceOnceEachAndTheLastCompletes) {
  setup.forms = {PlayerType::Robot, PlayerType::Car};
  StartWithPlayerColliders();
  ASSERT_EQ(controller->currentPlayer, 0);

  GameObject& first = Zone("Checkpoint1", Vec3(100, 0, 0));
  auto& checkpoint = first.AddComponent<FormCheckpoint>();
  Frames(1);
  first.transform().SetPosition(FormPosition());
  Frames(2);
  EXPECT_EQ(controller->currentPlayer, 1);
  EXPECT_TRUE(controller->isTransforming);
  EXPECT_FALSE(checkpoint.enabled());

  // The car appears inside the spent checkpoint, which does not fire again.
  Seconds(setup.duration + 0.5);
  ASSERT_FALSE(controller->isTransforming);
  ASSERT_EQ(controller->currentPlayerController.Get(), forms[PlayerType::Car]);
  EXPECT_EQ(controller->currentPlayer, 1);
  EXPECT_FALSE(controller->isLevelEnd);

  // A form that is not the current one (the hidden robot) is no arrival either.
  GameObject& last = Zone("Checkpoint2", Vec3(-100, 0, 0));
  last.AddComponent<FormCheckpoint>();
  // The robot has the same tag and the same kind of collider as the car, so the checkpoint has to
  // compare it with the current form. It must also stay unspent, because the car uses it below.
  GameObject& robot = forms[PlayerType::Robot]->gameObject();
  robot.SetActive(true);
  robot.transform().SetPosition(Vec3(-100, 0, 0));
  Frames(2);
  EXPECT_EQ(controller->currentPlayer, 1);
  robot.SetActive(false);

  last.transform().SetPosition(FormPosition());
  Frames(2);
  EXPECT_EQ(controller->currentPlayer, 2);
  EXPECT_TRUE(controller->isLevelEnd);  // past the last form: the level is complete
}

// MakeMeACar starts this transformation, not a checkpoint, so the index stays 0. An entry while it
// runs must neither advance the sequence nor spend the checkpoint. The player does not leave and
// come back, so the checkpoint has to act later on an overlap that began earlier.
TEST_F(LevelTriggerTest, ACheckpointReachedMidTransformationFiresWhenItIsOver) {
  setup.forms = {PlayerType::Robot, PlayerType::Flying};
  StartWithPlayerColliders();
  GameObject& zone = Zone("Checkpoint", Vec3(100, 0, 0));
  auto& checkpoint = zone.AddComponent<FormCheckpoint>();
  // The car stands where the robot was from the start of the transformation on.
  controller->MakeMeACar();
  ASSERT_TRUE(controller->isTransforming);
  zone.transform().SetPosition(FormPosition());
  Frames(2);
  EXPECT_EQ(controller->currentPlayer, 0);
  EXPECT_TRUE(checkpoint.enabled());

  // Half a second after the first transformation the checkpoint has fired. The sequence moves on
  // to index 1, Flying, even though the car is not in setup.forms.
  Seconds(setup.duration + 0.5);
  EXPECT_EQ(controller->currentPlayer, 1);
  EXPECT_FALSE(checkpoint.enabled());
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Flying);
}

// The designer content: every prefab builds, and the parts the components rely on are there.
TEST(TrafficPrefabs, EveryPrefabBuildsWithWhatItsComponentsNeed) {
  Engine engine;
  JsonSceneSource source(engine, "assets");
  std::vector<std::string> errors;
  for (const char* name : {"traffic/sedan", "traffic/taxi", "traffic/van"}) {
    SCOPED_TRACE(name);
    const GameObject* car = source.LoadPrefab(name, errors);
    ASSERT_NE(car, nullptr);
    const TrafficAI* ai = car->GetComponent<TrafficAI>();
    ASSERT_NE(ai, nullptr);
    ASSERT_EQ(ai->wheels.size(), 4u);
    for (const Ref<GameObject>& wheel : ai->wheels) {
      ASSERT_TRUE(wheel.Alive());
      EXPECT_TRUE(wheel.Get()->transform().IsChildOf(car->transform()));
    }
    EXPECT_NE(car->GetComponent<WaypointMover>(), nullptr);
  }
  for (const char* name : {"traffic/pedestrian_walker", "traffic/pedestrian_stroller"}) {
    SCOPED_TRACE(name);
    const GameObject* pedestrian = source.LoadPrefab(name, errors);
    ASSERT_NE(pedestrian, nullptr);
    EXPECT_EQ(pedestrian->tag(), "Passenger");
    EXPECT_NE(pedestrian->GetComponent<CharacterAnimScript>(), nullptr);
    EXPECT_NE(pedestrian->GetComponent<AudioSource>(), nullptr);
    Animation* animation = pedestrian->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    std::vector<std::string> states;
    for (const Ref<AnimationClip>& clip : animation->clips)
      states.emplace_back(clip.Get()->stateName());
    EXPECT_EQ(states, (std::vector<std::string>{"walk", "death"}));
  }
  const GameObject* water = source.LoadPrefab("traffic/water_fail_zone", errors);
  ASSERT_NE(water, nullptr);
  EXPECT_NE(water->GetComponent<LevelFailTrigger>(), nullptr);
  const GameObject* checkpoint = source.LoadPrefab("traffic/form_checkpoint", errors);
  ASSERT_NE(checkpoint, nullptr);
  EXPECT_NE(checkpoint->GetComponent<FormCheckpoint>(), nullptr);
  // errors.front() is evaluated only when the check fails, and then the list is not empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// What --check says of a car, a pedestrian and a checkpoint that lack their parts.
TEST(TrafficPrefabs, CheckNamesWhatACarPedestrianOrCheckpointIsMissing) {
  // The three prefabs parse but are short of what their components need. The car's one wheel
  // reference does lead to a child, W, so the complaint is about the number of wheels.
  TempDir dir;
  const auto prefabs = dir.path() / "assets" / "prefabs";
  std::filesystem::create_directories(prefabs);
  // The stream is a temporary, destroyed at the end of the statement. That closes the file, so its
  // content is written before CheckAssets reads it.
  std::ofstream(prefabs / "car.json")
      << R"({"name": "Car", "components": [{"type": "TrafficAI", "wheels": [{"ref": "/Car/W"}]}],
            "children": [{"name": "W"}]})";
  std::ofstream(prefabs / "walker.json")
      << R"({"name": "Walker", "tag": "Passenger", "components": [{"type": "CharacterAnimScript"}]})";
  std::ofstream(prefabs / "gate.json")
      << R"({"name": "Gate", "components": [{"type": "FormCheckpoint"}]})";
  std::vector<std::string> ours;
  for (const std::string& problem : CheckAssets(dir.path() / "assets"))
    if (problem.find("prefabs/") != std::string::npos) ours.push_back(problem);
  // The order is compared as well: the problems come by file name, car, gate, walker, although
  // walker.json was written before gate.json.
  EXPECT_EQ(ours, (std::vector<std::string>{
                      "assets/prefabs/car.json: /Car: TrafficAI.wheels: 1 wheels set; a traffic "
                      "car turns four",
                      "assets/prefabs/car.json: /Car: TrafficAI: no WaypointMover on the car's "
                      "object; it drives by one",
                      "assets/prefabs/car.json: /Car: TrafficAI: no trigger collider on the "
                      "car's object; the player could never stop it",
                      "assets/prefabs/gate.json: /Gate: FormCheckpoint: no trigger collider on "
                      "its object; the player could never reach it",
                      "assets/prefabs/walker.json: /Walker: CharacterAnimScript: no Animation "
                      "with a clip named \"death\" on its object",
                      "assets/prefabs/walker.json: /Walker: CharacterAnimScript: no AudioSource "
                      "on its object for the death sound",
                      "assets/prefabs/walker.json: /Walker: CharacterAnimScript: no trigger "
                      "collider on its object",
                  }));
}

}  // namespace
}  // namespace sb::testing

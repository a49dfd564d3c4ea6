// The transport and free scenes as shipped in assets/: loaded headless with the program's systems,
// their wiring checked (the model's references, ten levels in mode 0, markers, each route's
// checkpoints, fail zones under openings), a transport route played by setting the form down in
// its checkpoints, and falls into a pit and the river.

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "actors/form_checkpoint.h"
#include "actors/level_fail_trigger.h"
#include "gameplay_fixture.h"
#include "platform/audio/audio_system.h"
#include "platform/data/build_list.h"
#include "platform/data/scene_loader.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"

namespace sb {
namespace {

struct SceneCase {
  const char* scene;
  bool transport;  // levels are routes of checkpoints
};

const SceneCase kScenes[] = {{"Level1", true}, {"OpenWorld", false}};

void PrintTo(const SceneCase& c, std::ostream* os) {
  *os << c.scene;
}

class GameplayScenesTest : public testing::GameplayTest,
                           public ::testing::WithParamInterface<SceneCase> {
 protected:
  GameplayScenesTest() : assets("assets"), json(engine, assets) {
    engine.AddSystem<AudioSystem>();
    engine.AddSystem<PhysicsWorld>();
    NavMeshSystemDef nav;
    nav.cacheDirectory = dir.path() / "navmesh";
    engine.AddSystem<NavMeshSystem>(nav);
    engine.scenes().SetBuildList(ReadBuildList(assets).scenes);
    engine.scenes().SetSource(&json);
  }

  void LoadScene(const std::string& name, int level = 0) {
    store.SetInt(pref_keys::kSelectedLevel, level);
    std::string error;
    ASSERT_TRUE(engine.scenes().LoadSceneNow(name, &error)) << error;
    controller = GameplayController::Instance();
    ASSERT_NE(controller, nullptr);
    model = controller->gameplayModel.Get();
    ASSERT_NE(model, nullptr);
    spawner = SpawnController::Instance();
    ASSERT_NE(spawner, nullptr);
    ASSERT_FALSE(model->modes.empty());
    ASSERT_NE(model->modes[0].Get(), nullptr);
    mode = model->modes[0].Get()->modeModel.Get();
    ASSERT_NE(mode, nullptr);
  }

  LevelModel* Level(int i) {
    LevelController* c = mode->levelControllers.at(static_cast<std::size_t>(i)).Get();
    return c ? c->levelModel.Get() : nullptr;
  }

  // The level's checkpoints in the order its object holds them.
  static std::vector<FormCheckpoint*> Checkpoints(const LevelModel& level) {
    return level.gameObject().GetComponentsInChildren<FormCheckpoint>(true);
  }

  // The spawner's enemy markers: its direct children with a collider.
  std::vector<Vec3> Markers() const {
    std::vector<Vec3> out;
    for (const auto& child : spawner->gameObject().children())
      if (child->GetComponent<Collider>()) out.push_back(child->transform().position());
    return out;
  }

  Vec3 StartPosition() const {
    return spawner->spawnModel.Get()->spawnTransforms.at(0).Get()->position();
  }

  static float DistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
  }

  std::filesystem::path assets;
  JsonSceneSource json;
  ModeModel* mode = nullptr;
};

template <class T>
void ExpectSet(const Ref<T>& ref, const char* field) {
  EXPECT_NE(ref.Get(), nullptr) << "GameplayModel." << field;
}

template <class T>
void ExpectAllSet(const std::vector<Ref<T>>& refs, const char* field) {
  EXPECT_FALSE(refs.empty()) << "GameplayModel." << field;
  for (std::size_t i = 0; i < refs.size(); ++i)
    EXPECT_NE(refs[i].Get(), nullptr) << "GameplayModel." << field << "[" << i << "]";
}

TEST_P(GameplayScenesTest, TheControllerAndEveryModelReferenceAreWired) {
  LoadScene(GetParam().scene);
  EXPECT_NE(controller->currentBulletSpawn.Get(), nullptr);
  const GameplayModel& m = *model;
  ExpectSet(m.UILevelComplete, "UILevelComplete");
  ExpectSet(m.UILevelFail, "UILevelFail");
  ExpectSet(m.UIObjective, "UIObjective");
  ExpectSet(m.UIPause, "UIPause");
  ExpectSet(m.UIWarningLevelBoss, "UIWarningLevelBoss");
  ExpectSet(m.ConvertToRobotButton, "ConvertToRobotButton");
  ExpectSet(m.ConvertToCarButton, "ConvertToCarButton");
  ExpectSet(m.ConvertToFlyButton, "ConvertToFlyButton");
  ExpectSet(m.ConvertToAnimalButton, "ConvertToAnimalButton");
  ExpectSet(m.CoinAddObject, "CoinAddObject");
  ExpectSet(m.JumpButton, "JumpButton");
  ExpectSet(m.MiniMap, "MiniMap");
  ExpectSet(m.FadeImage, "FadeImage");
  ExpectSet(m.playerHealthFiller, "playerHealthFiller");
  ExpectSet(m.ObjectiveText, "ObjectiveText");
  ExpectSet(m.CompleteCongratulateText, "CompleteCongratulateText");
  ExpectSet(m.TargetCountText, "TargetCountText");
  ExpectSet(m.gameplayUI, "gameplayUI");
  ExpectSet(m.lastBulletTemplate, "lastBulletTemplate");
  ExpectSet(m.CarCamera, "CarCamera");
  ExpectSet(m.CharacterCamera, "CharacterCamera");
  ExpectSet(m.FlyingCamera, "FlyingCamera");
  ExpectSet(m.ButtonClick, "ButtonClick");
  ExpectSet(m.Music, "Music");
  ExpectSet(m.SuccessFX, "SuccessFX");
  ExpectSet(m.FailureFX, "FailureFX");
  ExpectSet(m.TypeWriterFX, "TypeWriterFX");
  ExpectSet(m.GroundSlamFX, "GroundSlamFX");
  ExpectSet(m.WhooshFX, "WhooshFX");
  ExpectSet(m.VoiceOverSource, "VoiceOverSource");
  ExpectAllSet(m.SuccessVoiceOvers, "SuccessVoiceOvers");
  ExpectAllSet(m.FailVoiceOvers, "FailVoiceOvers");
  ExpectAllSet(m.ObjectiveVoiceOvers, "ObjectiveVoiceOvers");
  ExpectAllSet(m.EnemyKillVoiceOvers, "EnemyKillVoiceOvers");
  ExpectAllSet(m.CharacterObjects, "CharacterObjects");
  ExpectAllSet(m.CarObjects, "CarObjects");
  ExpectAllSet(m.FlyingObjects, "FlyingObjects");
  ExpectAllSet(m.Enemies, "Enemies");
  ExpectAllSet(m.DancingRobots, "DancingRobots");
  ExpectAllSet(m.playersList, "playersList");
  ExpectAllSet(m.modes, "modes");
  EXPECT_FALSE(m.CongratulationStrings.empty());
  // Every form a level can ask for has an object for the default robot.
  for (PlayerType type : kTypes) {
    const auto it = m.players.find(type);
    ASSERT_NE(it, m.players.end()) << ToString(type);
    EXPECT_FALSE(it->second.empty()) << ToString(type);
  }
  const SpawnModel* spawn = spawner->spawnModel.Get();
  ASSERT_NE(spawn, nullptr);
  EXPECT_NE(spawn->EnemyParent.Get(), nullptr);
  ExpectAllSet(spawn->spawnTransforms, "(SpawnModel) spawnTransforms");
}

TEST_P(GameplayScenesTest, ModeZeroHoldsTenPlayableLevelsWithEnoughMarkers) {
  LoadScene(GetParam().scene);
  ASSERT_EQ(mode->levelControllers.size(), 10u);
  const std::vector<Vec3> markers = Markers();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    const LevelModel* level = Level(i);
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->levelObjective.empty());
    EXPECT_FALSE(level->players.empty());
    EXPECT_NE(level->spawnTransform.Get(), nullptr);
    EXPECT_GT(level->TotalEnemiesCount(), 0);
    EXPECT_GE(level->maximumEnemiesAtATime, 1);
    EXPECT_EQ(level->gameObject().activeSelf(), i == 0);  // the set-up activated level 0 only
    // Each marker spawns once a run; a level needs several per enemy it counts so that some are
    // always in the spawner's ring around the player.
    EXPECT_GE(markers.size(), 5u * static_cast<std::size_t>(level->TotalEnemiesCount()));
    if (!GetParam().transport) {
      EXPECT_TRUE(Checkpoints(*level).empty());  // free levels end by kills alone
    }
  }
}

// A fail zone is a trigger below the ground's surface, so it only works where the ground has a
// hole above it: straight down from above, somewhere over each zone, the first thing is the zone.
TEST_P(GameplayScenesTest, EveryFailZoneLiesUnderAnOpening) {
  LoadScene(GetParam().scene);
  Frames(1);
  int zones = 0;
  for (const GameObject* root : engine.scenes().GetActiveScene().rootObjects())
    for (const LevelFailTrigger* zone : root->GetComponentsInChildren<LevelFailTrigger>()) {
      ++zones;
      const GameObject& object = zone->gameObject();
      const BoxCollider* box = object.GetComponent<BoxCollider>();
      ASSERT_NE(box, nullptr) << object.Path();
      const Vec3 centre = object.transform().TransformPoint(box->center);
      const Vec3 size = box->size.get() * object.transform().lossyScale();
      bool open = false;
      for (float fx : {-0.25f, 0.25f})
        for (float fz : {-0.25f, 0.25f}) {
          const Vec3 from(centre.x + fx * size.x, 40.0f, centre.z + fz * size.z);
          const auto hit = Physics::Raycast(from, Vec3(0.0f, -1.0f, 0.0f), 80.0f);
          open |= hit && &hit->collider->gameObject() == &object;
        }
      EXPECT_TRUE(open) << object.Path();
    }
  EXPECT_GT(zones, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, GameplayScenesTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.scene); });

// Checkpoint k is reached by form k of the sequence and moves the level on; the one after the
// last form completes it. They lie along the route in that order, each farther from the start.
TEST_F(GameplayScenesTest, EachRouteHasOneCheckpointPerFormInOrderWithMarkersAlongIt) {
  LoadScene("Level1");
  const std::vector<Vec3> markers = Markers();
  const Vec3 start = StartPosition();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    const LevelModel* level = Level(i);
    ASSERT_NE(level, nullptr);
    const std::vector<FormCheckpoint*> checkpoints = Checkpoints(*level);
    ASSERT_EQ(checkpoints.size(), level->players.size());
    Vec3 previous = start;
    float distance = 0.0f;
    int alongRoute = 0;
    for (const FormCheckpoint* c : checkpoints) {
      EXPECT_EQ(c->gameObject().parent(), &level->gameObject());
      bool trigger = false;
      for (const Collider* collider : c->gameObject().GetComponents<Collider>())
        trigger |= collider->isTrigger;
      EXPECT_TRUE(trigger) << c->gameObject().Path();
      const Vec3 at = c->gameObject().transform().position();
      EXPECT_GT(glm::length(at - start), distance) << c->gameObject().Path();
      distance = glm::length(at - start);
      alongRoute += static_cast<int>(std::count_if(markers.begin(), markers.end(), [&](Vec3 m) {
        return DistanceToSegment(m, previous, at) <= static_cast<float>(spawner->maximumRadius);
      }));
      previous = at;
    }
    EXPECT_GE(alongRoute, 2 * level->TotalEnemiesCount());
  }
}

// A form standing on a bridge or a road over a river or a pit sinks a little into it on a hard
// landing (a slam): a fail zone that reaches that close under the surface fails a level that was
// being played right. (The river's used to reach 0.2 m under the bridge's deck.)
TEST_F(GameplayScenesTest, NoFailZoneReachesJustUnderASurfaceAboveIt) {
  constexpr float kSink = 0.5f;
  for (const char* scene : {"Level1", "GamePlay", "OpenWorld"}) {
    SCOPED_TRACE(scene);
    LoadScene(scene);
    std::vector<const Collider*> zones, solids;
    engine.scenes().ForEachObject(false, [&](GameObject& o) {
      const bool fails = o.GetComponent<LevelFailTrigger>() != nullptr;
      for (const Collider* c : o.GetComponents<Collider>()) {
        if (!c->enabled()) continue;
        if (c->isTrigger && fails)
          zones.push_back(c);
        else if (!c->isTrigger && !o.GetComponent<Rigidbody>())
          solids.push_back(c);
      }
      return true;
    });
    if (std::string(scene) == "Level1") {
      EXPECT_GE(zones.size(), 10u);
    }
    for (const Collider* zone : zones) {
      const Bounds z = zone->bounds();
      for (const Collider* solid : solids) {
        const Bounds s = solid->bounds();
        const bool over = s.min.x < z.max.x && s.max.x > z.min.x && s.min.z < z.max.z &&
                          s.max.z > z.min.z && s.max.y > z.max.y;
        if (over) {
          EXPECT_LE(z.max.y, s.max.y - kSink) << zone->gameObject().Path() << " reaches under the "
                                              << "top of " << solid->gameObject().Path();
        }
      }
    }
  }
}

TEST_F(GameplayScenesTest, OnlyTheChosenLevelsCheckpointsAreInPlay) {
  LoadScene("Level1", 3);
  for (int i = 0; i < 10; ++i)
    for (const FormCheckpoint* c : Checkpoints(*Level(i)))
      EXPECT_EQ(c->gameObject().activeInHierarchy(), i == 3) << c->gameObject().Path();
}

// Level index 0 of the transport scene, [Robot, Car]: the robot set down in the first
// checkpoint becomes the car there, and the car set down in the second completes the level.
TEST_F(GameplayScenesTest, PassingTheCheckpointsOfARouteCompletesTheLevel) {
  LoadScene("Level1", 0);
  const LevelModel* level = Level(0);
  ASSERT_EQ(level->players, (std::vector<PlayerType>{PlayerType::Robot, PlayerType::Car}));
  const std::vector<FormCheckpoint*> checkpoints = Checkpoints(*level);
  ASSERT_EQ(checkpoints.size(), 2u);
  controller->StartGame();
  Seconds(0.5);

  auto placeInto = [&](const FormCheckpoint* c) {
    GameObject& form = controller->currentPlayerController.Get()->gameObject();
    const Vec3 at = c->gameObject().transform().position() + Vec3(0.0f, 0.2f, 0.0f);
    form.transform().SetPosition(at);
    if (auto* body = form.GetComponent<Rigidbody>()) body->MovePosition(at);
  };
  placeInto(checkpoints[0]);
  Seconds(0.5);
  EXPECT_EQ(controller->currentPlayer, 1);
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Car);
  EXPECT_FALSE(controller->isLevelEnd);

  Seconds(3.0);  // the transformation
  ASSERT_FALSE(controller->isTransforming);
  placeInto(checkpoints[1]);
  Seconds(0.5);
  EXPECT_TRUE(controller->isLevelEnd);
  Seconds(6.0);  // the celebration, then the window
  EXPECT_TRUE(model->UILevelComplete.Get()->activeSelf());
  EXPECT_FALSE(model->UILevelFail.Get()->activeSelf());
  // The window tells the run: no kills on a route, the completion's coins, the time played.
  EXPECT_EQ(model->CompleteCoinsText.Get()->text, "+1000");
  EXPECT_THAT(model->CompleteStatsText.Get()->text, ::testing::StartsWith("Kills 0     Time 0:"));
}

// Off the road: a form that falls into a pit or the river dies there and the level fails.
TEST_F(GameplayScenesTest, FallingIntoAPitOrTheRiverFailsTheLevel) {
  const struct {
    Vec3 at;
    const char* message;
  } drops[] = {{{30.0f, -1.0f, 330.0f}, "You fell into a pit."},
               {{-60.0f, -1.0f, 400.0f}, "You fell into the water."}};
  for (const auto& [at, message] : drops) {
    SCOPED_TRACE(::testing::Message() << at.x << "," << at.z);
    LoadScene("Level1", 0);
    controller->StartGame();
    Seconds(0.5);
    GameObject& form = controller->currentPlayerController.Get()->gameObject();
    form.transform().SetPosition(at);
    form.GetComponent<Rigidbody>()->MovePosition(at);
    Seconds(0.5);
    EXPECT_TRUE(controller->isPlayerDead);
    EXPECT_EQ(controller->currentHealth, 0);
    Seconds(6.0);  // the death effect, then the fail steps
    EXPECT_TRUE(model->UILevelFail.Get()->activeSelf());
    EXPECT_FALSE(model->UILevelComplete.Get()->activeSelf());
    EXPECT_EQ(model->FailMessageText.Get()->text, message);
  }
}

}  // namespace
}  // namespace sb

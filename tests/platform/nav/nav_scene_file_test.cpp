/*
 * Checks that navigation described in a JSON scene works through a normal scene load, with no
 * explicit bake. The fixture points the engine's scene manager at a temporary assets folder; each
 * test writes a scene there and then loads it by name. One test follows a valid scene from baked
 * mesh to walking agent, the other expects a failed load and reads its error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "nav_fixture.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/nav/nav_mesh_settings.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

// Navigation as designers write it: settings and agents in a scene file, baked as it loads.
class NavSceneFileTest : public NavTest {
 protected:
  NavSceneFileTest() {
    // An ofstream does not create missing folders, so Write depends on this one.
    std::filesystem::create_directories(root / "assets" / "scenes");
    source = std::make_unique<JsonSceneSource>(engine, root / "assets");
    engine.scenes().SetSource(source.get());
  }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(root / "assets" / "scenes" / (name + ".json")) << text;
  }

  // Declared before root, which is initialised from its path.
  TempDir temp{"sb-nav"};
  std::filesystem::path root = temp.path();
  std::unique_ptr<JsonSceneSource> source;
};

TEST_F(NavSceneFileTest, TheSceneIsBakedAsItLoadsWithItsSettingsAndAgents) {
  Write("Level", R"({"objects": [
    {"name": "Navigation", "components": [{"type": "NavMeshSettings", "agentRadius": 1.0}]},
    {"name": "Ground", "transform": {"scale": [3, 1, 3]},
     "components": [{"type": "MeshCollider", "primitive": "Plane"}]},
    {"name": "Block", "transform": {"position": [0, 1, 0]},
     "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]},
    {"name": "Enemy", "transform": {"position": [-8, 1, 0]},
     "components": [{"type": "BoxCollider"},
                    {"type": "NavMeshAgent", "speed": 5, "stoppingDistance": 1.5,
                     "autoBraking": false, "angularSpeed": 360, "acceleration": 20,
                     "radius": 0.4, "height": 1.8, "updateRotation": false}]}
  ]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Level"));
  // The block's face is at x = 2, so a 1 m radius starts the mesh near x = 3; the probe at 2.45
  // reaches 2.65 at most.
  EXPECT_EQ(nav.lastBake().scene, "Level");
  // The wider agent radius keeps the mesh 1 m off the block.
  EXPECT_FALSE(nav.SamplePosition(Vec3(2.45f, 0, 0), Vec3(0.2f)).has_value());
  auto* agent = engine.scenes().FindByPath("/Enemy")->GetComponent<NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->isOnNavMesh());  // its own box collider is no obstacle
  // These values differ from a new agent's defaults (speed 3.5, braking on), so a field the loader
  // skipped would show.
  EXPECT_FLOAT_EQ(agent->speed, 5.0f);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 1.5f);
  EXPECT_FALSE(agent->autoBraking);
  EXPECT_FALSE(agent->updateRotation);
  EXPECT_FLOAT_EQ(agent->radius, 0.4f);

  // A copy (a spawned enemy) has the designer's values and is an agent of its own.
  GameObject& copy = engine.Instantiate(agent->gameObject(), Vec3(8, 0, 4), Quat(1, 0, 0, 0));
  auto* second = copy.GetComponent<NavMeshAgent>();
  EXPECT_FLOAT_EQ(second->speed, 5.0f);
  EXPECT_TRUE(second->isOnNavMesh());
  EXPECT_EQ(nav.agentCount(), 2);
  ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));
  // Remaining distance is infinite until the path is planned, so this can't pass early; 1.6 is
  // just over the stopping distance of 1.5.
  ASSERT_TRUE(FramesUntil([&] { return agent->remainingDistance() < 1.6f; }));
  // Also covers angularSpeed, acceleration and height, which have no check of their own above.
  EXPECT_NE(ComponentRegistry::Get().Of(*agent)->dumpState(*agent).find(
                "speed=5 angularSpeed=360 acceleration=20 stoppingDistance=1.5 autoBraking=0 "
                "radius=0.4 height=1.8 updateRotation=0 hasPath=1"),
            std::string::npos);
}

// Both mistakes must appear in one error string, so loading can't give up at the first.
TEST_F(NavSceneFileTest, WrongFieldTypesAreLoadErrorsNamingTheField) {
  Write("Bad", R"({"objects": [
    {"name": "Navigation", "components": [{"type": "NavMeshSettings", "cellSize": "fine"}]},
    {"name": "Enemy", "components": [{"type": "NavMeshAgent", "autoBraking": "yes"}]}
  ]})");
  std::string error;
  EXPECT_FALSE(engine.scenes().LoadSceneNow("Bad", &error));
  EXPECT_NE(error.find("/Navigation: NavMeshSettings.cellSize: expected a number"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("/Enemy: NavMeshAgent.autoBraking: expected true or false"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace sb::testing

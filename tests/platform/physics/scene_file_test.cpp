/*
 * Writes small JSON scenes to a temporary directory and loads them through the engine's scene
 * manager, then checks the resulting colliders and bodies by overlap queries, stepping and error
 * text. The fixture installs the source before a test runs, so a test must write its scene before
 * loading it by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "physics_fixture.h"
#include "platform/data/scene_loader.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

// Physics components as designers write them, through the scene loader.
class SceneFileTest : public PhysicsTest {
 protected:
  SceneFileTest() {
    // An output stream doesn't create missing directories, so they must exist before the first
    // Write.
    std::filesystem::create_directories(root / "assets" / "scenes");
    source = std::make_unique<JsonSceneSource>(engine, root / "assets");
    engine.scenes().SetSource(source.get());
  }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // load reads it.
    std::ofstream(root / "assets" / "scenes" / (name + ".json")) << text;
  }

  TempDir temp{"sb-physics"};
  // Initialised from temp, so it must stay declared after it.
  std::filesystem::path root = temp.path();
  std::unique_ptr<JsonSceneSource> source;
};

TEST_F(SceneFileTest, FieldsEnabledFlagsAndLayersComeFromTheFile) {
  Write("Level", R"({"objects": [
    {"name": "Ground", "components": [{"type": "MeshCollider", "primitive": "Plane"}]},
    {"name": "Marker", "transform": {"position": [3, 0, 0]},
     "components": [{"type": "BoxCollider", "enabled": false, "size": [1, 2, 1]}]},
    {"name": "Zone", "layer": 4, "transform": {"position": [0, 1, 0]},
     "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2}]},
    {"name": "Ball", "transform": {"position": [0, 5, 0]},
     "components": [{"type": "SphereCollider", "center": [0, 0.25, 0], "radius": 0.5},
                    {"type": "Rigidbody", "mass": 2, "drag": 0.1}]},
    {"name": "Pillar", "transform": {"position": [-6, 0, 0]},
     "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 3, "direction": 7}]}
  ]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Level"));
  // The query centre lies inside Marker's box, which spans y -1 to 1; only its disabled flag keeps
  // it out.
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(3, 0.5f, 0), 0.6f)), std::vector<std::string>{"Ground"});
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0, 1, 0), 0.1f, LayerBit(4))),
            std::vector<std::string>{"Zone"});
  Steps(150);
  GameObject* ball = engine.scenes().FindByPath("/Ball");
  // Sphere centre 0.25 above the origin, radius 0.5: the origin rests at 0.5 - 0.25.
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);  // its sphere rests on the plane
  EXPECT_FLOAT_EQ(ball->GetComponent<Rigidbody>()->mass, 2.0f);
  EXPECT_TRUE(log.Contains(
      "/Pillar: CapsuleCollider has direction 7, which is not 0, 1 or 2 (using 1, Y)"));
  // Upright, the capsule tops out at 1.5 and the query reaches down to 1.45; lying down it would
  // reach only 0.4.
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(-6, 1.55f, 0), 0.1f)),
            std::vector<std::string>{"Pillar"});  // standing up, 3 tall
}

TEST_F(SceneFileTest, WrongValuesAreLoadErrorsNamingTheField) {
  Write("Bad", R"({"objects": [
    {"name": "Crate", "components": [{"type": "BoxCollider", "size": "big"},
                                     {"type": "Rigidbody", "isKinematic": 3}]}
  ]})");
  std::string error;
  EXPECT_FALSE(engine.scenes().LoadSceneNow("Bad", &error));
  // Both bad fields must appear in the one string, so loading can't stop at the first.
  EXPECT_NE(error.find("/Crate: BoxCollider.size: expected an array of 3 numbers"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("/Crate: Rigidbody.isKinematic: expected true or false"), std::string::npos)
      << error;
}

}  // namespace
}  // namespace sb::testing

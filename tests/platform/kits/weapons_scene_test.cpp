/*
 * Writes a prefab and a level as JSON into a temporary assets folder, loads the level through the
 * real scene loader, then plays it and checks that the parts found each other. The fixture points
 * the engine's scene manager at that folder, so the files must be written before the scene is
 * loaded. One level exercises the launcher, missile, damage holder, minimap, waypoint mover and
 * star burst together, and its later checks depend on the time the earlier steps have used up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data/scene_loader.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/kits/star_burst/star_burst.h"
#include "platform/kits/waypoint_mover/waypoint_mover.h"
#include "platform/kits/weapons/damage_holder.h"
#include "platform/ui/rect_transform.h"
#include "testing/temp_dir.h"
#include "weapons_fixture.h"

namespace sb::testing {
namespace {

// The kit's components as designers write them, through the scene loader.
class WeaponsSceneTest : public WeaponsTest {
 protected:
  // The folders have to exist before Write opens a file in them, since an output stream creates
  // files but not directories.
  WeaponsSceneTest() {
    std::filesystem::create_directories(root / "assets" / "scenes");
    std::filesystem::create_directories(root / "assets" / "prefabs" / "shots");
    source = std::make_unique<JsonSceneSource>(engine, root / "assets");
    engine.scenes().SetSource(source.get());
  }
  // The path is relative to the assets folder. The temporary stream closes at the end of the
  // statement, so the text is on disk before the loader looks for it.
  void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(root / "assets" / file) << text;
  }
  static std::string Dump(const Component& c) {
    return ComponentRegistry::Get().Of(c)->dumpState(c);
  }

  // Declared before root, which is initialised from its path.
  TempDir temp{"sb-weapons"};
  std::filesystem::path root = temp.path();
  std::unique_ptr<JsonSceneSource> source;
};

TEST_F(WeaponsSceneTest, ALevelFileWiresTheKitTogether) {
  Write("prefabs/shots/missile.json", R"({"name": "Missile", "components": [
    {"type": "HomingMissile", "speed": 40, "turnRate": 270, "lifeTime": 4, "hitMask": -1},
    {"type": "WeaponDamage", "damage": 100, "explosionRadius": 0}]})");
  // The missile deals 100 and the drone has 100 hit points, so one hit kills. The lock marker
  // starts inactive, so finding it active later shows that the launcher switched it on.
  Write("scenes/Level.json", R"({"objects": [
    {"name": "Jet", "components": [{"type": "Rigidbody", "isKinematic": true},
                                   {"type": "BoxCollider", "size": [4, 1, 6]}],
     "children": [
       {"name": "Rack", "components": [{"type": "Launcher",
         "projectile": {"prefab": "shots/missile"}, "fireRate": 1,
         "muzzles": [{"ref": "/Jet/Rack/Left"}, {"ref": "/Jet/Rack/Right"}],
         "targetTag": "Enemy", "lockTime": 0.5, "lockAngle": 20, "lockRange": 200,
         "showHUD": true, "lockMarker": {"ref": "/Canvas/Lock"}}],
        "children": [{"name": "Left", "transform": {"position": [-2, 0, 4]}},
                     {"name": "Right", "transform": {"position": [2, 0, 4]}}]}]},
    {"name": "Drone", "tag": "Enemy", "transform": {"position": [0, 0, 60]},
     "components": [{"type": "BoxCollider", "size": [3, 3, 3]},
                    {"type": "DamageHolder", "hitPoints": 100},
                    {"type": "MinimapMarker", "size": [12, 12]}]},
    {"name": "Path", "children": [{"name": "A", "transform": {"position": [50, 0, 0]}},
                                  {"name": "B", "transform": {"position": [50, 0, 20]}}]},
    {"name": "Car", "transform": {"position": [50, 0, 0]},
     "components": [{"type": "WaypointMover", "speed": 10, "loopType": "PingPong",
                     "waypoints": [{"ref": "/Path/A"}, {"ref": "/Path/B"}]}]},
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Lock", "rect": {"sizeDelta": [40, 40]}, "active": false},
      {"name": "Map", "rect": {"sizeDelta": [200, 200]}, "components": [
        {"type": "Minimap", "target": {"ref": "/Jet"}, "uiRoot": {"ref": "/Canvas/Map"},
         "mapArea": {"ref": "/Canvas/Map"}, "worldRadius": 100, "rotateWithTarget": false}]},
      {"name": "Stars", "rect": {}, "components": [{"type": "StarBurst", "starCount": 5}]}]}
  ]})");
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Level", &error)) << error;
  auto* launcher = engine.scenes().FindByPath("/Jet/Rack")->GetComponent<Launcher>();
  auto* drone = engine.scenes().FindByPath("/Drone");
  // The drone is destroyed during the test, and a Ref can still be asked about it afterwards where
  // the plain pointer can't.
  const Ref<GameObject> droneRef(drone);
  auto* map = engine.scenes().FindByPath("/Canvas/Map")->GetComponent<Minimap>();
  auto* car = engine.scenes().FindByPath("/Car")->GetComponent<WaypointMover>();

  // 26 steps of 0.02 s are 0.52 s, just past the lockTime of 0.5.
  Steps(26);  // half a second in view
  EXPECT_EQ(launcher->currentTarget(), drone);
  EXPECT_TRUE(engine.scenes().FindByPath("/Canvas/Lock")->activeSelf());
  EXPECT_EQ(Dump(*launcher),
            "targetTag=\"Enemy\" target=/Drone candidate=/Drone locked=1 lockProgress=1 shots=0 "
            "showHUD=1");
  ASSERT_EQ(map->markerCount(), 1u);
  // The map is 200 wide for a world radius of 100, so one metre is one unit and the drone 60 m
  // ahead sits at y = 60.
  EXPECT_NEAR(map->MarkerIcon(*drone)->anchoredPosition.y, 60.0f, 1e-3f);
  EXPECT_EQ(StarBurst::Instance()->stars().size(), 5u);

  launcher->Shoot();
  // The missile flies from z = 4 to the drone's face at 58.5, which takes about 1.4 s at 40 m/s
  // and fits in these 2 s.
  Steps(100);
  EXPECT_FALSE(droneRef.Alive());
  EXPECT_EQ(map->markerCount(), 0u);
  EXPECT_EQ(launcher->currentTarget(), nullptr);
  EXPECT_EQ(car->targetIndex(), 0);  // at B after 2 seconds, on the way back to A
  // Just the first 24 characters are compared, which leaves the values after them free to vary.
  EXPECT_EQ(Dump(*car).substr(0, 24), "speed=10 targetIndex=0 p");
}

}  // namespace
}  // namespace sb::testing

/*
 * Checks where a minimap puts its marker icons and when those icons hide, disappear or come back.
 * The fixture builds a canvas with a map area and a player, and each test adds the map and the
 * marked objects in the order it needs. Tests move objects, step a frame so that the map catches
 * up, then compare icon positions with world offsets from the player.
 */
#include "platform/kits/minimap/minimap.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace sb::testing {
namespace {

// A 200 x 200 map in the middle of the screen showing 50 m around the player: 2 units a metre.
class MinimapTest : public EngineTest {
 public:
  MinimapTest() {
    SetScreenSize(kReferenceResolution);
    GameObject& canvas = Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    root = &Create("MapRoot", &canvas);
    root->AddComponent<RectTransform>().sizeDelta = Vec2(200.0f);
    player = &Create("Player");
  }
  Minimap& Map() {
    auto& map = Create("Minimap").AddComponent<Minimap>();
    map.uiRoot = Ref<GameObject>(root);
    map.mapArea = Ref<RectTransform>(root->GetComponent<RectTransform>());
    map.worldRadius = 50.0f;
    map.SetTarget(player);
    return map;
  }
  GameObject& Enemy(const Vec3& position) {
    GameObject& e = Create("Enemy");
    e.transform().SetPosition(position);
    e.AddComponent<MinimapMarker>().color = Vec4(1, 0, 0, 1);
    return e;
  }
  // A failed ASSERT_NE leaves only this helper, so the calling test carries on after a missing
  // icon.
  static void ExpectAt(const RectTransform* icon, Vec2 at) {
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->gameObject().activeSelf());
    EXPECT_NEAR(icon->anchoredPosition.x, at.x, 1e-3f);
    EXPECT_NEAR(icon->anchoredPosition.y, at.y, 1e-3f);
  }
  GameObject* root = nullptr;
  GameObject* player = nullptr;
};

TEST_F(MinimapTest, MarkersFollowTheirObjectsAroundTheTurningTarget) {
  GameObject& early = Enemy(Vec3(10, 0, 20));  // enabled before there was a map
  Minimap& map = Map();
  GameObject& late = Enemy(Vec3(-5, 0, 0));
  Frames(1);
  ASSERT_EQ(map.markerCount(), 2u);
  ExpectAt(map.MarkerIcon(early), Vec2(20, 40));
  ExpectAt(map.MarkerIcon(late), Vec2(-10, 0));
  EXPECT_EQ(map.MarkerIcon(early)->gameObject().GetComponent<Image>()->color, Vec4(1, 0, 0, 1));
  EXPECT_EQ(map.MarkerIcon(early)->transform().parent(), &root->transform());

  // Both move 10 m along Z, so the first icon stays put. The other object is now at (-5, -10) m
  // from the player, which gives (-10, -20) on the map.
  early.transform().SetPosition(Vec3(10, 0, 30));
  player->transform().SetPosition(Vec3(0, 0, 10));
  Frames(1);
  ExpectAt(map.MarkerIcon(early), Vec2(20, 40));
  ExpectAt(map.MarkerIcon(late), Vec2(-10, -20));

  // Facing +X, what lies to the player's right is straight up the map.
  player->transform().SetEulerAngles(Vec3(0, 90, 0));
  // This is 20 m along +X from the player: straight ahead while the map turns with them, hence (0,
  // 40), and to the right once it doesn't, hence (40, 0).
  early.transform().SetPosition(Vec3(20, 0, 10));
  Frames(1);
  ExpectAt(map.MarkerIcon(early), Vec2(0, 40));
  map.rotateWithTarget = false;
  Frames(1);
  ExpectAt(map.MarkerIcon(early), Vec2(40, 0));

  // Beyond the radius: on the edge, or hidden.
  early.transform().SetPosition(Vec3(200, 0, 10));
  // 200 m would be 400 units out, but the edge lies at 50 m x 2 = 100.
  Frames(1);
  ExpectAt(map.MarkerIcon(early), Vec2(100, 0));
  map.clampToEdge = false;
  Frames(1);
  EXPECT_FALSE(map.MarkerIcon(early)->gameObject().activeSelf());
}

TEST_F(MinimapTest, MarkersAreRemovedAtOnceAndGoWithTheirObjects) {
  Minimap& map = Map();
  GameObject& shot = Enemy(Vec3(0, 0, 10));
  GameObject& gone = Enemy(Vec3(0, 0, 20));
  GameObject& away = Enemy(Vec3(0, 0, 30));
  Frames(1);
  // Refs are taken while the icons exist, so Alive() can still be asked after they are destroyed.
  const Ref<GameObject> shotIcon(map.MarkerIcon(shot)->gameObject());
  const Ref<GameObject> goneIcon(map.MarkerIcon(gone)->gameObject());

  shot.GetComponent<MinimapMarker>()->RemoveMarker();
  // Removal hides the icon and drops the marker within the call; the icon object itself is gone by
  // the next frame.
  EXPECT_FALSE(shotIcon.Get()->activeSelf());
  EXPECT_FALSE(map.HasMarker(shot));
  EXPECT_EQ(map.markerCount(), 2u);
  shot.SetActive(false);
  shot.SetActive(true);  // re-enabling does not bring it back
  Frames(1);
  EXPECT_FALSE(shotIcon.Alive());
  EXPECT_FALSE(map.HasMarker(shot));

  engine.Destroy(gone);
  // Unlike a destroyed object, a disabled one keeps its marker and icon, merely hidden, so one
  // marker remains.
  away.SetActive(false);
  Frames(2);
  EXPECT_FALSE(goneIcon.Alive());
  EXPECT_EQ(map.markerCount(), 1u);
  EXPECT_FALSE(map.MarkerIcon(away)->gameObject().activeSelf());
  away.SetActive(true);
  Frames(1);
  ExpectAt(map.MarkerIcon(away), Vec2(0, 60));

  map.SetUIVisible(false);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_FALSE(map.uiVisible());
  map.SetUIVisible(true);
  EXPECT_TRUE(root->activeInHierarchy());
}

}  // namespace
}  // namespace sb::testing

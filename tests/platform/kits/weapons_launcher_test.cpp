/*
 * Checks how a launcher picks and locks a target, limits its shots, hands the lock to missiles and
 * shows all this on screen. The first frame with a target in view makes it the candidate, further
 * frames build up the lock time, and only then does it become the current target. One fixture
 * supplies a launcher on a shooter's body with a bullet template; a second adds a canvas, markers
 * and an aim camera on top. Counts of frames matter throughout, at 60 to the second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "weapons_fixture.h"

namespace sb::testing {
namespace {

class LauncherTest : public WeaponsTest {
 public:
  // Building the shooter here, in the initialiser list, works because the base class with its
  // engine is complete by then, and a reference member must be bound at once.
  LauncherTest() : launcher(Shooter(BulletTemplate().gameObject())) {
    launcher.lockTime = 1.0f;
    launcher.lockAngle = 30.0f;
    launcher.lockRange = 100.0f;
  }
  Launcher& launcher;
};

TEST_F(LauncherTest, LocksOnTheNearestTaggedTargetAfterItsLockTimeAndLosesItOnUnlock) {
  HitLog& far = Target("Far", Vec3(0, 0, 60));
  HitLog& near = Target("Near", Vec3(5, 0, 40));
  // The closest of all, so only its tag keeps it from being picked.
  Target("Untagged", Vec3(0, 0, 20), "Untagged");
  Target("Aside", Vec3(30, 0, 10));   // 72 degrees off the launcher's forward
  Target("Beyond", Vec3(0, 0, 150));  // out of range

  Frames(1);
  EXPECT_EQ(launcher.candidate(), &near.gameObject());
  EXPECT_EQ(launcher.currentTarget(), nullptr);
  // The frame that picked the candidate adds nothing to the lock, so a lock of 1 s takes 1 + 60
  // frames.
  Frames(59);  // 59 / 60 s in view
  EXPECT_EQ(launcher.currentTarget(), nullptr);
  EXPECT_NEAR(launcher.lockProgress(), 59.0f / 60.0f, 1e-3f);
  Frames(1);
  EXPECT_EQ(launcher.currentTarget(), &near.gameObject());

  // A nearer target coming into view does not take over a lock.
  HitLog& nearer = Target("Nearer", Vec3(0, 0, 30));
  Frames(5);
  EXPECT_EQ(launcher.currentTarget(), &near.gameObject());

  launcher.Unlock();
  EXPECT_EQ(launcher.currentTarget(), nullptr);
  EXPECT_EQ(launcher.candidate(), nullptr);
  Frames(1);  // picks again, the nearest now, and times the lock afresh
  EXPECT_EQ(launcher.candidate(), &nearer.gameObject());
  Frames(59);
  EXPECT_EQ(launcher.currentTarget(), nullptr);
  Frames(1);
  EXPECT_EQ(launcher.currentTarget(), &nearer.gameObject());
  (void)far;
}

TEST_F(LauncherTest, DropsATargetThatLeavesViewLosesItsTagOrGoes) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> change;
  };
  // Each change breaks one condition alone: (40, 0, 5) is well within 100 m but far off to the
  // side, while (0, 0, 101) is straight ahead but too far.
  const Case cases[] = {
      {"leaves the cone", [](GameObject& t) { t.transform().SetPosition(Vec3(40, 0, 5)); }},
      {"leaves the range", [](GameObject& t) { t.transform().SetPosition(Vec3(0, 0, 101)); }},
      {"is untagged", [](GameObject& t) { t.SetTag("Untagged"); }},
      {"is deactivated", [](GameObject& t) { t.SetActive(false); }},
      {"is destroyed", [this](GameObject& t) { engine.Destroy(t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ref<GameObject> target(Target("Target", Vec3(0, 0, 20)).gameObject());
    launcher.Unlock();
    // One frame to pick the target and 60 to lock it; the Unlock() above makes each case start
    // from nothing.
    Frames(61);
    ASSERT_EQ(launcher.currentTarget(), target.Get());
    c.change(*target.Get());
    Frames(1);
    EXPECT_EQ(launcher.currentTarget(), nullptr);
    EXPECT_EQ(launcher.candidate(), nullptr);
    // Only the destroyed target is gone by now. The others must be cleared away so that they
    // cannot be picked in the next case.
    if (GameObject* left = target.Get()) engine.Destroy(*left);
    Frames(1);
  }
}

TEST_F(LauncherTest, FireRateLimitsShotsAndMuzzlesTakeTurns) {
  launcher.fireRate = 5.0f;
  GameObject& left = Create("Left", &launcher.gameObject());
  left.transform().SetLocalPosition(Vec3(-1, 0, 2));
  GameObject& right = Create("Right", &launcher.gameObject());
  right.transform().SetLocalPosition(Vec3(1, 0, 2));
  right.transform().SetLocalEulerAngles(Vec3(0, 10, 0));
  launcher.muzzles = {Ref<Transform>(left.transform()), Ref<Transform>(right.transform())};

  std::vector<Vec3> starts;
  // Five shots a second leave 0.2 s, or 12 frames, between them: frames 0, 12, 24, 36 and 48 fire,
  // and the next would be due at frame 60, after the loop.
  for (int frame = 0; frame < 60; ++frame) {  // a second of holding the trigger
    const int before = launcher.shotCount();
    launcher.Shoot();
    if (launcher.shotCount() > before) {
      // Read before the next frame moves the shot, so its position is still that of the muzzle.
      const Transform& shot = launcher.lastShot()->transform();
      starts.push_back(shot.position());
      // The shot is already in the list, so an odd size means the first, third or fifth: the left
      // muzzle's turn.
      const Transform& muzzle = starts.size() % 2 == 1 ? left.transform() : right.transform();
      EXPECT_LT(glm::length(shot.forward() - muzzle.forward()), 1e-4f);
    }
    Frames(1);
  }
  EXPECT_EQ(launcher.shotCount(), 5);
  ASSERT_EQ(starts.size(), 5u);
  EXPECT_NEAR(starts[0].x, -1.0f, 1e-4f);
  EXPECT_NEAR(starts[1].x, 1.0f, 1e-4f);
  EXPECT_NEAR(starts[2].x, -1.0f, 1e-4f);
}

TEST_F(LauncherTest, MissilesGetTheLockedTargetOnlyOnceLocked) {
  launcher.projectile = Ref<GameObject>(MissileTemplate().gameObject());
  launcher.fireRate = 0.0f;
  HitLog& target = Target("Target", Vec3(0, 0, 50));
  Frames(1);
  launcher.Shoot();
  EXPECT_EQ(launcher.lastShot()->GetComponent<HomingMissile>()->target(), nullptr);
  // Without a target the first missile flies straight, about 30 m in this second, and so does not
  // reach the box at 50 m before the second shot.
  Frames(60);
  launcher.Shoot();
  EXPECT_EQ(launcher.lastShot()->GetComponent<HomingMissile>()->target(), &target.gameObject());
  // The shooter is the body the launcher is mounted on.
  EXPECT_EQ(launcher.lastShot()->GetComponent<HomingMissile>()->shooter(),
            &launcher.transform().parent()->gameObject());
}

class LauncherHudTest : public LauncherTest {
 public:
  LauncherHudTest() {
    SetScreenSize(kReferenceResolution);
    GameObject& canvas = Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    auto marker = [&](const char* name) {
      GameObject& o = Create(name, &canvas);
      auto& rect = o.AddComponent<RectTransform>();
      rect.sizeDelta = Vec2(40.0f);
      return Ref<RectTransform>(rect);
    };
    launcher.crosshair = marker("Crosshair");
    launcher.aimMarker = marker("Aim");
    launcher.lockMarker = marker("Lock");
    // The lock's progress is read back from this image's fill amount.
    auto& fill = launcher.aimMarker.Get()->gameObject().AddComponent<Image>();
    fill.type = ImageType::Filled;
    camera = &Create("Camera").transform();
    camera->SetPosition(Vec3(0, 0, -10));
    launcher.SetAimCamera(camera, 60.0f);
  }
  static bool Shown(const Ref<RectTransform>& r) { return r.Get()->gameObject().activeSelf(); }
  static Vec2 At(const Ref<RectTransform>& r) { return r.Get()->pivotPosition(); }
  Transform* camera = nullptr;
};

TEST_F(LauncherHudTest, MarkersFollowTheTargetOnScreenAndHideWithTheHud) {
  HitLog& target = Target("Target", Vec3(10, 0, 40));
  Frames(1);
  EXPECT_TRUE(Shown(launcher.crosshair));
  EXPECT_TRUE(Shown(launcher.aimMarker));
  EXPECT_FALSE(Shown(launcher.lockMarker));
  // The muzzle points straight ahead along the camera's view: the screen's centre.
  EXPECT_NEAR(At(launcher.crosshair).x, 640.0f, 0.01f);
  EXPECT_NEAR(At(launcher.crosshair).y, 360.0f, 0.01f);
  // 10 m aside at 50 m in front of the camera, vertical field of view 60 degrees.
  const float expectedX = 640.0f + 10.0f / 50.0f / std::tan(glm::radians(30.0f)) * 360.0f;
  // The offset is 0.2 / 0.577 * 360, about 125, so x is near 765. Half the screen's height scales
  // x as well, since the field of view is vertical.
  EXPECT_NEAR(At(launcher.aimMarker).x, expectedX, 0.05f);
  EXPECT_NEAR(At(launcher.aimMarker).y, 360.0f, 0.05f);

  // 30 frames in all, the first of which only picks: 29 / 60 = 0.483, hence the tolerance.
  Frames(29);
  EXPECT_NEAR(launcher.aimMarker.Get()->gameObject().GetComponent<Image>()->fillAmount(), 0.5f,
              0.02f);
  Frames(31);
  EXPECT_FALSE(Shown(launcher.aimMarker));
  EXPECT_TRUE(Shown(launcher.lockMarker));
  EXPECT_NEAR(At(launcher.lockMarker).x, expectedX, 0.05f);

  // A point behind the camera can still project onto the screen, so it has to be hidden
  // explicitly.
  camera->SetEulerAngles(Vec3(0, 180, 0));  // the target is behind the camera now
  Frames(1);
  EXPECT_FALSE(Shown(launcher.lockMarker));
  camera->SetEulerAngles(Vec3(0.0f));

  launcher.ShowHUD(false);
  EXPECT_FALSE(Shown(launcher.crosshair));
  EXPECT_FALSE(Shown(launcher.lockMarker));
  // An update while the HUD is off must not bring the markers back.
  Frames(1);
  EXPECT_FALSE(Shown(launcher.crosshair));
  launcher.ShowHUD(true);
  // Both markers are expected without a frame in between, and the lock has outlasted the hidden
  // HUD.
  EXPECT_TRUE(Shown(launcher.crosshair));
  EXPECT_TRUE(Shown(launcher.lockMarker));

  // A deactivated launcher (its form put away) hides its display and forgets its lock.
  launcher.gameObject().SetActive(false);
  EXPECT_FALSE(Shown(launcher.crosshair));
  EXPECT_FALSE(Shown(launcher.lockMarker));
  EXPECT_EQ(launcher.candidate(), nullptr);
  (void)target;
}

}  // namespace
}  // namespace sb::testing

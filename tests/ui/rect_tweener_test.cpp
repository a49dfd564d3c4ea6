/*
 * Drives RectTweener through scale, position and rotation, and checks the whoosh it plays when a
 * pass ends. MakeTweener prepares an inactive object, activation starts the motion, and frames of
 * 0.05 s advance it, so twenty frames make one second. Value() reads back the property the tweener
 * moves, while Played() and plays() show the sounds. The whoosh comes from two lookups, the main
 * menu's first and then the gameplay one.
 */
#include "ui/rect_tweener.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

using Type = RectTweener::TweenType;
constexpr double kRectDt = 0.05;

class RectTweenTest : public UiMotionTest {
 protected:
  // The object is inactive until the test activates it, so fields such as ease or isSound can
  // still be changed on the returned tweener.
  RectTweener& MakeTweener(Type type, Vec3 start, Vec3 end, float delay = 0.0f,
                           float duration = 1.0f) {
    GameObject& o = Inactive("Rect", true);
    RectTweener& r = o.AddComponent<RectTweener>();
    r.tweenType = type;
    r.startVector = start;
    r.endVector = end;
    r.delay = delay;
    r.duration = duration;
    return r;
  }
  // Position is read from the RectTransform's anchored position, the others from the plain
  // transform.
  static Vec3 Value(const RectTweener& r) {
    const Transform& t = r.transform();
    switch (r.tweenType) {
      case Type::Scale:
        return t.localScale();
      case Type::Position:
        return r.gameObject().GetComponent<RectTransform>()->anchoredPosition3D();
      case Type::Rotation:
        return t.localEulerAngles();
    }
    return {};
  }
  // The main menu's whoosh (and a different gameplay one), as the scene's controllers give them.
  void InstallWhooshes(bool menu, bool gameplay) {
    // A false flag leaves an earlier lookup in place; it doesn't remove it.
    if (menu)
      SetWhooshLookup(WhooshOwner::MainMenu,
                      [c = Ref<AudioClip>(MakeClip("menu_whoosh"))] { return c; });
    if (gameplay)
      SetWhooshLookup(WhooshOwner::Gameplay,
                      [c = Ref<AudioClip>(MakeClip("game_whoosh"))] { return c; });
  }
};

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// middle is the plain average of start and end, so these cases also pin the default ease as
// linear.
struct MotionCase {
  Type type;
  Vec3 start, middle, end;
};

TEST_F(RectTweenTest, EachTypeSetsItsStartAtOnceAndReachesItsEndAfterDelayAndDuration) {
  const MotionCase cases[] = {
      {Type::Scale, {0, 0, 1}, {0.5f, 0.75f, 1}, {1, 1.5f, 1}},
      {Type::Position, {-200, 10, 0}, {-100, 10, 5}, {0, 10, 10}},
      {Type::Rotation, {0, 0, 10}, {0, 0, 50}, {0, 0, 90}},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    RectTweener& r = MakeTweener(c.type, c.start, c.end, 0.5f, 1.0f);
    r.gameObject().SetActive(true);
    EXPECT_EQ(r.rect.Get(), r.gameObject().GetComponent<RectTransform>());
    ExpectNear(Value(r), c.start);
    // Ten frames use up the 0.5 s delay, the next ten reach half of the 1 s motion and ten more
    // finish it. The last ten check that the end value holds.
    Frames(10, kRectDt);
    ExpectNear(Value(r), c.start);
    Frames(10, kRectDt);
    ExpectNear(Value(r), c.middle);
    Frames(10, kRectDt);
    ExpectNear(Value(r), c.end);
    Frames(10, kRectDt);
    ExpectNear(Value(r), c.end);
  }
}

TEST_F(RectTweenTest, PassesEaseAndRotateModeOn) {
  RectTweener& eased = MakeTweener(Type::Position, {0, 0, 0}, {100, 0, 0});
  eased.ease = Ease::InQuad;
  RectTweener& turning = MakeTweener(Type::Rotation, {0, 0, 0}, {0, 0, 360});
  turning.rotateMode = RotateMode::FastBeyond360;
  eased.gameObject().SetActive(true);
  turning.gameObject().SetActive(true);
  Frames(5, kRectDt);
  // A quarter of the way, InQuad gives 0.25 squared, or 6.25 of the 100 units.
  EXPECT_NEAR(Value(eased).x, 100.0f * 0.25f * 0.25f, 1e-3f);
  // The turn is linear: a quarter of 360 degrees. As orientations, 0 and 360 are equal, so a
  // shortest-way turn has nothing to do.
  EXPECT_NEAR(Value(turning).z, 90.0f, 1e-2f);  // the Fast mode would not turn at all
}

TEST_F(RectTweenTest, LoopRestartsEachPassAndNeverPlaysTheWhoosh) {
  // Both clips are available and isSound is set, so the silence can only come from isLoop.
  InstallWhooshes(true, true);
  RectTweener& r = MakeTweener(Type::Position, {0, 0, 0}, {100, 0, 0});
  r.isLoop = true;
  r.isSound = true;
  r.gameObject().SetActive(true);
  Frames(50, kRectDt);  // 2.5 passes
  EXPECT_NEAR(Value(r).x, 50.0f, 1e-3f);
  Frames(200, kRectDt);
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(tweens.IsTweening(*r.rect.Get()));
}

TEST_F(RectTweenTest, PlaysTheMainMenuWhooshOnceAtTheEndOfThePass) {
  InstallWhooshes(true, true);
  RectTweener& r = MakeTweener(Type::Scale, {0, 0, 1}, {1, 1, 1}, 0.3f, 0.5f);
  r.isSound = true;
  r.gameObject().SetActive(true);
  // Delay and duration make 0.8 s, or 16 frames: after 15 the pass is still running, and the next
  // one ends it.
  Frames(15, kRectDt);
  EXPECT_TRUE(Played().empty());
  Frames(1, kRectDt);
  ASSERT_EQ(Played(), std::vector<std::string>{"menu_whoosh"});
  EXPECT_NEAR(plays().front().time, 0.8, 1e-6);
  EXPECT_TRUE(plays().front().oneShot);
  EXPECT_NE(r.gameObject().GetComponent<AudioSource>(), nullptr);
  Frames(40, kRectDt);
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(RectTweenTest, WhooshComesFromTheMenuThenTheGameplayModel) {
  struct Case {
    bool isSound, menu, gameplay;
    std::vector<std::string> played;
    // The AudioSource depends on isSound alone: the third row has no clip to play but still gets
    // one.
    bool addsSource;
  };
  const Case cases[] = {
      {true, true, true, {"menu_whoosh"}, true},
      {true, false, true, {"game_whoosh"}, true},
      {true, false, false, {}, true},
      {false, true, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.isSound << c.menu << c.gameplay);
    // Empty functions clear the lookups of the row before, which InstallWhooshes would otherwise
    // leave active.
    SetWhooshLookup(WhooshOwner::MainMenu, {});
    SetWhooshLookup(WhooshOwner::Gameplay, {});
    InstallWhooshes(c.menu, c.gameplay);
    // Drops the sounds recorded for earlier rows, so that Played() covers this one only.
    audio.silent()->Clear();
    RectTweener& r = MakeTweener(Type::Scale, {1, 1, 1}, {2, 2, 2}, 0.0f, 0.2f);
    r.isSound = c.isSound;
    r.gameObject().SetActive(true);
    Frames(10, kRectDt);
    EXPECT_EQ(Played(), c.played);
    EXPECT_EQ(r.gameObject().GetComponent<AudioSource>() != nullptr, c.addsSource);
  }
}

// A lookup that exists but returns an empty Ref counts the same as none, so the gameplay clip is
// used.
TEST_F(RectTweenTest, ALookupWithoutAClipFallsThrough) {
  SetWhooshLookup(WhooshOwner::MainMenu, [] { return Ref<AudioClip>(); });
  SetWhooshLookup(WhooshOwner::Gameplay,
                  [c = Ref<AudioClip>(MakeClip("game_whoosh"))] { return c; });
  RectTweener& r = MakeTweener(Type::Scale, {1, 1, 1}, {2, 2, 2}, 0.0f, 0.1f);
  r.isSound = true;
  r.gameObject().SetActive(true);
  Frames(5, kRectDt);
  EXPECT_EQ(Played(), std::vector<std::string>{"game_whoosh"});
}

TEST_F(RectTweenTest, ReactivationJumpsBackAndTheKilledPassStaysSilent) {
  InstallWhooshes(true, false);
  RectTweener& r = MakeTweener(Type::Position, {0, 0, 0}, {100, 0, 0});
  r.isSound = true;
  GameObject& o = r.gameObject();
  o.SetActive(true);
  Frames(10, kRectDt);
  ExpectNear(Value(r), {50, 0, 0});
  o.SetActive(false);
  o.SetActive(true);
  ExpectNear(Value(r), {0, 0, 0});
  // The restart is at 0.5 s, so this reaches 1.1 s; the first pass would have ended at 1.0 s. The
  // new pass is at 0.6 of its way and ends at 1.5 s, with the only whoosh.
  Frames(12, kRectDt);  // past where the first pass would have ended
  ExpectNear(Value(r), {60, 0, 0});
  EXPECT_TRUE(Played().empty());
  Frames(8, kRectDt);
  ExpectNear(Value(r), {100, 0, 0});
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_NEAR(plays().front().time, 1.5, 1e-6);
}

TEST_F(RectTweenTest, ActivationKillsOtherTweensOnTheRectangleAndItsTransform) {
  RectTweener& r = MakeTweener(Type::Position, {0, 0, 0}, {100, 0, 0});
  GameObject& o = r.gameObject();
  o.SetActive(true);
  // It has five seconds to run and no frame passes before the check, so time can't have finished
  // it.
  Tween spin = tween::LocalRotate(o.transform(), {0, 0, 90}, 5.0f);
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_FALSE(spin.IsActive());
}

TEST_F(RectTweenTest, WithoutARectangleWarnsAndDoesNothing) {
  GameObject& o = Inactive("Plain");
  RectTweener& r = o.AddComponent<RectTweener>();
  // Differs from the object's scale of 1, so a start value written to the plain transform's scale
  // would show.
  r.startVector = Vec3(3.0f);
  o.SetActive(true);
  Frames(30, kRectDt);
  EXPECT_EQ(o.transform().localScale(), Vec3(1.0f));
  EXPECT_EQ(tweens.LiveCount(), 0u);
  EXPECT_TRUE(log.Contains("RectTweener on /Plain has no RectTransform to move"));
}

}  // namespace
}  // namespace sb::testing

/*
 * Steps a sprite animation frame by frame and compares the names of the sprites its Image shows.
 * Activation shows the first sprite and starts a routine that advances through the list and wraps
 * round; deactivation stops it. The tests without sprites or without an Image count the engine's
 * running routines to see that none is left behind.
 */
#include "ui/sprite_animation_manager.h"

#include <gtest/gtest.h>

#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

class SpriteAnimationTest : public UiMotionTest {
 protected:
  SpriteAnimationTest() {
    for (const char* name : {"s0", "s1", "s2"}) {
      // Assets takes over the sprite and the fixture keeps only references, so the destructor has
      // to remove each one from Assets again.
      auto& s = static_cast<Sprite&>(Assets::Add(std::make_unique<Sprite>(name, 8, 8)));
      frames.emplace_back(&s);
    }
  }
  ~SpriteAnimationTest() override {
    for (const Ref<Sprite>& s : frames)
      if (Sprite* p = s.Get()) Assets::Remove(*p);
  }
  SpriteAnimationManager& MakeAnimation(std::vector<Ref<Sprite>> sprites) {
    GameObject& o = Inactive("Anim", true);
    image = &o.AddComponent<Image>();
    SpriteAnimationManager& m = o.AddComponent<SpriteAnimationManager>();
    m.sprites = std::move(sprites);
    return m;
  }
  // An Image without a sprite reads as "none", so a trace can show that too.
  std::string Shown() const {
    const Sprite* s = image->sprite.Get();
    return s ? s->name() : "none";
  }
  // The sprite shown after each of n frames, separated by spaces.
  std::string Trace(int n, double dt = kFrame) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      Frames(1, dt);
      out += (i ? " " : "") + Shown();
    }
    return out;
  }

  std::vector<Ref<Sprite>> frames;
  Image* image = nullptr;
};

TEST_F(SpriteAnimationTest, AtSixtyFramesASecondShowsANewSpriteEverySecondFrame) {
  SpriteAnimationManager& m = MakeAnimation(frames);
  Frames(3);  // a steady frame rate before it starts
  m.gameObject().SetActive(true);
  EXPECT_EQ(m.targetImage.Get(), image);
  EXPECT_EQ(Shown(), "s0");
  // s0 is already up before the first traced frame, so it appears only once here; from then on
  // each sprite lasts two frames, and s2 is followed by s0 again.
  EXPECT_EQ(Trace(8), "s0 s1 s1 s2 s2 s0 s0 s1");
}

TEST_F(SpriteAnimationTest, NearTimeScaleZeroItChangesEveryFrame) {
  engine.time().SetTimeScale(0.0001f);
  SpriteAnimationManager& m = MakeAnimation(frames);
  Frames(3);
  m.gameObject().SetActive(true);
  // s0 was set on activation, and the first frame already replaces it with s1.
  EXPECT_EQ(Trace(4), "s1 s2 s0 s1");
}

TEST_F(SpriteAnimationTest, RestartsAtTheFirstSpriteAndStopsWithItsObject) {
  SpriteAnimationManager& m = MakeAnimation(frames);
  GameObject& o = m.gameObject();
  Frames(1);
  o.SetActive(true);
  Trace(3);
  EXPECT_EQ(Shown(), "s1");
  o.SetActive(false);
  // Six frames are three times as long as a sprite lasts, so a routine still running would have
  // changed the picture.
  EXPECT_EQ(Trace(6), "s1 s1 s1 s1 s1 s1");
  o.SetActive(true);
  EXPECT_EQ(Shown(), "s0");
  // The index names the sprite to show next, so it is 1 while s0, at position 0, is on screen.
  EXPECT_EQ(m.index(), 1);
}

TEST_F(SpriteAnimationTest, WithoutSpritesDoesNothingAndEndsAfterAFrame) {
  SpriteAnimationManager& m = MakeAnimation({});
  // Gives the Image a sprite beforehand, so that the last check can tell it was left untouched.
  image->sprite = frames[2];
  m.gameObject().SetActive(true);
  // The routine starts even with an empty list, and ends by itself on the next frame.
  EXPECT_EQ(engine.routines().RunningCount(), 1u);
  Frames(1);
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
  EXPECT_EQ(Shown(), "s2");
}

TEST_F(SpriteAnimationTest, WithoutAnImageWarnsAndStops) {
  GameObject& o = Inactive("Bare");
  SpriteAnimationManager& m = o.AddComponent<SpriteAnimationManager>();
  m.sprites = frames;
  o.SetActive(true);
  Frames(3);
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
  EXPECT_TRUE(log.Contains("SpriteAnimationManager on /Bare has no Image to animate"));
}

}  // namespace
}  // namespace sb::testing

#include "ui/lock_badge.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

class LockBadgeTest : public UiMotionTest {
 protected:
  // A level button with its lock inside, as a scene builds it: inactive until set up.
  void Build(bool interactable) {
    GameObject& level = Inactive("Level", true);
    levelButton = &level.AddComponent<Button>();
    levelButton->interactable = interactable;
    GameObject& lock = Create("Lock", &level);
    lockImage = &lock.AddComponent<Image>();
    badge = &lock.AddComponent<LockBadge>();
    level.SetActive(true);
  }
  Button* levelButton = nullptr;
  Image* lockImage = nullptr;
  LockBadge* badge = nullptr;
};

TEST_F(LockBadgeTest, ShowsWhileItsButtonIsLockedAndFollowsTheUnlock) {
  Build(false);
  EXPECT_EQ(badge->button.Get(), levelButton);  // found above it, without wiring
  EXPECT_TRUE(lockImage->enabled());

  levelButton->interactable = true;  // the screen unlocks the level in its Update
  Frames(1);
  EXPECT_FALSE(lockImage->enabled());

  levelButton->interactable = false;
  Frames(1);
  EXPECT_TRUE(lockImage->enabled());
}

TEST_F(LockBadgeTest, AnOpenChoiceOrALockWithNoButtonShowsNoLock) {
  Build(true);
  EXPECT_FALSE(lockImage->enabled());

  GameObject& stray = Inactive("Stray");
  Image& image = stray.AddComponent<Image>();
  LockBadge& alone = stray.AddComponent<LockBadge>();
  stray.SetActive(true);
  Frames(1);
  EXPECT_FALSE(alone.button);
  EXPECT_FALSE(image.enabled());
}

}  // namespace
}  // namespace sb::testing

/*
 * Checks the main menu's first launch, later launches, banners, back key, exit dialog and links.
 * Build wires a MainMenu to the fixture's objects and activates it, and the frame after that
 * completes its start. The welcome bonus is followed through the store, the label and the two
 * screens, while ads and links are read as recorded lines. The stored bonus flag decides which
 * screen opens first.
 */
#include "menus/main_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/menu_fixture.h"
#include "platform/input/input.h"
#include "platform/ui/text.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

using ::testing::ElementsAre;

class MainMenuTest : public testing::MenuTest {
 protected:
  MainMenuTest() {
    engine.AddSystem<InputSystem>();
    menuScreen = &Create("MenuScreen");
    welcome = &Create("WelcomeBonus");
    welcome->SetActive(false);
    exitDialog = &Create("ExitDialog");
    exitDialog->SetActive(false);
    label = &Create("Coins").AddComponent<Text>();
  }

  // Fields are filled in while the root is inactive, so the menu first wakes with its references
  // set. Stored coins and the bonus flag have to be in place before this call or the first frame.
  MainMenu& Build() {
    GameObject& root = Create("MainMenu");
    root.SetActive(false);
    MainMenu& menu = root.AddComponent<MainMenu>();
    menu.ExitDialog = Ref<GameObject>(exitDialog);
    menu.coins = Ref<Text>(label);
    menu.welcomeBonus = Ref<GameObject>(welcome);
    menu.menuScreen = Ref<GameObject>(menuScreen);
    root.SetActive(true);
    return menu;
  }

  GameObject* menuScreen = nullptr;
  GameObject* welcome = nullptr;
  GameObject* exitDialog = nullptr;
  Text* label = nullptr;
};

TEST_F(MainMenuTest, FirstLaunchPaysTheWelcomeBonusThreeRealSecondsAfterCollecting) {
  MainMenu& menu = Build();
  Frames(1);
  EXPECT_EQ(MainMenu::mainMenu.Get(), &menu);
  EXPECT_FALSE(menuScreen->activeSelf());
  EXPECT_TRUE(welcome->activeSelf());
  EXPECT_EQ(label->text, "0");

  menu.WelcomeBonusOff();
  menu.WelcomeBonusOff();            // a second press while counting pays nothing more
  GameTime().SetTimeScale(0.0001f);  // real time: a slowed game doesn't delay it
  // 170 frames are about 2.83 s and the 11 below make it about 3.02 s, so the payment falls
  // between the two checks.
  Frames(170);
  EXPECT_EQ(store.GetInt(pref_keys::kCoins), 0);
  EXPECT_TRUE(welcome->activeSelf());
  Frames(11);
  EXPECT_EQ(store.GetInt(pref_keys::kCoins), 1000);
  EXPECT_EQ(store.GetInt(pref_keys::kWelcomeBonus), 1);
  // Reads what would survive a sudden stop, showing that the coins and the flag were both flushed.
  // With only one of them on disk, a restart could pay twice or lose the bonus.
  EXPECT_EQ(store.IntAfterPowerCut(pref_keys::kCoins), 1000);
  EXPECT_EQ(store.IntAfterPowerCut(pref_keys::kWelcomeBonus), 1);
  EXPECT_EQ(label->text, "1000");
  EXPECT_TRUE(menuScreen->activeSelf());
  EXPECT_FALSE(welcome->activeSelf());

  menu.WelcomeBonusOff();  // paid once per saved state
  Frames(200);
  EXPECT_EQ(store.GetInt(pref_keys::kCoins), 1000);
}

TEST_F(MainMenuTest, SecondLaunchShowsTheMenuAndTheStoredBalance) {
  store.SetInt(pref_keys::kWelcomeBonus, 1);
  store.SetInt(pref_keys::kCoins, 1530);
  Build();
  Frames(1);
  EXPECT_TRUE(menuScreen->activeSelf());
  EXPECT_FALSE(welcome->activeSelf());
  EXPECT_EQ(label->text, "1530");
}

TEST_F(MainMenuTest, WelcomeBonusDoesNotWrapANearlyFullBalance) {
  // Only 647 below the largest 32-bit value, so adding 1000 would overflow. The balance stops at
  // the maximum instead.
  store.SetInt(pref_keys::kCoins, 2147483000);
  MainMenu& menu = Build();
  Frames(1);
  menu.WelcomeBonusOff();
  Frames(200);
  EXPECT_EQ(store.GetInt(pref_keys::kCoins), 2147483647);
}

// The ad service isn't initialized here, so the banner calls end in log messages and the recorded
// output stays empty.
TEST_F(MainMenuTest, StartLogsTheScreenAndBannersOnlyLogBeforeTheService) {
  Build();
  Frames(1);
  EXPECT_TRUE(HasLog("Banner Object is Null, Cannot show BannerAds. "));
  EXPECT_TRUE(HasLog("Cannot Hide Banner, Object is Null"));
  EXPECT_TRUE(TakeLines().empty());  // nothing reached the service, no event went out
  EXPECT_EQ(GameTime().timeScale(), 1.0f);
}

TEST_F(MainMenuTest, BannerRequestsOnActivationStartAndPlay) {
  ads.Initialize(true);
  AdsUtility::initBannerObjects();
  TakeLines();
  MainMenu& menu = Build();
  Frames(1);
  // Activation and the first frame are taken together, which is why the normal banner is requested
  // twice.
  EXPECT_THAT(TakeLines(), ElementsAre("ad banner show 0 normal", "ad banner hide rectangle",
                                       "ad banner show 0 normal"));
  menu.PlayBtn();
  EXPECT_THAT(TakeLines(), ElementsAre("ad interstitial 1", "ad banner hide normal",
                                       "ad banner show 1 rectangle"));
}

TEST_F(MainMenuTest, BackKeyOpensTheExitDialogOnAndroidOnly) {
  Build();
  Frames(1);
  Input::Installed()->TapKey(Key::Escape);
  Frames(2);
  EXPECT_FALSE(exitDialog->activeSelf());
  EXPECT_TRUE(TakeLines().empty());

  app.platform = RuntimePlatform::Android;
  // The dialog is closed by hand between the taps to show that the key works again. Each tap runs
  // two frames yet gives a single ad, so a press counts once.
  for (int press = 0; press < 2; ++press) {
    exitDialog->SetActive(false);
    Input::Installed()->TapKey(Key::Escape);
    Frames(2);
    EXPECT_TRUE(exitDialog->activeSelf());
    EXPECT_THAT(TakeLines(), ElementsAre("ad interstitial 0"));
  }
}

TEST_F(MainMenuTest, ExitAndLinks) {
  MainMenu& menu = Build();
  Frames(1);
  // Exit only opens the dialog; the quit is requested after the confirmation in YesExit.
  menu.Exit();
  EXPECT_TRUE(exitDialog->activeSelf());
  EXPECT_FALSE(ApplicationQuit::requested());
  menu.YesExit();
  EXPECT_TRUE(ApplicationQuit::requested());

  TakeLines();
  menu.MoreFunBtn();
  menu.RateUsLink();
  menu.PrivacyPolicy();
  const std::vector<std::string> lines = TakeLines();
  ASSERT_EQ(lines.size(), 3u);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
  // opener runs in report mode and writes each address as a line.
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("url https://", 0), 0u) << line;
}

}  // namespace
}  // namespace sb

/*
 * Drives MainMenuController through its start-up wait, level cards, level choice and coin label.
 * The fixture first creates the panels, the cards and a scroll view with real sizes; Build then
 * adds the model, wires it to them and activates the controller. Tests set stored values, the
 * clock or the device before Build when start-up has to see them. Time is stepped in frames of a
 * sixtieth of a second, so the frame counts below are chosen to land just before or after a delay.
 */
#include "menus/main_menu_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/menu_fixture.h"
#include "platform/audio/audio_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "ui/whoosh.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

using ::testing::ElementsAre;

class MainMenuControllerTest : public testing::MenuTest {
 protected:
  MainMenuControllerTest() {
    engine.AddSystem<AudioSystem>();
    canvas = &Create("Canvas");
    canvas->AddComponent<Canvas>();
    menuPanel = &Create("Menu", canvas);
    menuPanel->SetActive(false);
    levels = &Create("Levels", canvas);
    levels->SetActive(false);
    loading = &Create("Loading", canvas);
    loading->SetActive(false);
    consent = &Create("Consent", canvas);
    consent->SetActive(false);
    coinText = &Create("CoinText", canvas).AddComponent<Text>();

    GameObject& view = Create("Scroll", levels);
    // The view is 500 wide and the content 1500, which leaves 1000 to scroll. A normalized
    // position of 0.2 thus means a shift of 200. The left pivot and anchors make the content start
    // at its left edge, at position 0.
    view.AddComponent<RectTransform>().sizeDelta = Vec2(500.0f, 200.0f);
    scroll = &view.AddComponent<ScrollRect>();
    GameObject& content = Create("Content", &view);
    RectTransform& contentRect = content.AddComponent<RectTransform>();
    contentRect.sizeDelta = Vec2(1500.0f, 200.0f);
    contentRect.pivot = Vec2(0.0f, 0.5f);
    contentRect.anchorMin = contentRect.anchorMax = Vec2(0.0f, 0.5f);
    scroll->content = Ref<RectTransform>(&contentRect);
    scroll->vertical = false;
    for (int i = 0; i < 5; ++i)
      cards.push_back(&Create("Card" + std::to_string(i), &content).AddComponent<Button>());
  }

  // The root stays inactive while components are added, so the controller doesn't wake before its
  // model and references are set. Switching it on at the end starts it with everything in place.
  MainMenuController& Build() {
    GameObject& root = Create("StartScreen");
    root.SetActive(false);
    model = &root.AddComponent<MainMenuModel>();
    model->UIMainMenu = Ref<GameObject>(menuPanel);
    model->UILevelSelection = Ref<GameObject>(levels);
    model->UILoadingScreen = Ref<GameObject>(loading);
    model->UIConsent = Ref<GameObject>(consent);
    for (Button* card : cards) model->levelCards.emplace_back(card);
    model->levelSelectionRect = Ref<ScrollRect>(scroll);
    AudioSource& click = root.AddComponent<AudioSource>();
    click.clip = Ref<AudioClip>(&whoosh);
    // Keeps the source silent on activation, so a play count of 1 after Play() comes from the
    // button click.
    click.playOnAwake = false;
    model->ButtonClick = Ref<AudioSource>(&click);
    model->WhooshFX = Ref<AudioClip>(&whoosh);
    model->coinText = Ref<Text>(coinText);
    MainMenuController& controller = root.AddComponent<MainMenuController>();
    controller.mainMenuModel = Ref<MainMenuModel>(model);
    root.SetActive(true);
    return controller;
  }

  GameObject* canvas = nullptr;
  GameObject* menuPanel = nullptr;
  GameObject* levels = nullptr;
  GameObject* loading = nullptr;
  GameObject* consent = nullptr;
  Text* coinText = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<Button*> cards;
  MainMenuModel* model = nullptr;
  AudioClip whoosh{"whoosh", 0.3f};
};

// The steps lie at 2048 and 3072 MB, both inclusive: 2047 still gives level 0, 2048 gives 1, 3071
// gives 1 and 3072 gives 2.
TEST(MainMenuQuality, MemoryInMegabytesGivesTheLevel) {
  const std::vector<std::pair<int, int>> cases = {{512, 0},  {2047, 0}, {2048, 1},
                                                  {3071, 1}, {3072, 2}, {16384, 2}};
  for (const auto& [memory, level] : cases)
    EXPECT_EQ(MainMenuController::QualityForMemory(memory), level) << memory << " MB";
}

TEST_F(MainMenuControllerTest, CreationSetsTheQualityFromTheDevice) {
  Device small(DeviceDef{.memoryMb = 2048});
  // Replaces the fixture's device until the end of the test. It has to happen before Build, since
  // the quality is set on creation.
  ScopedService<Device> scope(small);
  Build();
  EXPECT_EQ(small.qualityLevel(), 1);
}

TEST_F(MainMenuControllerTest, LoadingScreenClosesAfterTwoRealSecondsAndRevealsTheMenu) {
  store.SetInt(pref_keys::kCoins, 1530);
  GameTime().SetTimeScale(0.0001f);
  GameTime().SetFixedDeltaTime(0.5f);
  Build();
  EXPECT_EQ(GameTime().timeScale(), 1.0f);
  EXPECT_EQ(GameTime().fixedDeltaTime(), 0.02f);
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_EQ(coinText->text, "1530");
  // 119 frames are about 1.98 s, just short of the two seconds; the two frames further down bring
  // it to about 2.02 s.
  Frames(119);
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_FALSE(menuPanel->activeSelf());
  Frames(2);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_TRUE(menuPanel->activeSelf());
}

TEST_F(MainMenuControllerTest, OpenConsentDialogKeepsTheMenuHidden) {
  consent->SetActive(true);
  Build();
  Frames(150);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_FALSE(menuPanel->activeSelf());
}

TEST_F(MainMenuControllerTest, LevelCardsUpToTheUnlockedCountAndTheScrollTween) {
  MainMenuController& controller = Build();
  // About 2.17 s, enough for the loading screen to close, so Play() starts from the visible menu.
  Frames(130);
  controller.Play();
  EXPECT_TRUE(levels->activeSelf());
  EXPECT_FALSE(menuPanel->activeSelf());
  EXPECT_EQ(model->ButtonClick.Get()->playCount(), 1);
  EXPECT_THAT(TakeLines(), ElementsAre("ad interstitial 1"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cards[i]->interactable, i == 0) << i;

  Frames(11);  // 0.18 s: still inside the 0.2 s delay
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
  // At 31 frames, about 0.52 s, the tween is under way; at 46 frames, about 0.77 s, it has
  // arrived. Its target of 0.2 matches one unlocked card out of five.
  Frames(20);
  EXPECT_GT(scroll->horizontalNormalizedPosition(), 0.0f);
  EXPECT_LT(scroll->horizontalNormalizedPosition(), 0.2f);
  Frames(15);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.2f, 1e-4f);

  // The saved value is a count here: 3 opens cards 0, 1 and 2. With no key saved, one card is
  // open.
  store.SetInt(pref_keys::kUnlockedLevels, 3);
  controller.InitializeLevelSelection();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cards[i]->interactable, i < 3) << i;

  controller.BackToMainMenu();
  EXPECT_FALSE(levels->activeSelf());
  EXPECT_TRUE(menuPanel->activeSelf());
}

TEST_F(MainMenuControllerTest, NoCardsIsNotADivisionByZero) {
  MainMenuController& controller = Build();
  model->levelCards.clear();
  controller.InitializeLevelSelection();
  // A full second outlasts the delay and the tween. A NaN from dividing by the empty list would
  // fail the comparison below, as NaN equals nothing.
  Frames(60);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
}

TEST_F(MainMenuControllerTest, SelectLevelSavesItShowsTheLoadingScreenAndAsksForAds) {
  MainMenuController& controller = Build();
  Frames(130);
  // Banner calls reach the ad service only after both of these steps; before them they just log.
  // TakeLines then drops what the set-up recorded.
  ads.Initialize(true);
  AdsUtility::initBannerObjects();
  TakeLines();
  controller.SelectLevel(3);
  EXPECT_EQ(store.GetInt(pref_keys::kLevelId), 3);
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_THAT(TakeLines(), ElementsAre("ad interstitial 5", "ad banner hide normal",
                                       "ad banner show 1 rectangle"));
}

TEST_F(MainMenuControllerTest, CoinLabelsAndWhoosh) {
  store.SetInt(pref_keys::kCoins, 77);
  Build();
  EXPECT_EQ(coinText->text, "77");
  // Removing the key doesn't touch the label by itself; the refresh reads the store again and
  // shows an absent balance as 0.
  store.DeleteKey(pref_keys::kCoins);
  MainMenuController::Instance()->RefreshCoinText();
  EXPECT_EQ(coinText->text, "0");
  EXPECT_EQ(FindWhooshClip().Get(), &whoosh);
}

}  // namespace
}  // namespace sb

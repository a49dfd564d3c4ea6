/*
 * Exercises the level and mode screens in a small scene built in code. The fixture registers a
 * scene builder under the name ModeSelection; Open loads that scene and steps one frame, and a
 * test then presses buttons by calling LevelSelect and ModeSelection methods directly. Results are
 * read from the preference store, the recorded service lines, the active objects and the static
 * GameConstant::SelectedMod. Whatever shapes the scene or its entry, such as saved unlock values
 * or list lengths, has to be set before Open.
 */
#include "menus/level_select.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menus/application_quit.h"
#include "menus/mode_selection.h"
#include "menus/selection_common.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "selection_fixture.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

constexpr int kLevels = 10;
// Stands for "write no key at all". It lies outside the values the cases store, so a saved 0 or -1
// stays distinct from an absent key.
constexpr int kMissing = -1000;

class LevelSelectTest : public testing::SelectionTest {
 protected:
  LevelSelectTest() {
    // The builder runs when the scene is loaded, not here, so it picks up the button counts and
    // preInteractable as the test has set them by then.
    source.Add("ModeSelection", [this](Scene& s) { Build(s); });
  }

  void Build(Scene& s) {
    GameObject& menu = s.CreateObject("Menu");
    GameObject& canvas = s.CreateObject("Canvas");
    GameObject& modes = s.CreateObject("ModeScreen", &canvas);
    GameObject& transport = s.CreateObject("TransportScreen", &canvas);
    GameObject& shooting = s.CreateObject("ShootingScreen", &canvas);
    transport.SetActive(false);
    shooting.SetActive(false);
    GameObject& coinLabel = s.CreateObject("Coins", &canvas);
    GameObject& loading = s.CreateObject("LoadScreen", &canvas);
    loading.SetActive(false);
    GameObject& bar = s.CreateObject("Bar", &loading);

    auto& select = menu.AddComponent<LevelSelect>();
    select.Load_Screen = Ref<GameObject>(&loading);
    select.ModeslectionScreen = Ref<GameObject>(&modes);
    select.TransportScreen = Ref<GameObject>(&transport);
    select.ShootingScreen = Ref<GameObject>(&shooting);
    select.coins = Ref<Text>(&coinLabel.AddComponent<Text>());
    select.FillBar = Ref<Slider>(&bar.AddComponent<Slider>());
    select.LevelTransportButtons = MakeButtons(s, transport, "T", transportButtons);
    select.LevelShootingButtons = MakeButtons(s, shooting, "S", shootingButtons);

    // Both components sit on one object and point at the same three screens, so a screen opened
    // through ModeSelection can be closed again through LevelSelect::BackBtn.
    auto& modeSelection = menu.AddComponent<ModeSelection>();
    modeSelection.TransportScreen = Ref<GameObject>(&transport);
    modeSelection.ShootingScreen = Ref<GameObject>(&shooting);
    modeSelection.modeSlectionScreen = Ref<GameObject>(&modes);
  }

  // Names each button by prefix and zero-based position, so "S7" is the eighth shooting button. A
  // button starts non-interactable unless its name is in preInteractable; whatever else is
  // interactable after Open was therefore enabled by the code under test. The marker has to stay
  // the first child, because Markers() reads children().front().
  std::vector<Ref<Button>> MakeButtons(Scene& s, GameObject& screen, const std::string& prefix,
                                       int count) {
    std::vector<Ref<Button>> buttons;
    for (int p = 0; p < count; ++p) {
      GameObject& o = s.CreateObject(prefix + std::to_string(p), &screen);
      s.CreateObject("Marker", &o).SetActive(false);
      auto& b = o.AddComponent<Button>();
      b.interactable = preInteractable.count(prefix + std::to_string(p)) > 0;
      buttons.emplace_back(&b);
    }
    return buttons;
  }

  void Open() {
    ASSERT_TRUE(engine.scenes().LoadSceneNow("ModeSelection"));
    Frames(1);
  }
  // Looked up on every call because each Open builds the scene again; don't keep the reference
  // across a scene load.
  LevelSelect& select() { return *Find("/Menu")->GetComponent<LevelSelect>(); }
  ModeSelection& modes() { return *Find("/Menu")->GetComponent<ModeSelection>(); }

  // The positions of the interactable buttons of a list.
  std::vector<int> Interactable(const std::vector<Ref<Button>>& buttons) {
    std::vector<int> positions;
    for (std::size_t p = 0; p < buttons.size(); ++p)
      if (buttons[p].Get()->interactable) positions.push_back(static_cast<int>(p));
    return positions;
  }
  std::vector<int> Markers(const std::vector<Ref<Button>>& buttons) {
    std::vector<int> positions;
    for (std::size_t p = 0; p < buttons.size(); ++p)
      if (buttons[p].Get()->gameObject().children().front()->activeSelf())
        positions.push_back(static_cast<int>(p));
    return positions;
  }

  int transportButtons = kLevels;
  int shootingButtons = kLevels;
  std::set<std::string> preInteractable;
};

// The bound is inclusive: UpTo(3) gives 0, 1, 2, 3, and a negative bound gives an empty list.
std::vector<int> UpTo(int last) {
  std::vector<int> v;
  for (int p = 0; p <= last; ++p) v.push_back(p);
  return v;
}

TEST_F(LevelSelectTest, UnlockPassesEnableUpToTheSavedIndexClampedToTheList) {
  struct Case {
    const char* name;
    int shooting;  // kMissing: no key
    int transport;
    std::vector<int> shootingOpen;
    std::vector<int> transportOpen;
  };
  // The saved value is the index of the last open button, not a count: 3 opens positions 0 to 3.
  // With ten buttons, 9, 10 and 1000 all open 0 to 9. An absent key acts like 0 and opens the
  // first button, while a negative value opens none.
  const std::vector<Case> cases = {
      {"fresh", kMissing, kMissing, {0}, {0}},   {"three", 3, 0, UpTo(3), {0}},
      {"all ten done", 10, 0, UpTo(9), {0}},     {"ninth", 9, 0, UpTo(9), {0}},
      {"far beyond", 1000, 4, UpTo(9), UpTo(4)}, {"negative", -1, -5, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, a key from the row before would still be there for a row that writes none,
    // and the log count below would include earlier loads.
    store.DeleteAll();
    log.Clear();
    if (c.shooting != kMissing) store.SetInt(pref_keys::kLevelShootingUnlocked, c.shooting);
    if (c.transport != kMissing) store.SetInt(pref_keys::kLevelTransportUnlocked, c.transport);
    Open();
    EXPECT_EQ(Interactable(select().LevelShootingButtons), c.shootingOpen);
    EXPECT_EQ(Interactable(select().LevelTransportButtons), c.transportOpen);
    // Start runs the shooting pass twice (its own and DisableAllButtons').
    const int logged = c.shooting != kMissing ? c.shooting : 0;
    EXPECT_EQ(
        log.Count("LEVEL SCENE ------  LevelShootingUnlocked---- : " + std::to_string(logged)), 2);
  }
}

// The passes only switch buttons on. With 3 saved they enable 0 to 3, and position 7, interactable
// from the start, stays as it was.
TEST_F(LevelSelectTest, PassesNeverDisableAButtonTheSceneLeftInteractable) {
  preInteractable = {"S7"};
  store.SetInt(pref_keys::kLevelShootingUnlocked, 3);
  Open();
  EXPECT_EQ(Interactable(select().LevelShootingButtons), (std::vector<int>{0, 1, 2, 3, 7}));
}

TEST_F(LevelSelectTest, EntryShowsTheBalanceTheNormalBannerAndAnEmptyBarAtTimeScaleOne) {
  store.SetInt(pref_keys::kCoins, 1530);
  // A nearly stopped clock on entry shows that opening the screen itself puts the scale back to 1.
  engine.time().SetTimeScale(0.0001f);
  Open();
  EXPECT_EQ(Find("/Canvas/Coins")->GetComponent<Text>()->text, "1530");
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(select().FillBar.Get()->value(), 0.0f);
  EXPECT_EQ(select().number, 1);
  // Both components show the screen's banner as they become active.
  EXPECT_EQ(out.Count("ad banner show 0 normal"), 2);
  EXPECT_EQ(out.Count("ad banner hide rectangle"), 2);
  EXPECT_TRUE(ActiveAt("/Canvas/ModeScreen"));
  EXPECT_FALSE(ActiveAt("/Canvas/LoadScreen"));
}

TEST_F(LevelSelectTest, ModeButtonsSetTheModeSwapScreensAndRequestAnInterstitial) {
  struct Case {
    void (ModeSelection::*press)();
    const char* event;
    const std::string* mode;
    const char* screen;
  };
  const std::vector<Case> cases = {
      {&ModeSelection::TransportMode, "event User_ModSelected_Transport",
       &GameConstant::TransportMod, "/Canvas/TransportScreen"},
      {&ModeSelection::ShootingMode, "event User_ModSelected_Shooting", &GameConstant::ShootingMod,
       "/Canvas/ShootingScreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Open();
    // Opening the scene records banner lines; dropping them lets the exact match below cover the
    // press alone, with the event ahead of the ad.
    out.lines.clear();
    (modes().*c.press)();
    EXPECT_THAT(out.lines, ::testing::ElementsAre(c.event, "ad interstitial 1"));
    EXPECT_EQ(GameConstant::SelectedMod, *c.mode);
    EXPECT_TRUE(ActiveAt(c.screen));
    EXPECT_FALSE(ActiveAt("/Canvas/ModeScreen"));
    select().BackBtn();
    EXPECT_TRUE(ActiveAt("/Canvas/ModeScreen"));
    EXPECT_FALSE(ActiveAt("/Canvas/TransportScreen"));
    EXPECT_FALSE(ActiveAt("/Canvas/ShootingScreen"));
  }
}

TEST_F(LevelSelectTest, ShootingLevelStoresItShowsTheMarkerOfTheButtonBeforeAndLoadsTheShop) {
  AddEmptyScene("BusSelection");
  Open();
  // Set by hand because this test skips the mode buttons. The value is static, and the last
  // expectation checks that it survives the change of scene.
  GameConstant::SelectedMod = GameConstant::ShootingMod;
  out.lines.clear();
  select().PlayLevelShooting(2);
  EXPECT_EQ(store.GetInt(pref_keys::kSelectedLevel, -1), 2);
  EXPECT_EQ(Markers(select().LevelShootingButtons), std::vector<int>{1});  // p + 1 == level
  EXPECT_TRUE(ActiveAt("/Canvas/LoadScreen"));
  EXPECT_THAT(out.lines, ::testing::ElementsAre("event User_Shooting_LevelSelected_2"));

  // Half of the wait is over, so the bar stands at half of kWaitShare, 0.45, and neither the ad
  // nor the load has been requested.
  Frames(1, 0.005);  // the request waits 0.01 s of game time
  EXPECT_FALSE(out.Has("ad interstitial 1"));
  EXPECT_FALSE(select().async);
  // The bar fills over the wait already, to 0.9 by its end; the load fills the rest.
  EXPECT_NEAR(select().FillBar.Get()->value(), LoadingBar::kWaitShare * 0.5f, 1e-4f);
  // Now 0.011 s have passed in total, just beyond the wait, so the ad goes out and the load begins
  // in this same frame.
  Frames(1, 0.006);
  EXPECT_TRUE(out.Has("ad interstitial 1"));
  ASSERT_TRUE(select().async);
  EXPECT_FLOAT_EQ(select().FillBar.Get()->value(), LoadingBar::kWaitShare);
  Frames(3);
  EXPECT_EQ(ActiveScene(), "BusSelection");
  EXPECT_EQ(GameConstant::SelectedMod, GameConstant::ShootingMod);
}

TEST_F(LevelSelectTest, TransportLevelLogsBeforeLoadingAndMarkersFollowTheLevel) {
  Open();
  select().PlayLevel(3);
  EXPECT_EQ(store.GetInt(pref_keys::kSelectedLevel, -1), 3);
  EXPECT_EQ(Markers(select().LevelTransportButtons), std::vector<int>{2});
  EXPECT_TRUE(out.Has("event User_Transport_LevelSelected_3"));
  // Level 0 matches no button: every marker goes off, the other list is untouched.
  select().PlayLevel(0);
  EXPECT_TRUE(Markers(select().LevelTransportButtons).empty());
  EXPECT_TRUE(Markers(select().LevelShootingButtons).empty());
  EXPECT_EQ(store.GetInt(pref_keys::kSelectedLevel, -1), 0);
}

TEST_F(LevelSelectTest, AShortListSetsTheMarkersItHasAndStillStarts) {
  AddEmptyScene("BusSelection");
  // Has to precede Open, which creates the buttons. Level 4 then marks position 3, the last one in
  // the list.
  shootingButtons = 4;
  Open();
  select().PlayLevelShooting(4);
  EXPECT_EQ(Markers(select().LevelShootingButtons), std::vector<int>{3});
  Seconds(0.1);
  EXPECT_EQ(ActiveScene(), "BusSelection");
}

TEST_F(LevelSelectTest, FreeModeFirstStoresLevelOneAndTheFreeMode) {
  Open();
  select().PlayLevelFreeMod();
  EXPECT_EQ(store.GetInt(pref_keys::kSelectedLevel, -1), 1);
  EXPECT_EQ(GameConstant::SelectedMod, GameConstant::FreeMod);
  EXPECT_TRUE(out.Has("event User_ModSelected_OpenWorld"));
}

// Level 0 is chosen first because it differs from the 1 that free mode stores when no level was
// picked. Finding 0 afterwards proves that the earlier choice was kept.
TEST_F(LevelSelectTest, FreeModeAfterALevelKeepsThatLevel) {
  Open();
  select().PlayLevel(0);
  select().PlayLevelFreeMod();
  EXPECT_EQ(store.GetInt(pref_keys::kSelectedLevel, -1), 0);
}

TEST_F(LevelSelectTest, AFailedShopLoadTakesTheLoadingScreenDown) {
  Open();  // no "BusSelection" scene exists in this source
  select().PlayLevelFreeMod();
  // Long enough for the 0.01 s wait to end and the load to be tried and fail, after which the menu
  // has to be usable again.
  Seconds(0.2);
  EXPECT_EQ(ActiveScene(), "ModeSelection");
  EXPECT_FALSE(ActiveAt("/Canvas/LoadScreen"));
  EXPECT_FALSE(select().async);
}

TEST_F(LevelSelectTest, BackToTheSceneBeforeByButtonAndByTheAndroidBackKey) {
  Open();
  select().BackBtn2();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "TapToPlay");

  Open();
  input->SetKey(Key::Escape, true);
  Frames(3);
  EXPECT_EQ(ActiveScene(), "ModeSelection");  // desktop: the key does nothing here

  // Escape is still held down from above, so changing the platform is all it takes for the next
  // frame to go back.
  app.platform = RuntimePlatform::Android;
  Frames(1);
  EXPECT_EQ(ActiveScene(), "TapToPlay");
}

TEST_F(LevelSelectTest, QuitAsksTheRunnerToStop) {
  // The quit state is static and shared by the whole test process, so it is reset on both sides of
  // the test. The handler refers to a local variable and must not be called once the test has
  // returned.
  ApplicationQuit::ResetForTests();
  bool stopped = false;
  ApplicationQuit::SetHandler([&] { stopped = true; });
  Open();
  select().GameQuit();
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(ApplicationQuit::requested());
  ApplicationQuit::ResetForTests();
}

TEST(LoadingBar, ShowsTheProgressAndIsFullOnceTheSceneIsRead) {
  const std::vector<std::pair<float, float>> cases = {
      {0.0f, 0.0f}, {0.5f, 0.5f}, {0.89f, 0.89f}, {0.9f, 1.0f}, {1.0f, 1.0f}};
  for (const auto& [progress, shown] : cases) EXPECT_FLOAT_EQ(LoadingBarValue(progress), shown);
}

}  // namespace
}  // namespace sb

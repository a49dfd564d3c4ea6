/*
 * Exercises the robot shop: browsing five robots, buying one with stored coins, and playing the
 * chosen one, which loads the scene of the selected mode. Build makes the shop's objects whenever
 * the scene is loaded, reading the fixture's members at that moment, so a test sets prices,
 * withCard, withMaterial and stored values before it calls Open. Tests then call the shop's button
 * methods directly and compare labels, active objects, stored preferences, logged text and
 * recorded ad and event lines. The robot on show is held in a static number that runs from 1 to 5,
 * while lists and the stored player id count from 0.
 */
#include "menus/bus_selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/asset.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"
#include "selection_fixture.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

using ::testing::ElementsAre;

// Owns the textures, sprites, material and clip that the scene's components refer to, so they
// outlive a scene that is loaded again within one test.
class BusSelectionTest : public testing::SelectionTest {
 protected:
  BusSelectionTest() : audio(engine.AddSystem<AudioSystem>()) {
    engine.AddSystem<TweenEngine>();
    // Registers a builder instead of building at once: the scene is made anew at each load, with
    // the values the fixture's members have by then.
    source.Add("BusSelection", [this](Scene& s) { Build(s); });
    for (int n = 1; n <= 5; ++n)
      textures.push_back(std::make_unique<Texture>("robot" + std::to_string(n), 1, 1,
                                                   std::vector<uint8_t>{255, 0, 0, 255}));
  }

  // Wires a shop with the parts it always has here. The optional material and card depend on
  // withMaterial and withCard, so both the plain and the full shop can be tested.
  void Build(Scene& s) {
    GameObject& shop = s.CreateObject("Shop");
    GameObject& robots = s.CreateObject("Robots");
    GameObject& canvas = s.CreateObject("Canvas");
    auto& bus = shop.AddComponent<BusSelection>();
    for (int n = 1; n <= 5; ++n) {
      GameObject& robot = s.CreateObject("Robot" + std::to_string(n), &robots);
      // Starts with robot 1 alone visible, matching the number the shop resets to when it opens.
      robot.SetActive(n == 1);
      bus.buses.emplace_back(&robot);
      bus.MyColors.emplace_back(textures[n - 1].get());
    }
    bus.prices = prices;
    bus.buyButton = Ref<GameObject>(&s.CreateObject("Buy", &canvas));
    bus.playButton = Ref<GameObject>(&s.CreateObject("Play", &canvas));
    bus.totalEarning = Ref<Text>(&s.CreateObject("Coins", &canvas).AddComponent<Text>());
    GameObject& tag = s.CreateObject("PriceTag", &canvas);
    bus.vehiclePrice = Ref<GameObject>(&tag);
    bus.price = Ref<Text>(&s.CreateObject("Price", &tag).AddComponent<Text>());
    GameObject& loading = s.CreateObject("LoadScreen", &canvas);
    bus.FillBar = Ref<Slider>(&s.CreateObject("Bar", &loading).AddComponent<Slider>());
    loading.SetActive(false);
    bus.Load_Screen = Ref<GameObject>(&loading);
    GameObject& panel = s.CreateObject("NotEnoughCoins", &canvas);
    panel.SetActive(false);
    bus.notEnoughCoins = Ref<GameObject>(&panel);
    if (withMaterial) bus.myMaterial = Ref<Material>(&material);
    bus.notEnoughMessage = Ref<Text>(&s.CreateObject("Why", &panel).AddComponent<Text>());
    if (withCard) BuildCard(s, canvas, bus);
  }

  // The robot's card, the purchase question and the reward, as the shipped shop has them.
  void BuildCard(Scene& s, GameObject& canvas, BusSelection& bus) {
    // Three profiles for five robots leave robots 4 and 5 without one, and the third has an armour
    // of 12, above the scale of 10. Both are edge cases that the card must handle.
    bus.profiles = {{"Bolt", 5, 4, 4}, {"Comet", 8, 3, 5}, {"Bastion", 3, 12, 6}};
    GameObject& card = s.CreateObject("Card", &canvas);
    auto text = [&](const char* name) {
      return Ref<Text>(&s.CreateObject(name, &card).AddComponent<Text>());
    };
    auto bar = [&](const char* name) {
      return Ref<Image>(&s.CreateObject(name, &card).AddComponent<Image>());
    };
    for (const auto& picture : pictures) bus.portraits.emplace_back(picture.get());
    bus.robotPortrait = bar("Portrait");
    bus.robotName = text("Name");
    bus.robotNumber = text("Number");
    bus.speedBar = bar("SpeedBar");
    bus.armourBar = bar("ArmourBar");
    bus.firePowerBar = bar("FirePowerBar");
    bus.speedValue = text("Speed");
    bus.armourValue = text("Armour");
    bus.firePowerValue = text("FirePower");
    bus.ownedLabel = text("Owned");
    Image& flash = s.CreateObject("Flash", &card).AddComponent<Image>();
    // Starts fully transparent, so any opacity seen later comes from the reward.
    flash.color.w = 0.0f;
    bus.rewardFlash = Ref<Image>(&flash);
    AudioSource& sound = s.CreateObject("Fanfare", &card).AddComponent<AudioSource>();
    sound.clip = Ref<AudioClip>(clip.get());
    // Must not play by itself, because tests take the list of played sounds as proof of whether a
    // purchase was rewarded.
    sound.playOnAwake = false;
    bus.rewardSound = Ref<AudioSource>(&sound);
    GameObject& question = s.CreateObject("Question", &canvas);
    bus.confirmMessage = Ref<Text>(&s.CreateObject("Message", &question).AddComponent<Text>());
    GameObject& no = s.CreateObject("No", &question);
    no.AddComponent<Button>();
    bus.confirmDefault = Ref<GameObject>(&no);
    // Hidden from the start, so finding it active means that the shop asked the question.
    question.SetActive(false);
    bus.confirmPurchase = Ref<GameObject>(&question);
  }

  // Loads the shop and runs one frame so that its start-up work is done before a test looks at it.
  // Calling it again in the same test gives a new shop but keeps the store and the log.
  void Open() {
    ASSERT_TRUE(engine.scenes().LoadSceneNow("BusSelection"));
    Frames(1);
  }
  // Looked up on each call rather than kept, since a reload replaces the object and an old
  // reference would dangle.
  BusSelection& shop() { return *Find("/Shop")->GetComponent<BusSelection>(); }
  std::string Label(const char* path) { return Find(path)->GetComponent<Text>()->text; }
  // Returns the numbers of the active models, counted from 1, so a comparison with a one-element
  // list also proves that the previous model was hidden.
  std::vector<int> ShownModels() {
    std::vector<int> shown;
    for (int n = 1; n <= 5; ++n)
      if (ActiveAt("/Robots/Robot" + std::to_string(n))) shown.push_back(n);
    return shown;
  }
  // Play takes the place of Buy and the price tag: an owned robot shows the first alone, one not
  // owned shows the other two.
  void ExpectOwnedState(bool owned) {
    EXPECT_EQ(ActiveAt("/Canvas/Play"), owned);
    EXPECT_EQ(ActiveAt("/Canvas/Buy"), !owned);
    EXPECT_EQ(ActiveAt("/Canvas/PriceTag"), !owned);
  }
  // Steps right until the robot is on show, wrapping past 5 to 1. The number must lie between 1
  // and 5, or the loop never ends.
  void ShowRobot(int n) {
    while (BusSelection::vehcileNumber != n) shop().RightFun();
  }

  // Indexed from 0, so robot 3 costs prices[2] = 2000. The zero belongs to robot 1, which is owned
  // from the start.
  std::vector<int> prices = {0, 1000, 2000, 3500, 5000};
  std::vector<std::unique_ptr<Texture>> textures;
  Material material{"RobotBody"};
  bool withMaterial = true;
  bool withCard = false;
  AudioSystem& audio;
  std::unique_ptr<AudioClip> clip = std::make_unique<AudioClip>("purchase", 0.9f);
  // Filled by a lambda that is called at once, because an initialiser list would have to copy the
  // unique pointers, which is impossible.
  std::vector<std::unique_ptr<Sprite>> pictures = [] {
    std::vector<std::unique_ptr<Sprite>> three;
    for (int n = 1; n <= 3; ++n)
      three.push_back(std::make_unique<Sprite>("icons/robot" + std::to_string(n), 8, 8));
    return three;
  }();
};

TEST_F(BusSelectionTest, FreshInstallOwnsRobotOneAndPricesTheOthers) {
  store.SetInt(pref_keys::kCoins, 700);
  BusSelection::vehcileNumber = 4;  // left from an earlier visit
  Open();
  // The number is static and survives scene changes, so opening the shop has to reset it from 4 to
  // 1.
  EXPECT_EQ(BusSelection::vehcileNumber, 1);
  // Ownership of robot 1 is written to the store on opening, not merely assumed on the screen.
  EXPECT_EQ(store.GetInt(pref_keys::VehicleKey(1), 0), 1);
  ExpectOwnedState(true);
  EXPECT_EQ(Label("/Canvas/PriceTag/Price"), "");
  EXPECT_EQ(Label("/Canvas/Coins"), "700");
  EXPECT_TRUE(out.Has("ad banner show 0 normal"));
  EXPECT_TRUE(out.Has("ad banner hide rectangle"));

  shop().RightFun();
  ExpectOwnedState(false);
  EXPECT_EQ(Label("/Canvas/PriceTag/Price"), "1000");
  EXPECT_EQ(ShownModels(), std::vector<int>{2});
}

TEST_F(BusSelectionTest, ArrowsWrapAroundBothEnds) {
  Open();
  shop().LeftFun();
  EXPECT_EQ(BusSelection::vehcileNumber, 5);
  // The index into the model list stays one below the robot number, 4 for robot 5.
  EXPECT_EQ(shop().activeObjectIdx, 4);
  EXPECT_EQ(ShownModels(), std::vector<int>{5});
  shop().RightFun();
  EXPECT_EQ(BusSelection::vehcileNumber, 1);
  EXPECT_EQ(ShownModels(), std::vector<int>{1});
  // Seven steps from robot 1 visit 2, 3, 4, 5, 1, 2 and end on 3, so the wrap also works in the
  // middle of a run.
  for (int i = 0; i < 7; ++i) shop().RightFun();
  EXPECT_EQ(BusSelection::vehcileNumber, 3);
}

TEST_F(BusSelectionTest, BuyingSpendsThePriceOnlyWhenTheBalanceCoversIt) {
  struct Case {
    int balance;
    bool bought;
    int balanceAfter;
  };
  // Robot 3 costs 2000: a balance of 2500 leaves 500, an exact 2000 leaves 0 and still buys, and
  // 1999 is one coin short and stays untouched.
  const std::vector<Case> cases = {{2500, true, 500}, {2000, true, 0}, {1999, false, 1999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    // The cases share one store and one log. Without clearing both, robot 3 would still be owned
    // in the second case, and an old message could satisfy or spoil a check.
    store.DeleteAll();
    log.Clear();
    store.SetInt(pref_keys::kCoins, c.balance);
    Open();
    ShowRobot(3);
    shop().BuyButton();
    EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), c.balanceAfter);
    EXPECT_EQ(store.GetInt(pref_keys::VehicleKey(3), 0), c.bought ? 1 : 0);
    if (c.bought) {  // the price and the robot are synced together
      EXPECT_EQ(store.IntAfterPowerCut(pref_keys::kCoins, -1), c.balanceAfter);
      EXPECT_EQ(store.IntAfterPowerCut(pref_keys::VehicleKey(3), 0), 1);
    }
    EXPECT_EQ(ActiveAt("/Canvas/NotEnoughCoins"), !c.bought);
    // The text is compared letter for letter, so the odd spelling is part of what the test
    // expects.
    EXPECT_EQ(log.Contains("yOU DON HAVE ENOUGH  CASH"), !c.bought);
    EXPECT_EQ(Label("/Canvas/Coins"), std::to_string(c.balanceAfter));
    ExpectOwnedState(c.bought);
    EXPECT_EQ(Label("/Canvas/PriceTag/Price"), c.bought ? "" : "2000");
    shop().CloseNotEnoughCoins();
    EXPECT_FALSE(ActiveAt("/Canvas/NotEnoughCoins"));
  }
}

TEST_F(BusSelectionTest, AnOwnedOrUnpricedRobotIsNeverBoughtAgain) {
  // Enough for any robot in the shop, so a refusal cannot come from the balance.
  store.SetInt(pref_keys::kCoins, 9000);
  store.SetInt(pref_keys::VehicleKey(2), 1);  // granted by the daily bonus
  // Set before Open, because Build copies the list into the shop when the scene loads.
  prices = {0, 1000, 2000, 3500};             // robot 5 has no price in this scene
  Open();
  ShowRobot(2);
  ExpectOwnedState(true);
  shop().BuyButton();
  EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), 9000);
  ShowRobot(5);
  EXPECT_EQ(Label("/Canvas/PriceTag/Price"), "");
  shop().BuyButton();
  EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), 9000);
  EXPECT_EQ(store.GetInt(pref_keys::VehicleKey(5), 0), 0);
  // Both refusals, the owned robot and the unpriced one, log the same line as a lack of coins.
  EXPECT_EQ(log.Count("yOU DON HAVE ENOUGH  CASH"), 2);
}

TEST_F(BusSelectionTest, TheCardShowsTheRobotsNameAndRatingsFromTheDesignersProfiles) {
  withCard = true;
  Open();
  // Stays valid throughout this test because the scene is loaded once. The sprite and enabled
  // checks further down read the same component.
  const Image& portrait = *shop().robotPortrait.Get();
  EXPECT_EQ(Label("/Canvas/Card/Name"), "Bolt");
  EXPECT_EQ(portrait.sprite.Get(), pictures[0].get());
  EXPECT_EQ(Label("/Canvas/Card/Number"), "Robot 1 of 5");
  EXPECT_EQ(Label("/Canvas/Card/Owned"), "Owned");
  shop().RightFun();
  EXPECT_EQ(Label("/Canvas/Card/Name"), "Comet");
  EXPECT_EQ(Label("/Canvas/Card/Speed"), "8");
  // A bar is filled to the rating divided by 10, so 8 gives 0.8 and 3 gives 0.3.
  EXPECT_FLOAT_EQ(shop().speedBar.Get()->fillAmount(), 0.8f);
  EXPECT_FLOAT_EQ(shop().armourBar.Get()->fillAmount(), 0.3f);
  EXPECT_EQ(Label("/Canvas/Card/Owned"), "");
  shop().RightFun();  // a rating past the scale shows full, not beyond
  // The profile says 12. The number and the bar are both limited to the scale, giving 10 and a
  // fill of 1.
  EXPECT_EQ(Label("/Canvas/Card/Armour"), "10");
  EXPECT_FLOAT_EQ(shop().armourBar.Get()->fillAmount(), 1.0f);
  shop().RightFun();  // no profile: a plain name and empty bars; no picture
  EXPECT_EQ(Label("/Canvas/Card/Name"), "Robot 4");
  // The image is switched off when there is no sprite for the robot, so the previous robot's
  // portrait does not stay on the card.
  EXPECT_FALSE(portrait.enabled());
  EXPECT_EQ(Label("/Canvas/Card/FirePower"), "0");
  EXPECT_FLOAT_EQ(shop().firePowerBar.Get()->fillAmount(), 0.0f);
}

// With the card's question present, BuyButton merely asks. ConfirmPurchase spends the coins and
// stores the robot, while CancelPurchase closes the question and changes nothing.
TEST_F(BusSelectionTest, BuyAsksFirstNoSpendsNothingAndYesBuysWithAShortReward) {
  withCard = true;
  store.SetInt(pref_keys::kCoins, 2500);
  Open();
  ShowRobot(2);
  shop().BuyButton();
  EXPECT_TRUE(ActiveAt("/Canvas/Question"));
  EXPECT_EQ(Label("/Canvas/Question/Message"), "Buy Comet for 1000 coins?");
  shop().CancelPurchase();
  EXPECT_FALSE(ActiveAt("/Canvas/Question"));
  EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), 2500);
  EXPECT_EQ(store.GetInt(pref_keys::VehicleKey(2), 0), 0);
  ExpectOwnedState(false);

  shop().BuyButton();
  EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), 2500);  // still only asked
  shop().ConfirmPurchase();
  EXPECT_FALSE(ActiveAt("/Canvas/Question"));
  EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), 1500);
  // Read as if power failed right after the purchase, which proves that ownership was synced and
  // not just held in memory.
  EXPECT_EQ(store.IntAfterPowerCut(pref_keys::VehicleKey(2), 0), 1);
  ExpectOwnedState(true);
  EXPECT_EQ(Label("/Canvas/Coins"), "1500");
  EXPECT_TRUE(log.Contains("Robot 2 bought for 1000 coins"));
  EXPECT_FALSE(log.Contains("yOU DON HAVE ENOUGH  CASH"));

  // The reward, on game time: the fanfare, the card's flash fading, the model's pop and back.
  EXPECT_EQ(Label("/Canvas/Card/Owned"), "Comet is yours!");
  // An assertion, because front() on an empty list is undefined. A size of one also shows that the
  // fanfare was not started twice.
  ASSERT_EQ(audio.silent()->played().size(), 1u);
  EXPECT_EQ(audio.silent()->played().front().clipName, "purchase");
  const Image& flash = *shop().rewardFlash.Get();
  const Transform& model = Find("/Robots/Robot2")->transform();
  EXPECT_NEAR(flash.color.w, 0.85f, 1e-4f);
  // Checked part of the way through: the flash is between its starting opacity and zero, and the
  // model is more than a tenth larger than normal.
  Seconds(0.15);
  EXPECT_GT(flash.color.w, 0.05f);
  EXPECT_LT(flash.color.w, 0.85f);
  EXPECT_GT(model.localScale().x, 1.1f);
  // At 0.65 seconds in total both effects are over, and the flash and the scale must have returned
  // exactly to 0 and 1.
  Seconds(0.5);
  EXPECT_FLOAT_EQ(flash.color.w, 0.0f);
  EXPECT_FLOAT_EQ(model.localScale().x, 1.0f);
}

TEST_F(BusSelectionTest, WithoutEnoughCoinsTheQuestionIsNeverAskedAndThePanelSaysWhatIsMissing) {
  withCard = true;
  store.SetInt(pref_keys::kCoins, 1500);
  Open();
  ShowRobot(3);
  shop().BuyButton();
  EXPECT_FALSE(ActiveAt("/Canvas/Question"));
  EXPECT_TRUE(ActiveAt("/Canvas/NotEnoughCoins"));
  // The missing amount is the price less the balance: 2000 - 1500 = 500.
  EXPECT_EQ(Label("/Canvas/NotEnoughCoins/Why"),
            "Bastion costs 2000 coins: 500 more than you have. Levels and daily bonuses pay "
            "coins.");
  EXPECT_TRUE(log.Contains("yOU DON HAVE ENOUGH  CASH"));
  EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), 1500);

  // The balance is read again at Yes: a change while the question was up counts.
  shop().CloseNotEnoughCoins();
  store.SetInt(pref_keys::kCoins, 2000);
  shop().BuyButton();
  ASSERT_TRUE(ActiveAt("/Canvas/Question"));
  // The question was asked with exactly 2000 coins. Dropping to 300 before the answer must make
  // ConfirmPurchase refuse, leaving the balance, the ownership and the sound untouched.
  store.SetInt(pref_keys::kCoins, 300);
  shop().ConfirmPurchase();
  EXPECT_TRUE(ActiveAt("/Canvas/NotEnoughCoins"));
  EXPECT_EQ(store.GetInt(pref_keys::kCoins, -1), 300);
  EXPECT_EQ(store.GetInt(pref_keys::VehicleKey(3), 0), 0);
  EXPECT_TRUE(audio.silent()->played().empty());
}

// Covers the whole path of Play for each mode: the choice is stored, ads and the event are sent,
// the load screen and material change, and the scene starts loading after the wait.
TEST_F(BusSelectionTest, PlayingAnOwnedRobotStoresItAndLoadsTheModesSceneAfterOneAndAHalfSeconds) {
  struct Case {
    const std::string* mode;
    const char* scene;
    int selectedLevel;  // what "Selected Level" holds once the load starts
  };
  // Transport begins at level 1 whatever was stored, so the 6 set below is overwritten. The other
  // two modes leave it alone.
  const std::vector<Case> cases = {{&GameConstant::TransportMod, "Level1", 1},
                                   {&GameConstant::ShootingMod, "GamePlay", 6},
                                   {&GameConstant::FreeMod, "OpenWorld", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    store.SetInt(pref_keys::VehicleKey(4), 1);
    store.SetInt(pref_keys::kSelectedLevel, 6);
    GameConstant::SelectedMod = *c.mode;
    // Static, so it would carry over from the previous case. Resetting it lets the same ad lines
    // be expected in each pass.
    AdsUtility::ad_Counter = 0;
    Open();
    ShowRobot(4);
    // Opening the shop already records banner lines, and ElementsAre demands the exact lines in
    // order, so the record is emptied just before the call under test.
    out.lines.clear();
    log.Clear();
    shop().SelectVehicle();
    EXPECT_EQ(store.GetInt(pref_keys::kSelectedRat, 0), 4);
    // The same choice is stored twice: as the robot number, 4, and as an index counted from 0, 3.
    // The texture taken for the material uses that index too.
    EXPECT_EQ(store.GetInt(pref_keys::kPlayerId, -1), 3);
    EXPECT_TRUE(log.Contains("SelectedRobot4"));
    EXPECT_THAT(out.lines, ElementsAre("ad interstitial 5", "ad banner hide normal",
                                       "ad banner show 1 rectangle", "event User_Selected_Robot4"));
    EXPECT_TRUE(ActiveAt("/Canvas/LoadScreen"));
    EXPECT_EQ(material.mainTexture.Get(), textures[3].get());

    // Stops just short of the wait of 1.5 seconds, when the load must not have begun.
    Seconds(1.45);
    EXPECT_EQ(ActiveScene(), "BusSelection");
    EXPECT_FALSE(shop().async);
    // Steps frame by frame to catch the moment the load starts, before the new scene replaces the
    // shop. The limit of six frames keeps a load that never starts from hanging the test.
    for (int frame = 0; frame < 6 && !shop().async; ++frame) Frames(1);
    ASSERT_TRUE(shop().async);
    EXPECT_GE(engine.time().timeAsDouble() + 1e-6, 1.5);
    EXPECT_EQ(store.GetInt(pref_keys::kSelectedLevel, -1), c.selectedLevel);
    // Lets the load finish and the new scene become the active one.
    Frames(3);
    EXPECT_EQ(ActiveScene(), c.scene);
  }
}

TEST_F(BusSelectionTest, PlayingARobotNotOwnedKeepsThePreviousOneAndStillLoads) {
  store.SetInt(pref_keys::kSelectedRat, 1);
  GameConstant::SelectedMod = GameConstant::ShootingMod;
  // Also shows that Play works in a shop without a material to paint.
  withMaterial = false;
  Open();
  ShowRobot(3);
  shop().SelectVehicle();
  EXPECT_TRUE(log.Contains("Please puy the Bus first"));
  // The earlier choice, robot 1, remains the stored one although robot 3 is on show. The event
  // still names the robot on show, and the scene loads all the same.
  EXPECT_EQ(store.GetInt(pref_keys::kSelectedRat, 0), 1);
  EXPECT_FALSE(store.HasKey(pref_keys::kPlayerId));
  EXPECT_TRUE(out.Has("event User_Selected_Robot3"));
  Seconds(1.6);
  EXPECT_EQ(ActiveScene(), "GamePlay");
}

TEST_F(BusSelectionTest, WithoutAModeChoiceTheShopStaysOpen) {
  Open();
  shop().SelectVehicle();
  // Longer than the wait of 1.5 seconds, so a load that had been started would have shown by now.
  Seconds(1.6);
  EXPECT_EQ(ActiveScene(), "BusSelection");
  EXPECT_FALSE(ActiveAt("/Canvas/LoadScreen"));
  EXPECT_TRUE(log.Contains("No mode chosen (\"selectedMod\"); the robot shop stays open"));
}

TEST_F(BusSelectionTest, BackGoesToTheSelectionScene) {
  // The target scene must be registered before the button is used, since the back step loads it by
  // name.
  source.Add("ModeSelection", [](Scene& s) { s.CreateObject("ModeSelection"); });
  Open();
  shop().BackButton();
  Frames(1);
  EXPECT_EQ(ActiveScene(), "ModeSelection");
}

}  // namespace
}  // namespace sb

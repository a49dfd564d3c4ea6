/*
 * Checks how the consent dialog gates the start of the ad and analytics services, and which
 * objects become visible after an answer. A test prepares the stored answer and, where needed, a
 * start screen, then calls Build to activate the script and run one frame. After that it answers,
 * calls handlers directly or lets frames pass until the simulated service is ready. Results are
 * read from the preferences, the log, the services and the recorded platform lines.
 */
#include "menus/consent_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/main_menu_controller.h"
#include "menus/menu_fixture.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The daily bonus and the menu begin inactive so that a test can tell whether the script opened
// them; the loading object begins active.
class ConsentScriptTest : public testing::MenuTest {
 protected:
  ConsentScriptTest() {
    dailyBonus = &Create("DailyBonus");
    dailyBonus->SetActive(false);
    menu = &Create("Menu");
    menu->SetActive(false);
    loading = &Create("Loading");
  }

  // The start screen's controller, whose loading screen decides who reveals the menu.
  void AddStartScreen() {
    GameObject& screen = Create("StartScreen");
    // Activation comes last, once the model is wired, because it sets the controller going: it
    // opens the loading screen for two seconds.
    screen.SetActive(false);
    MainMenuModel& model = screen.AddComponent<MainMenuModel>();
    model.UILoadingScreen = Ref<GameObject>(loading);
    model.UIMainMenu = Ref<GameObject>(menu);
    screen.AddComponent<MainMenuController>().mainMenuModel = Ref<MainMenuModel>(&model);
    screen.SetActive(true);
  }

  // Stored answers must be written before this call, because the script acts on them during
  // activation and the one frame run here. The dialog is not assigned to the script: it finds that
  // child itself, which the first test confirms.
  ConsentScript& Build() {
    GameObject& root = Create("Consent");
    root.SetActive(false);
    dialog = &Create("Dialog", &root);
    dialog->SetActive(false);
    ConsentScript& consent = root.AddComponent<ConsentScript>();
    consent.TermConditionsLink = "https://shiftbot.example/terms";
    consent.DailyBonus = Ref<GameObject>(dailyBonus);
    consent.MainMenu = Ref<GameObject>(menu);
    root.SetActive(true);
    Frames(1);
    return consent;
  }

  GameObject* dailyBonus = nullptr;
  GameObject* menu = nullptr;
  GameObject* loading = nullptr;
  GameObject* dialog = nullptr;
};

TEST_F(ConsentScriptTest, FirstLaunchAsksAndStartsNothingUntilAnswered) {
  ConsentScript& consent = Build();
  EXPECT_EQ(consent.dialog.Get(), dialog);
  EXPECT_TRUE(dialog->activeSelf());
  Frames(120);
  EXPECT_FALSE(ads.initialized());
  EXPECT_FALSE(dailyBonus->activeSelf());
  // No handler is attached before an answer, so the script cannot react to ad events while the
  // question is open.
  EXPECT_EQ(ads.HandlerCount(), 0u);
}

TEST_F(ConsentScriptTest, NoStillStartsTheServicesWithoutConsent) {
  AddStartScreen();
  // Activating the start screen opened the loading screen, so both objects are put by hand into
  // the state that follows its closing. The script then has to open the menu itself.
  loading->SetActive(false);  // its loading screen has closed
  menu->SetActive(false);
  ConsentScript& consent = Build();
  consent.No();
  EXPECT_TRUE(ads.initialized());
  EXPECT_FALSE(ads.consent());
  // The two keys mean different things: this one records that the question was answered, even with
  // no, and kConsentValue holds the answer.
  EXPECT_EQ(store.GetInt(pref_keys::kConsentAccepted), 1);
  EXPECT_EQ(store.GetInt(pref_keys::kConsentValue), 0);
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_TRUE(dailyBonus->activeSelf());
  EXPECT_TRUE(menu->activeSelf());  // the loading screen had closed already
  EXPECT_TRUE(HasLog("Banner Views are Initiated."));
  EXPECT_TRUE(HasLog("Call sent for Adquill to Initialze with Consent: False"));
  EXPECT_EQ(ads.HandlerCount(), 12u);

  consent.Yes();  // a late second click changes nothing
  EXPECT_EQ(store.GetInt(pref_keys::kConsentValue), 0);
  // Still 12 and not 24: the second answer neither overwrites the stored one nor attaches the
  // handlers again.
  EXPECT_EQ(ads.HandlerCount(), 12u);
}

TEST_F(ConsentScriptTest, MenuWaitsForTheLoadingScreenWhileItIsUp) {
  AddStartScreen();  // opens its loading screen for 2 s
  ConsentScript& consent = Build();
  consent.Yes();
  // The same answer path as after a closed loading screen, but here the menu is left for the start
  // screen to reveal.
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_TRUE(ads.consent());
}

TEST_F(ConsentScriptTest, LaterLaunchUsesTheStoredAnswerWithoutAsking) {
  // With both keys present, Build alone starts the services; no button is pressed in this test.
  store.SetInt(pref_keys::kConsentAccepted, 1);
  store.SetInt(pref_keys::kConsentValue, 1);
  Build();
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_TRUE(ads.initialized());
  EXPECT_TRUE(ads.consent());
  EXPECT_TRUE(dailyBonus->activeSelf());
  EXPECT_FALSE(menu->activeSelf());  // no start screen: the consent never opens the menu alone
  EXPECT_TRUE(HasLog("Call sent for Adquill to Initialze with Consent: True"));
}

TEST_F(ConsentScriptTest, ReadyServiceShowsTheBannerAndChecksAnalytics) {
  store.SetInt(pref_keys::kConsentAccepted, 1);
  ConsentScript& consent = Build();
  consent.EnableRewarded = true;
  // Throws away what was recorded during Build, so the banner line found later must come from the
  // frames after it.
  TakeLines();
  Frames(40);  // the simulated service is ready after 0.5 s
  analytics.WaitForDependencyCheck();
  EXPECT_TRUE(HasLog("Adquill Initiated. "));
  EXPECT_TRUE(HasLog("Telemix is OK to Use."));
  EXPECT_TRUE(analytics.ready());
  // The banner must be among the recorded lines; others may stand beside it.
  EXPECT_THAT(TakeLines(), Contains("ad banner show 0 normal"));
}

TEST_F(ConsentScriptTest, FailedDependencyCheckLogsItsStatus) {
  AnalyticsDef def = DefaultAnalyticsDef("");
  def.status = "MissingPlayServices";
  Analytics failing(def);
  // Installed before Build so that the script meets the failing service. Being declared after it,
  // the scope is destroyed first and does not outlive the object it was given. The wait below must
  // also be on this object, not on the fixture's own analytics.
  ScopedService<Analytics> scope(failing);
  store.SetInt(pref_keys::kConsentAccepted, 1);
  Build();
  Frames(40);
  failing.WaitForDependencyCheck();
  EXPECT_TRUE(HasLog("Could not resolve all Telemix dependencies: MissingPlayServices"));
  EXPECT_FALSE(failing.ready());
}

TEST_F(ConsentScriptTest, AdEventsLogTheirFixedLines) {
  ConsentScript& consent = Build();
  // The texts are written out because they cannot be derived from the method names:
  // onNativeAdFailedToShownEvent logs onNativeAdFailedToLoadEvent.
  const std::vector<std::pair<void (ConsentScript::*)(), std::string>> cases = {
      {&ConsentScript::onInterstitialAdShownEvent, "onInterstitialAdShownEvent"},
      {&ConsentScript::onInterstitialAdFailedToShowEvent, "onInterstitialAdFailedToShowEvent"},
      {&ConsentScript::onInterstitialAdClosedEvent, "onInterstitialAdClosedEvent"},
      {&ConsentScript::onInterstitialAdClickedEvent, "onInterstitialAdClickedEvent"},
      {&ConsentScript::onBannerAdShownEvent, "onBannerAdShownEvent"},
      {&ConsentScript::onBannerAdFailToShowEvent, "onBannerAdFailToShowEvent"},
      {&ConsentScript::onBannerAdClickEvent, "onBannerAdClickEvent"},
      {&ConsentScript::onBannerAdRefreshEvent, "onBannerAdRefreshEvent"},
      {&ConsentScript::onNativeAdShownEvent, "onNativeAdShownEvent"},
      {&ConsentScript::onNativeAdFailedToShownEvent, "onNativeAdFailedToLoadEvent"},
      {&ConsentScript::onNativeAdClickEvent, "onNativeAdClickEvent"},
  };
  for (const auto& [handler, line] : cases) {
    // Emptied before each call so that a line left by an earlier handler cannot satisfy the check.
    log.Clear();
    (consent.*handler)();
    EXPECT_TRUE(HasLog(line)) << line;
  }
}

TEST_F(ConsentScriptTest, ServiceEventsReachTheHandlers) {
  store.SetInt(pref_keys::kConsentAccepted, 1);
  Build();
  Frames(130);  // ready, and its interstitials loaded
  // The dependency check logs from its own thread: let it finish before the log is read.
  analytics.WaitForDependencyCheck();
  log.Clear();
  // No frames run between these calls and the checks, so the events must reach the script's
  // handlers inside the calls themselves.
  ads.ShowInterstitial(2);
  EXPECT_TRUE(HasLog("onInterstitialAdShownEvent"));
  ads.CloseAd();
  EXPECT_TRUE(HasLog("onInterstitialAdClosedEvent"));
  ads.ShowInterstitial(9);  // no such placement
  EXPECT_TRUE(HasLog("onInterstitialAdFailedToShowEvent"));
}

TEST_F(ConsentScriptTest, LinksOpenTheirPages) {
  ConsentScript& consent = Build();
  // Build may have recorded lines already, and ElementsAre below demands exactly these two in this
  // order. The terms page is the one Build stored in TermConditionsLink.
  TakeLines();
  consent.openPrivacyPolicy();
  consent.openTermPolicy();
  EXPECT_THAT(TakeLines(), ElementsAre("url https://shiftbot.example/privacy",
                                       "url https://shiftbot.example/terms"));
}

}  // namespace
}  // namespace sb

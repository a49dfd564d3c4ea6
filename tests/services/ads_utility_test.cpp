/*
 * Checks the ad, banner, feedback mail and store page helpers through what they send and log. The
 * fixture puts its own ad service, URL opener and app info in place of the global ones, and both
 * services write to one list of lines, so a test calls a helper and compares that list and the
 * captured log. The counter and the banner views are static and outlive a test, so they are reset
 * before and after each one. Tests that need ads to be ready initialize the service and then run
 * frames, because starting and loading take time.
 */
#include "services/ads_utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/services/services.h"
#include "platform/services/text_escape.h"
#include "testing/engine_fixture.h"
#include "testing/service_lines.h"
#include "vocabulary/identity.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The services are ordinary members that the scopes install for the length of one test. AdsUtility
// has no parameter for them and finds them through the global access.
class AdsUtilityTest : public testing::EngineTest {
 protected:
  // In report mode an opened address becomes a "url ADDRESS" line, which the tests can compare.
  AdsUtilityTest() : urls(UrlOpenerDef{UrlMode::Report}) {
    AdsUtility::ResetStateForTests();
    // Both services share one output, so its lines keep the order of the calls across them.
    ads.SetOutput(&out);
    urls.SetOutput(&out);
  }
  ~AdsUtilityTest() override { AdsUtility::ResetStateForTests(); }

  // Keeps only the message texts, in logging order, for comparison with a plain list.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    for (const LogCapture::Line& line : log.lines()) texts.push_back(line.text);
    return texts;
  }

  // The services come before their scopes on purpose: members are destroyed in reverse order, so
  // each scope ends while its service still exists.
  AdService ads;
  UrlOpener urls;
  // Tests edit this object after its scope is in place, and the helpers see the change at their
  // next call.
  AppInfo app = GameAppInfo();
  ScopedService<AdService> adsScope{ads};
  ScopedService<UrlOpener> urlsScope{urls};
  ScopedService<AppInfo> appScope{app};
  testing::ServiceLines out;
};

// The counter rises with each request; at 3 it returns to 0 and that request goes to placement 0
// instead of its own. For 2, 3, 5, 5, 2, 3, 1 the counter runs 1, 2, 0, 1, 2, 0, 1, so the third
// and sixth requests are redirected and 1 remains.
TEST_F(AdsUtilityTest, EveryThirdInterstitialRequestGoesToPlacementZero) {
  struct Case {
    std::vector<int> requests;
    std::vector<std::string> sent;
    int counterAfter;
  };
  // With requests for placement 0 the redirected one looks like the others, so there only the
  // final counter shows that the cycle closed.
  const std::vector<Case> cases = {
      {{1, 1, 1, 1},
       {"ad interstitial 1", "ad interstitial 1", "ad interstitial 0", "ad interstitial 1"},
       1},
      {{2, 3, 5, 5, 2, 3, 1},
       {"ad interstitial 2", "ad interstitial 3", "ad interstitial 0", "ad interstitial 5",
        "ad interstitial 2", "ad interstitial 0", "ad interstitial 1"},
       1},
      {{0, 0, 0}, {"ad interstitial 0", "ad interstitial 0", "ad interstitial 0"}, 0},
      {{5, 5}, {"ad interstitial 5", "ad interstitial 5"}, 2},
  };
  for (const Case& c : cases) {
    // All cases run in one test and share the static counter, so each must start from zero.
    AdsUtility::ResetStateForTests();
    out.lines.clear();
    for (int index : c.requests) AdsUtility::showAd(index);
    EXPECT_EQ(out.lines, c.sent);
    EXPECT_EQ(AdsUtility::ad_Counter, c.counterAfter);
  }
}

// The counter runs 1, 2, 0 over the three calls, although the first comes before Initialize: the
// third request still goes to placement 0.
TEST_F(AdsUtilityTest, CounterCarriesOnAcrossReadinessAndIsNotAvailabilityBound) {
  AdsUtility::showAd(1);  // before the service starts: still counted and passed on
  ads.Initialize(true);
  Frames(31);
  AdsUtility::showAd(2);
  AdsUtility::showAd(3);
  EXPECT_THAT(out.lines,
              ElementsAre("ad interstitial 1", "ad interstitial 2", "ad interstitial 0"));
  EXPECT_EQ(AdsUtility::ad_Counter, 0);
}

// After the reset both views are null. Showing then logs one line, while hiding logs its usual
// line before it finds the view missing, hence three texts and nothing sent to the service.
TEST_F(AdsUtilityTest, BannersBeforeInitBannerObjectsOnlyLog) {
  AdsUtility::showBanner(0, AdsUtility::BannerViewNormal);
  AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
  EXPECT_THAT(out.lines, IsEmpty());
  EXPECT_THAT(LogTexts(),
              ElementsAre("Banner Object is Null, Cannot show BannerAds. ",
                          "Hiding Banner in Utils.", "Cannot Hide Banner, Object is Null"));
}

TEST_F(AdsUtilityTest, InitBannerObjectsCreatesTheViewsOnce) {
  AdsUtility::initBannerObjects();
  // Copies of the first handles, to compare with the static ones after the second call.
  const BannerView normal = AdsUtility::BannerViewNormal;
  const BannerView rectangle = AdsUtility::BannerViewRectangle;
  ASSERT_TRUE(normal);
  ASSERT_TRUE(rectangle);
  EXPECT_NE(normal, rectangle);
  AdsUtility::initBannerObjects();  // a second consent screen: the views stay
  EXPECT_EQ(AdsUtility::BannerViewNormal, normal);
  EXPECT_EQ(AdsUtility::BannerViewRectangle, rectangle);
  // The message is logged on each call, even when the views already exist, so the count alone
  // doesn't tell how many were created.
  EXPECT_EQ(log.Count("Banner Views are Initiated."), 2);

  // Removes the two creation messages, so the log check below sees only showing and hiding.
  log.Clear();
  AdsUtility::showBanner(0, AdsUtility::BannerViewNormal);
  AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
  AdsUtility::showBanner(1, AdsUtility::BannerViewRectangle);
  EXPECT_THAT(out.lines, ElementsAre("ad banner show 0 normal", "ad banner hide normal",
                                     "ad banner show 1 rectangle"));
  EXPECT_THAT(LogTexts(), ElementsAre("Hiding Banner in Utils."));
  // The banner calls were made before the service started. Once it runs, their final state must
  // hold: normal was shown and hidden again, so only the rectangle is visible.
  ads.Initialize(true);
  Frames(31);
  ASSERT_EQ(ads.VisibleBanners().size(), 1u);
  EXPECT_EQ(ads.VisibleBanners()[0].kind, BannerKind::Rectangle);
}

TEST_F(AdsUtilityTest, RewardedVideoLoadsWhenMissingAndShowsWhenReady) {
  ads.Initialize(true);
  Frames(31);
  // With no video ready the call returns false and starts loading one, so the second log line,
  // which reports availability, is absent.
  EXPECT_FALSE(AdsUtility::showRewardedVideo());
  EXPECT_THAT(LogTexts(), ElementsAre("Rewarded Button Clicked... showRewardedVideo"));
  // Lets the load that the failed call began finish; nothing else in the test asks for a video.
  Frames(61);
  log.Clear();
  EXPECT_TRUE(AdsUtility::showRewardedVideo());
  EXPECT_THAT(LogTexts(), ElementsAre("Rewarded Button Clicked... showRewardedVideo",
                                      "Rewarded Button Clicked... IsRewardedVideoAvailable 4"));
  // The placement number in the log line must be that of the ad really opened.
  ASSERT_TRUE(ads.openAd().has_value());
  EXPECT_EQ(ads.openAd()->placement, 4);
}

// Letters, digits and - . _ ~ stay; other characters become %XX for each byte of their UTF-8 form.
// So é, the bytes C3 A9, gives %C3%A9, and the robot text's emoji gives four groups.
TEST_F(AdsUtilityTest, EscapeWritesSpacesAsPercentTwentyAndEncodesUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Please Type Your Feedback Below", "Please%20Type%20Your%20Feedback%20Below"},
      {"a+b", "a%2Bb"},
      {"Tom & Jerry", "Tom%20%26%20Jerry"},
      {"why?", "why%3F"},
      {"#1", "%231"},
      {"100%", "100%25"},
      {"a=b/c:d@e", "a%3Db%2Fc%3Ad%40e"},
      {"Café", "Caf%C3%A9"},
      {"Robot 😀", "Robot%20%F0%9F%98%80"},
      {"keep-._~", "keep-._~"},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(AdsUtility::MyEscapeURL(text), escaped) << text;
    // A space is %20 and a real plus is %2B, so no '+' may be left. In a mail address link a '+'
    // stands for itself and would show up in the subject.
    EXPECT_EQ(AdsUtility::MyEscapeURL(text).find('+'), std::string::npos);
  }
}

// The address goes in as given, while the subject and body are escaped. The subject is built from
// the product name and the platform, both taken from the app info at the time of the call.
TEST_F(AdsUtilityTest, FeedbackMailOnAndroidForMyGame) {
  app.productName = "My Game";
  app.platform = RuntimePlatform::Android;
  AdsUtility::sendFeedbackEmail("support@studio.example");
  EXPECT_THAT(out.lines, ElementsAre("url mailto:support@studio.example"
                                     "?subject=Issues%20With%3A%20My%20Game%20Platform%3A%20Android"
                                     "&body=Please%20Type%20Your%20Feedback%20Below"));
}

// Characters with a meaning in a URL must arrive as text in the subject. Unescaped, the name
// x&body=spoof would end the subject early and begin a second body.
TEST_F(AdsUtilityTest, ProductNameCannotBreakTheMailAddress) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Bots & Co?", "Bots%20%26%20Co%3F"},        {"Shift#bot+", "Shift%23bot%2B"},
      {"Robôt Été", "Rob%C3%B4t%20%C3%89t%C3%A9"}, {"Bot 🤖", "Bot%20%F0%9F%A4%96"},
      {"x&body=spoof", "x%26body%3Dspoof"},
  };
  for (const auto& [name, encoded] : names) {
    app.productName = name;
    const std::string address = AdsUtility::FeedbackMailAddress("help@studio.example");
    EXPECT_EQ(address, "mailto:help@studio.example?subject=Issues%20With%3A%20" + encoded +
                           "%20Platform%3A%20Linux&body=Please%20Type%20Your%20Feedback%20Below");
    // Exactly one query start and one separator, no fragment: the headers are the two we set.
    EXPECT_EQ(std::count(address.begin(), address.end(), '?'), 1) << name;
    EXPECT_EQ(std::count(address.begin(), address.end(), '&'), 1) << name;
    EXPECT_EQ(address.find('#'), std::string::npos) << name;
    EXPECT_EQ(UrlOpener::Check(address), "") << name;
  }
}

// The address part uses its own encoding, which keeps '@' and '+' because both belong in mail
// addresses; MyEscapeURL would turn them into %40 and %2B.
TEST_F(AdsUtilityTest, SupportAddressCannotAddHeaders) {
  EXPECT_EQ(PercentEncodeMailtoAddress("first.last+tag@studio.example"),
            "first.last+tag@studio.example");
  const std::string address =
      AdsUtility::FeedbackMailAddress("help@studio.example?cc=x@evil.example&bcc=y#z");
  // Compares only the part before the real query. The '?', '=', '&' and '#' of the input are
  // encoded there, so its cc and bcc stay part of the recipient.
  EXPECT_EQ(address.substr(0, address.find("?subject=")),
            "mailto:help@studio.example%3Fcc%3Dx@evil.example%26bcc%3Dy%23z");
  EXPECT_EQ(std::count(address.begin(), address.end(), '?'), 1);
  EXPECT_EQ(std::count(address.begin(), address.end(), '&'), 1);
}

// The page address is the base followed directly by the identifier, so the base must already end
// with "id=".
TEST_F(AdsUtilityTest, RateAppOpensTheStorePageOfTheIdentifier) {
  app.storePageBase = "https://store.example/details?id=";
  app.identifier = "com.studio.shiftbot";
  AdsUtility::openRateApp();
  EXPECT_THAT(out.lines, ElementsAre("url https://store.example/details?id=com.studio.shiftbot"));
}

// Scenes and scripts call these helpers by name, so the names are a contract: renaming a handler
// breaks them even though the C++ code still compiles.
TEST_F(AdsUtilityTest, HandlersAreRegisteredForScenesAndScripts) {
  const TypeInfo* type = ComponentRegistry::Get().Find("AdsUtility");
  ASSERT_NE(type, nullptr);
  for (const char* handler : {"initBannerObjects", "log", "showAd", "showRewardedVideo",
                              "openRateApp", "sendFeedbackEmail"})
    EXPECT_TRUE(type->HasHandler(handler)) << handler;

  GameObject& object = Create("Ads");
  AdsUtility& component = object.AddComponent<AdsUtility>();
  // The argument must fit the handler: an int for showAd, and an empty HandlerArg for one that
  // takes none.
  EXPECT_TRUE(InvokeHandler(object, "AdsUtility", "showAd", HandlerArg{3}));
  EXPECT_TRUE(InvokeHandler(object, "AdsUtility", "initBannerObjects", HandlerArg{}));
  EXPECT_THAT(out.lines, ElementsAre("ad interstitial 3"));
  // The dump shows the static state, changed here through the handlers: one request leaves the
  // counter at 1, and both views exist. Creating the views sent nothing, so the interstitial is
  // the only line above.
  EXPECT_EQ(type->dumpState(component),
            "ad_Counter=1 BannerViewNormal=created BannerViewRectangle=created");
}

}  // namespace
}  // namespace sb

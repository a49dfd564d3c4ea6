/*
 * Checks the overlay that draws simulated ads over the game. A test asks the ad service to show or
 * hide an ad, runs frames so that the overlay can catch up, and then reads the overlay's objects
 * under /SimulatedAds. Presses and dismissals go the other way, through the overlay to the
 * service, whose events the fixture collects as text in the order they come. Countdowns are timed
 * in frames, 60 to the second.
 */
#include "app/ad_overlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raycast.h"
#include "platform/ui/text.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Has no behaviour; it is there because a listener is registered together with a component that
// owns it.
class Owner : public ComponentOf<Owner> {};

class AdOverlayTest : public testing::EngineTest {
 protected:
  // The creative's picture path leads nowhere on purpose, so the card is seen to work with words
  // alone. The listeners are in place before Initialize, and only the events in this list reach
  // seen, so the expected sequences leave out other kinds, such as a banner being shown.
  AdOverlayTest() : scoped(ads) {
    AdOverlayDef def;
    def.creatives = {{"/nonexistent/house_ad.png", "Robot Racer", "Race your robot."}};
    overlay = &AdOverlay::Install(engine, def);
    Owner& owner = Create("Listener").AddComponent<Owner>();
    for (AdEvent e :
         {AdEvent::InterstitialShown, AdEvent::InterstitialClosed, AdEvent::InterstitialClicked,
          AdEvent::BannerClicked, AdEvent::RewardedVideoRewarded, AdEvent::RewardedVideoClosed})
      ads.On(e, owner, [this](const AdEventInfo& info) {
        seen.push_back(std::string(AdEventName(info.event)) + " " + std::to_string(info.placement));
      });
    ads.Initialize(true);
    Frames(40);
  }

  GameObject* Find(const std::string& path) {
    return engine.scenes().FindByPath("/SimulatedAds/" + path);
  }
  bool Shown(const std::string& path) {
    GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  std::string TextAt(const std::string& path) {
    GameObject* o = Find(path);
    const Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }

  // ads must be declared before scoped, which is built from it and has to be destroyed first.
  AdService ads;
  ScopedService<AdService> scoped;
  AdOverlay* overlay = nullptr;
  std::vector<std::string> seen;
};

// The countdown is 3 s and shows the remaining seconds rounded up. After 1 + 1 + 120 frames 2.03 s
// have gone, and the 0.97 s left reads as 1; 62 frames later, at 3.07 s, the text is empty and the
// close button is there.
TEST_F(AdOverlayTest, InterstitialCoversTheScreenAndClosesOnlyAfterItsCountdown) {
  EXPECT_EQ(AdOverlay::Current(), overlay);
  EXPECT_FALSE(overlay->covering());
  ads.ShowInterstitial(2);
  Frames(1);
  ASSERT_TRUE(overlay->covering());
  EXPECT_THAT(TextAt("FullScreen/Simulated/Label"), HasSubstr("SIMULATED AD"));
  EXPECT_THAT(TextAt("FullScreen/Simulated/Label"), HasSubstr("interstitial, placement 2"));
  EXPECT_EQ(TextAt("FullScreen/Card/Title"), "Robot Racer");
  EXPECT_EQ(TextAt("FullScreen/Card/Countdown"), "You can close this ad in 3");
  EXPECT_FALSE(Shown("FullScreen/Close"));
  // The picture is missing: the card keeps its words, and the log says why.
  EXPECT_FALSE(Find("FullScreen/Card/Picture")->GetComponent<Image>()->enabled());
  EXPECT_TRUE(log.AnyContaining("/nonexistent/house_ad.png"));

  // It takes the pointer: a point anywhere hits the ad, not the game under it.
  const UiHit hit = UiRaycast({100.0f, 100.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.canvas, engine.scenes().FindByPath("/SimulatedAds")->GetComponent<Canvas>());

  overlay->Dismiss();  // too early: Escape does nothing yet
  Frames(1);
  EXPECT_TRUE(overlay->covering());
  Frames(120);  // 2 s more
  EXPECT_EQ(TextAt("FullScreen/Card/Countdown"), "You can close this ad in 1");
  Frames(62);
  EXPECT_TRUE(overlay->closable());
  EXPECT_TRUE(Shown("FullScreen/Close"));
  EXPECT_EQ(TextAt("FullScreen/Card/Countdown"), "");

  // A click is reported but leaves the ad open; it takes the close button to end it, and that
  // works at once, without another frame.
  ASSERT_TRUE(Find("FullScreen/Card")->GetComponent<Button>()->Press());  // a click on the ad
  Find("FullScreen/Close")->GetComponent<Button>()->Press();
  EXPECT_FALSE(overlay->covering());
  EXPECT_FALSE(ads.openAd());
  EXPECT_THAT(seen,
              ElementsAre("InterstitialShown 2", "InterstitialClicked 2", "InterstitialClosed 2"));
}

TEST_F(AdOverlayTest, EscapeClosesAnInterstitialOnceItMay) {
  ads.ShowInterstitial(3);
  Frames(3 * 60 + 2);
  overlay->Dismiss();
  EXPECT_FALSE(overlay->covering());
  EXPECT_THAT(seen, ElementsAre("InterstitialShown 3", "InterstitialClosed 3"));
}

// Creating a view shows nothing yet. The overlay follows the service on the next frame, including
// a hide and a show of different banners made together.
TEST_F(AdOverlayTest, BannersShowWhereAndWhileTheServiceShowsThem) {
  const BannerView normal = ads.CreateBannerView(BannerKind::Normal);
  const BannerView rectangle = ads.CreateBannerView(BannerKind::Rectangle);
  EXPECT_FALSE(Shown("NormalBanner"));
  ads.ShowBanner(0, normal);
  Frames(1);
  EXPECT_TRUE(Shown("NormalBanner"));
  EXPECT_FALSE(Shown("RectangleBanner"));
  EXPECT_EQ(TextAt("NormalBanner/Simulated/Label"), "SIMULATED AD\nplacement 0");
  EXPECT_EQ(TextAt("NormalBanner/Label"), "Robot Racer: Race your robot.");
  // A banner is no full-screen ad: the game keeps its keys.
  EXPECT_FALSE(overlay->covering());
  Find("NormalBanner")->GetComponent<Button>()->Press();

  ads.HideBanner(normal);
  ads.ShowBanner(1, rectangle);
  Frames(1);
  EXPECT_FALSE(Shown("NormalBanner"));
  EXPECT_TRUE(Shown("RectangleBanner"));
  EXPECT_THAT(TextAt("RectangleBanner/Label"), HasSubstr("placement 1"));
  EXPECT_EQ(TextAt("RectangleBanner/Simulated/Label"), "SIMULATED AD");
  EXPECT_THAT(seen, ElementsAre("BannerClicked 0"));
}

// The reward takes 5 s: after 241 frames, 4.02 s, the 0.98 s left reads as 1, and at 303 frames
// the video has closed by itself. The reward is reported before the closing. Unlike an
// interstitial, a video can be left from the start, with Skip.
TEST_F(AdOverlayTest, RewardedVideoCountsDownAndShowsItsReward) {
  ads.LoadRewardedVideo(4);
  Frames(70);
  ads.ShowRewardedVideo(4);
  Frames(1);
  ASSERT_TRUE(overlay->covering());
  EXPECT_THAT(TextAt("FullScreen/Simulated/Label"), HasSubstr("rewarded video, placement 4"));
  EXPECT_EQ(TextAt("FullScreen/Card/Countdown"), "Reward: 10 coins in 5 s");
  EXPECT_TRUE(Shown("FullScreen/Close"));
  EXPECT_EQ(TextAt("FullScreen/Close/Label"), "Skip");
  Frames(4 * 60);
  EXPECT_EQ(TextAt("FullScreen/Card/Countdown"), "Reward: 10 coins in 1 s");
  Frames(62);
  EXPECT_FALSE(overlay->covering());
  EXPECT_TRUE(Shown("RewardNotice"));
  EXPECT_EQ(TextAt("RewardNotice/Label"), "Reward earned: 10 coins (simulated ad)");
  Frames(160);
  EXPECT_FALSE(Shown("RewardNotice"));
  EXPECT_THAT(seen, ElementsAre("RewardedVideoRewarded 4", "RewardedVideoClosed 4"));
}

// One second into the five, so the reward is not yet due and the closing is the sole event.
TEST_F(AdOverlayTest, SkippingAVideoEarnsNothing) {
  ads.LoadRewardedVideo(4);
  Frames(70);
  ads.ShowRewardedVideo(4);
  Frames(60);
  overlay->Dismiss();
  Frames(1);
  EXPECT_FALSE(overlay->covering());
  EXPECT_FALSE(Shown("RewardNotice"));
  EXPECT_THAT(seen, ElementsAre("RewardedVideoClosed 4"));
}

}  // namespace
}  // namespace sb

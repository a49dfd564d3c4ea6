/*
 * Drives an ad service through start-up, banners, interstitials and rewarded videos, and checks
 * the events it raises, the lines it writes and the state it reports. Time passes only by stepping
 * frames, 60 to the second, so each wait is a frame count just short of or just past a delay.
 * Tests that check events register their handlers first, then let the service become ready, then
 * ask for ads. The fixture collects events and output lines separately, because a request can
 * write a line and still fail.
 */
#include "platform/services/ad_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "testing/engine_fixture.h"
#include "testing/service_lines.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An empty component that serves as the owner handlers are tied to, so a test can end a handler's
// life by destroying its game object.
class Owner : public ComponentOf<Owner> {};

class AdServiceTest : public testing::EngineTest {
 protected:
  // Set in the constructor body, when both members are already built.
  AdServiceTest() { ads.SetOutput(&out); }

  // Records every event of the given kinds under owner.
  void Record(std::initializer_list<AdEvent> events, Component& owner) {
    for (AdEvent e : events)
      ads.On(e, owner, [this](const AdEventInfo& info) {
        // One string per event, name then placement, such as "BannerShown 0". Events that concern
        // no placement carry -1.
        seen.push_back(std::string(AdEventName(info.event)) + " " + std::to_string(info.placement));
      });
  }
  // Initializes with consent and steps 31 frames (0.517 s), just past the half-second start-up
  // delay. Handlers for the success event must be registered before this call.
  void Ready() {
    ads.Initialize(true);
    Frames(31);
    ASSERT_TRUE(ads.ready());
  }

  AdService ads;
  testing::ServiceLines out;
  // Shared by all recorded event kinds, so tests check the order across kinds as well as the
  // events themselves.
  std::vector<std::string> seen;
};

TEST_F(AdServiceTest, InitialisationSucceedsAfterHalfASecondOfRealTime) {
  Owner& owner = Create("Consent").AddComponent<Owner>();
  Record({AdEvent::InitializationSucceeded}, owner);
  engine.time().SetTimeScale(0.0001f);  // the delay is real time: game time does not matter
  ads.Initialize(false);
  EXPECT_TRUE(ads.initialized());
  EXPECT_FALSE(ads.consent());
  Frames(29);  // 0.483 s
  EXPECT_FALSE(ads.ready());
  EXPECT_THAT(seen, IsEmpty());
  Frames(2);  // 0.517 s
  EXPECT_TRUE(ads.ready());
  EXPECT_THAT(seen, ElementsAre("InitializationSucceeded -1"));
  // A further second adds nothing: one Initialize raises one success event.
  Frames(60);
  EXPECT_EQ(seen.size(), 1u);
}

// Initialize on a service that is already ready goes through the delay again: one event from
// Ready(), one from the second call, 2 in all.
TEST_F(AdServiceTest, EachInitialiseRaisesSuccessAgain) {
  Owner& owner = Create("Consent").AddComponent<Owner>();
  Record({AdEvent::InitializationSucceeded}, owner);
  Ready();
  ads.Initialize(true);
  Frames(31);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(AdServiceTest, HandlerOfADestroyedOwnerNeverRuns) {
  GameObject& first = Create("First");
  Owner& gone = first.AddComponent<Owner>();
  Owner& stays = Create("Second").AddComponent<Owner>();
  int goneCalls = 0, staysCalls = 0;
  ads.On(AdEvent::InitializationSucceeded, gone, [&goneCalls] { ++goneCalls; });
  ads.On(AdEvent::InitializationSucceeded, stays, [&staysCalls] { ++staysCalls; });
  ads.Initialize(true);
  // Destroyed while the start-up delay is still running, so the handler was registered when the
  // wait began but its owner is gone when the event comes.
  engine.Destroy(first);
  Frames(31);
  EXPECT_EQ(goneCalls, 0);
  EXPECT_EQ(staysCalls, 1);
  // The dead owner's handler is dropped from the count, not merely skipped.
  EXPECT_EQ(ads.HandlerCount(), 1u);
}

// Relies on handlers running in the order they were registered: the first destroys the second's
// owner in the middle of the event, so the service must check each owner just before calling its
// handler.
TEST_F(AdServiceTest, HandlerDestroyingALaterOwnerStopsItsHandler) {
  Owner& a = Create("A").AddComponent<Owner>();
  GameObject& bObject = Create("B");
  Owner& b = bObject.AddComponent<Owner>();
  int bCalls = 0;
  ads.On(AdEvent::InterstitialShown, a, [&] { engine.DestroyImmediate(bObject); });
  ads.On(AdEvent::InterstitialShown, b, [&bCalls] { ++bCalls; });
  Ready();
  ads.ShowInterstitial(2);
  EXPECT_EQ(bCalls, 0);
}

TEST_F(AdServiceTest, HandlerMayRemoveItselfAndRegisterOthersWhileRaised) {
  Owner& owner = Create("A").AddComponent<Owner>();
  int calls = 0, added = 0;
  // Declared ahead of the handler and captured by reference, because the id is known only once
  // On() has returned.
  AdService::HandlerId id = 0;
  id = ads.On(AdEvent::InterstitialClosed, owner, [&] {
    ++calls;
    ads.Off(id);
    ads.On(AdEvent::InterstitialClosed, owner, [&added] { ++added; });
  });
  Ready();
  ads.ShowInterstitial(1);
  ads.CloseAd();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(added, 0);  // registered during the event: runs from the next one on
  // Just over a second, enough for placement 1 to load its next interstitial after the close.
  Frames(61);
  ads.ShowInterstitial(1);
  ads.CloseAd();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(added, 1);
}

// Without an owner nothing is registered: the id returned is 0 and the log says why.
TEST_F(AdServiceTest, HandlerNeedsALiveOwner) {
  EXPECT_EQ(ads.On(AdEvent::BannerShown, Ref<Object>(), [] {}), 0u);
  EXPECT_TRUE(log.AnyContaining("needs a live owner"));
}

// Requests made before readiness write their lines at once but take effect later. Hiding the
// rectangle cancels its pending show, so only placement 0 appears and raises BannerShown.
TEST_F(AdServiceTest, BannerRequestedBeforeReadinessShowsOnceReady) {
  Owner& owner = Create("A").AddComponent<Owner>();
  Record({AdEvent::BannerShown}, owner);
  const BannerView normal = ads.CreateBannerView(BannerKind::Normal);
  const BannerView rectangle = ads.CreateBannerView(BannerKind::Rectangle);
  ads.ShowBanner(0, normal);
  ads.ShowBanner(1, rectangle);
  ads.HideBanner(rectangle);
  EXPECT_THAT(out.lines, ElementsAre("ad banner show 0 normal", "ad banner show 1 rectangle",
                                     "ad banner hide rectangle"));
  EXPECT_THAT(ads.VisibleBanners(), IsEmpty());
  ads.Initialize(true);
  Frames(31);
  ASSERT_EQ(ads.VisibleBanners().size(), 1u);
  EXPECT_EQ(ads.VisibleBanners()[0].kind, BannerKind::Normal);
  EXPECT_EQ(ads.VisibleBanners()[0].placement, 0);
  EXPECT_THAT(seen, ElementsAre("BannerShown 0"));
}

TEST_F(AdServiceTest, BannersShowAndHideOnceReady) {
  Ready();
  const BannerView normal = ads.CreateBannerView(BannerKind::Normal);
  const BannerView rectangle = ads.CreateBannerView(BannerKind::Rectangle);
  ads.ShowBanner(1, rectangle);
  ads.ShowBanner(0, normal);
  const auto visible = ads.VisibleBanners();
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].kind, BannerKind::Normal);  // normal first, whatever the order of shows
  EXPECT_EQ(visible[1].placement, 1);
  ads.HideBanner(normal);
  ASSERT_EQ(ads.VisibleBanners().size(), 1u);
  EXPECT_EQ(ads.VisibleBanners()[0].kind, BannerKind::Rectangle);
}

// A view works only with the service that created it: a foreign or default-made one is logged and
// writes no line. A valid view with a bad placement raises a failure event carrying that
// placement, here 9.
TEST_F(AdServiceTest, ViewOfAnotherServiceOrBadPlacementIsRefused) {
  Owner& owner = Create("A").AddComponent<Owner>();
  Record({AdEvent::BannerFailedToShow}, owner);
  Ready();
  AdService other;
  const BannerView foreign = other.CreateBannerView(BannerKind::Normal);
  ads.ShowBanner(0, foreign);
  ads.HideBanner(BannerView{});
  EXPECT_THAT(out.lines, IsEmpty());
  EXPECT_EQ(log.Count("Ad service: show banner: unknown banner view"), 1);
  EXPECT_EQ(log.Count("Ad service: hide banner: unknown banner view"), 1);
  ads.ShowBanner(9, ads.CreateBannerView(BannerKind::Normal));
  EXPECT_THAT(seen, ElementsAre("BannerFailedToShow 9"));
  EXPECT_THAT(ads.VisibleBanners(), IsEmpty());
}

// Three of the four requests fail: one before start-up, one while another ad is open, one while
// the next ad loads. All four still write an output line.
TEST_F(AdServiceTest, InterstitialShowsClosesAndReloads) {
  Owner& owner = Create("A").AddComponent<Owner>();
  Record({AdEvent::InterstitialShown, AdEvent::InterstitialFailedToShow,
          AdEvent::InterstitialClosed, AdEvent::InterstitialClicked},
         owner);
  ads.ShowInterstitial(2);  // before Initialize: nothing to show
  Ready();
  EXPECT_TRUE(ads.IsInterstitialAvailable(2));
  ads.ShowInterstitial(2);
  ASSERT_TRUE(ads.openAd().has_value());
  EXPECT_EQ(ads.openAd()->format, AdFormat::Interstitial);
  EXPECT_EQ(ads.openAd()->placement, 2);
  ads.ShowInterstitial(3);  // one at a time
  ads.ClickAd();
  ads.CloseAd();
  EXPECT_FALSE(ads.openAd().has_value());
  ads.ShowInterstitial(2);  // its next one is still loading
  Frames(61);
  EXPECT_TRUE(ads.IsInterstitialAvailable(2));
  EXPECT_THAT(out.lines, ElementsAre("ad interstitial 2", "ad interstitial 2", "ad interstitial 3",
                                     "ad interstitial 2"));
  EXPECT_THAT(seen, ElementsAre("InterstitialFailedToShow 2", "InterstitialShown 2",
                                "InterstitialFailedToShow 3", "InterstitialClicked 2",
                                "InterstitialClosed 2", "InterstitialFailedToShow 2"));
}

TEST_F(AdServiceTest, InterstitialClosesByItselfWhenSetTo) {
  AdServiceDef def = DefaultAdServiceDef();
  def.autoCloseSeconds = 1.0f;
  AdService headless(def);
  Owner& owner = Create("A").AddComponent<Owner>();
  int closed = 0;
  headless.On(AdEvent::InterstitialClosed, owner, [&closed] { ++closed; });
  headless.Initialize(true);
  Frames(31);
  headless.ShowInterstitial(1);
  // 59 frames are 0.983 s, just short of the one-second limit; two more make 1.017 s and the ad
  // closes.
  Frames(59);
  EXPECT_TRUE(headless.openAd().has_value());
  Frames(2);
  EXPECT_FALSE(headless.openAd().has_value());
  EXPECT_EQ(closed, 1);
}

TEST_F(AdServiceTest, RewardedVideoLoadsPlaysAndRewards) {
  Owner& owner = Create("A").AddComponent<Owner>();
  Record({AdEvent::RewardedVideoShown, AdEvent::RewardedVideoFailedToShow,
          AdEvent::RewardedVideoRewarded, AdEvent::RewardedVideoClosed},
         owner);
  ads.LoadRewardedVideo(4);  // asked before readiness: loads once ready
  Ready();
  // Loading starts only at readiness and takes its own time, so the video needs another 61 frames.
  EXPECT_FALSE(ads.IsRewardedVideoAvailable(4));
  Frames(61);
  ASSERT_TRUE(ads.IsRewardedVideoAvailable(4));
  ads.ShowRewardedVideo(4);
  EXPECT_EQ(ads.openAd()->format, AdFormat::RewardedVideo);
  // Showing a video uses it up; the placement must load again.
  EXPECT_FALSE(ads.IsRewardedVideoAvailable(4));
  // 301 frames are 5.017 s, enough for the video to play out, pay the reward and then close
  // without a CloseAd() call.
  Frames(5 * 60 + 1);
  EXPECT_FALSE(ads.openAd().has_value());
  EXPECT_THAT(seen, ElementsAre("RewardedVideoShown 4", "RewardedVideoRewarded 4",
                                "RewardedVideoClosed 4"));
}

TEST_F(AdServiceTest, RewardedVideoClosedEarlyPaysNothing) {
  Owner& owner = Create("A").AddComponent<Owner>();
  Record({AdEvent::RewardedVideoRewarded, AdEvent::RewardedVideoClosed,
          AdEvent::RewardedVideoFailedToShow},
         owner);
  Ready();
  ads.ShowRewardedVideo(4);  // none loaded
  ads.LoadRewardedVideo(4);
  Frames(61);
  ads.ShowRewardedVideo(4);
  // One second into a video that runs about five, so closing now comes before the reward is
  // earned.
  Frames(60);
  ads.CloseAd();
  Frames(6 * 60);  // the video's end must not fire for the closed one
  EXPECT_THAT(seen, ElementsAre("RewardedVideoFailedToShow 4", "RewardedVideoClosed 4"));
}

TEST_F(AdServiceTest, VisibleBannersRefreshWhenSetTo) {
  AdServiceDef def = DefaultAdServiceDef();
  def.bannerRefreshSeconds = 1.0f;
  AdService refreshing(def);
  Owner& owner = Create("A").AddComponent<Owner>();
  int refreshes = 0;
  refreshing.On(AdEvent::BannerRefreshed, owner, [&refreshes] { ++refreshes; });
  refreshing.Initialize(true);
  Frames(31);
  const BannerView view = refreshing.CreateBannerView(BannerKind::Normal);
  refreshing.ShowBanner(0, view);
  // 121 frames are 2.017 s: refreshes fall at one and two seconds. Once the banner is hidden,
  // three more seconds add none.
  Frames(2 * 60 + 1);
  EXPECT_EQ(refreshes, 2);
  refreshing.HideBanner(view);
  Frames(3 * 60);
  EXPECT_EQ(refreshes, 2);
}

// Held by pointer so that it can be freed while its start-up delay is pending. No running routine
// may be left behind.
TEST_F(AdServiceTest, PendingStepsOfADestroyedServiceAreDropped) {
  auto gone = std::make_unique<AdService>();
  gone->Initialize(true);
  gone.reset();
  Frames(31);  // its readiness step must not touch the freed service
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

// Clicks are addressed by banner kind, and the event carries the placement shown there, here 1. A
// kind with no visible banner raises nothing.
TEST_F(AdServiceTest, BannerClickGoesToTheVisibleBanner) {
  Owner& owner = Create("A").AddComponent<Owner>();
  Record({AdEvent::BannerClicked}, owner);
  Ready();
  ads.ShowBanner(1, ads.CreateBannerView(BannerKind::Rectangle));
  ads.ClickBanner(BannerKind::Normal);  // none visible
  ads.ClickBanner(BannerKind::Rectangle);
  EXPECT_THAT(seen, ElementsAre("BannerClicked 1"));
}

}  // namespace
}  // namespace sb

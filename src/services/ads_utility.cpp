/*
 * Passes requests from screens on to the ad, URL and app services, adding the little state and
 * checking that callers share. The banner handles and the interstitial counter are static, so
 * every component and static caller sees the same values. Banner views have to be created by
 * initBannerObjects before showBanner can do more than log. The mail and store links are built by
 * separate methods, so the address can be had without opening it.
 */
#include "services/ads_utility.h"

#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/services/services.h"
#include "platform/services/text_escape.h"

namespace sb {

// Only an empty handle is filled, so a repeated call keeps the existing views. The log line is
// written either way.
void AdsUtility::initBannerObjects() {
  AdService& ads = Services::ads();
  if (!BannerViewNormal) BannerViewNormal = ads.CreateBannerView(BannerKind::Normal);
  if (!BannerViewRectangle) BannerViewRectangle = ads.CreateBannerView(BannerKind::Rectangle);
  log("Banner Views are Initiated.");
}

void AdsUtility::log(std::string_view msg) {
  Log::Info(msg);
}

// Requests are counted, not ads actually shown. With index 2 on three calls in a row, the first
// two ask for placement 2, the third asks for placement 0 and sets the counter back to 0.
void AdsUtility::showAd(int index) {
  ++ad_Counter;
  if (ad_Counter == kThirdRequest) {
    ad_Counter = 0;
    Services::ads().ShowInterstitial(kPlacementZero);
    return;
  }
  Services::ads().ShowInterstitial(index);
}

void AdsUtility::showBanner(int index, BannerView mView) {
  if (!mView) {
    log("Banner Object is Null, Cannot show BannerAds. ");
    return;
  }
  Services::ads().ShowBanner(index, mView);
}

void AdsUtility::hideBanner(BannerView mBannerView) {
  log("Hiding Banner in Utils.");
  if (!mBannerView) {
    log("Cannot Hide Banner, Object is Null");
    return;
  }
  Services::ads().HideBanner(mBannerView);
}

// False means that nothing was shown and a load was requested, so a later call may succeed. On
// success the next video is requested right after the show call. No reward is paid here.
bool AdsUtility::showRewardedVideo() {
  log("Rewarded Button Clicked... showRewardedVideo");
  AdService& ads = Services::ads();
  if (!ads.IsRewardedVideoAvailable(kRewardedPlacement)) {
    ads.LoadRewardedVideo(kRewardedPlacement);
    return false;
  }
  ads.ShowRewardedVideo(kRewardedPlacement);
  ads.LoadRewardedVideo(kRewardedPlacement);
  log("Rewarded Button Clicked... IsRewardedVideoAvailable 4");
  return true;
}

std::string AdsUtility::RateAppAddress() {
  const AppInfo& app = Services::app();
  return app.storePageBase + PercentEncode(app.identifier);
}

void AdsUtility::openRateApp() {
  Services::urls().Open(RateAppAddress());
}

// Spaces come out as "%20", never "+": the encoding keeps only unreserved characters.
std::string AdsUtility::MyEscapeURL(std::string_view url) {
  return PercentEncode(url);
}

// Subject and body are encoded before they are joined, so an "&" in the product name cannot start
// a new mail field. "Issues With: " becomes "Issues%20With%3A%20".
std::string AdsUtility::FeedbackMailAddress(std::string_view supportEmail) {
  const AppInfo& app = Services::app();
  const std::string subject = MyEscapeURL("Issues With: " + app.productName +
                                          " Platform: " + std::string(PlatformName(app.platform)));
  const std::string body = MyEscapeURL("Please Type Your Feedback Below");
  // The address is encoded too, as a mailto "to" part: a plain address passes unchanged, but
  // one holding "?", "&" or "#" cannot add headers or cut the mail short.
  return "mailto:" + PercentEncodeMailtoAddress(supportEmail) + "?subject=" + subject +
         "&body=" + body;
}

void AdsUtility::sendFeedbackEmail(std::string_view supportEmail) {
  Services::urls().Open(FeedbackMailAddress(supportEmail));
}

// With both handles empty, the next initBannerObjects creates the views again.
void AdsUtility::ResetStateForTests() {
  BannerViewNormal = {};
  BannerViewRectangle = {};
  ad_Counter = 0;
}

namespace {
std::string DescribeAdsUtility(const AdsUtility&) {
  return "ad_Counter=" + std::to_string(AdsUtility::ad_Counter) +
         " BannerViewNormal=" + (AdsUtility::BannerViewNormal ? "created" : "none") +
         " BannerViewRectangle=" + (AdsUtility::BannerViewRectangle ? "created" : "none");
}
}  // namespace

// The registered names lack the "Handler" suffix: "showAd" reaches ShowAdHandler, which forwards
// to the static showAd. A caller by name doesn't learn the result of showRewardedVideo, as its
// wrapper drops it.
SB_REGISTER(AdsUtility) {
  t.Handler("initBannerObjects", &AdsUtility::InitBannerObjectsHandler)
      .Handler("log", &AdsUtility::LogHandler)
      .Handler("showAd", &AdsUtility::ShowAdHandler)
      .Handler("showRewardedVideo", &AdsUtility::ShowRewardedVideoHandler)
      .Handler("openRateApp", &AdsUtility::OpenRateAppHandler)
      .Handler("sendFeedbackEmail", &AdsUtility::SendFeedbackEmailHandler)
      .DumpState(&DescribeAdsUtility);
}

}  // namespace sb

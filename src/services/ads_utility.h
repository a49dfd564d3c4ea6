#pragma once
// The ad facade every screen calls: the two banner views, the interstitial counter and the
// links the ad screens open. All static and process-wide, main thread only. The component
// exists so that scene buttons and scripts can call the facade's handlers by name.
//
//   initBannerObjects()                  creates the banner views that are still empty
//   showAd(index)                        an interstitial; every third request goes to placement 0
//   showBanner(index, view), hideBanner  banners; with an empty view they only log
//   showRewardedVideo()                  placement 4 if ready, else loads one and says false
//   openRateApp(), sendFeedbackEmail()   the store page and a feedback mail
//   MyEscapeURL(text)                    percent-encoding for URL parts, spaces as "%20"
//   log(msg)                             one line to the engine log

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/services/ad_service.h"

namespace sb {

class AdsUtility : public ComponentOf<AdsUtility> {
 public:
  static inline BannerView BannerViewNormal;
  static inline BannerView BannerViewRectangle;
  static inline std::int32_t ad_Counter = 0;  // interstitial requests since one went to 0

  static void initBannerObjects();
  static void log(std::string_view msg);
  static void showAd(int index);
  static void showBanner(int index, BannerView mView);
  static void hideBanner(BannerView mBannerView);
  static bool showRewardedVideo();
  static void openRateApp();
  static void sendFeedbackEmail(std::string_view supportEmail);
  static std::string MyEscapeURL(std::string_view url);

  static std::string FeedbackMailAddress(std::string_view supportEmail);  // what the mail opens
  static std::string RateAppAddress();
  static void ResetStateForTests();  // the state of a fresh process

  // Handlers bound by name from scene buttons and scripts.
  void InitBannerObjectsHandler() { initBannerObjects(); }
  void LogHandler(const std::string& msg) { log(msg); }
  void ShowAdHandler(int index) { showAd(index); }
  void ShowRewardedVideoHandler() { showRewardedVideo(); }
  void OpenRateAppHandler() { openRateApp(); }
  void SendFeedbackEmailHandler(const std::string& supportEmail) {
    sendFeedbackEmail(supportEmail);
  }

 private:
  static constexpr int kPlacementZero = 0;
  static constexpr int kRewardedPlacement = 4;
  static constexpr int kThirdRequest = 3;
};

}  // namespace sb

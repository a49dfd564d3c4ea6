#pragma once
// The consent screen of the main menu: asks once per install, then on every launch starts the
// ad service with the stored answer, the analytics dependency check and the daily bonus, and
// opens the menu panel. Its object survives scene loads; the consent of a menu loaded again
// takes over from it (the earlier one's panels went with its scene), so one consent at a time
// holds the ad service's handlers.
//
//   TermConditionsLink, EnableRewarded, dialog, DailyBonus, MainMenu   fields (dialog: the
//                                     first child, set at start)
//   Yes, No                           the answers
//   openPrivacyPolicy, openTermPolicy links
//   InitilizedSDKs(consent)           ads, daily bonus, menu
//   StartAdquill(consent)             handlers, initialise, banner views
//   OnAdquillInitialized              rewarded preload, analytics check, the normal banner
//   on...Event                        one fixed log line per ad event

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/services/ad_service.h"

namespace sb {

class ConsentScript final : public ComponentOf<ConsentScript> {
 public:
  std::string TermConditionsLink;
  bool EnableRewarded = false;
  Ref<GameObject> dialog;
  Ref<GameObject> DailyBonus;
  Ref<GameObject> MainMenu;

  static constexpr int kRewardedPlacement = 4;

  void Start() override;

  void Yes();
  void No();
  void openPrivacyPolicy();
  void openTermPolicy();
  void InitilizedSDKs(bool consent);
  void StartAdquill(bool consent);
  void OnAdquillInitialized();

  void onInterstitialAdShownEvent();
  void onInterstitialAdFailedToShowEvent();
  void onInterstitialAdClosedEvent();
  void onInterstitialAdClickedEvent();
  void onBannerAdShownEvent();
  void onBannerAdFailToShowEvent();
  void onBannerAdClickEvent();
  void onBannerAdRefreshEvent();
  void onNativeAdShownEvent();
  void onNativeAdFailedToShownEvent();
  void onNativeAdClickEvent();

 private:
  void Answer(bool consent);
  bool answered_ = false;  // one answer per component: a repeated click must not start twice
  std::vector<AdService::HandlerId> handlers_;  // this component's registration
  static inline Ref<ConsentScript> live_;       // the consent that started last
};

}  // namespace sb

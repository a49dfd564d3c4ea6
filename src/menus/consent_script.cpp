/*
 * Asks the player for ad consent once, stores the answer and starts the ad service with it, then
 * brings up the daily bonus and the main menu. Start either shows the dialog or, when an answer is
 * stored, goes straight to InitilizedSDKs; Yes and No reach the same point through Answer.
 * StartAdquill subscribes to the ad events before it initializes the service, and the success
 * event then triggers the rewarded preload, the analytics check and the banner. The object
 * outlives its scene, so live_ tracks the current instance, while handlers_ keeps the
 * subscriptions to drop on a restart.
 */
#include "menus/consent_script.h"

#include <string>

#include "menus/main_menu_controller.h"
#include "menus/menu_links.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "services/ads_utility.h"
#include "vocabulary/pref_keys.h"

namespace sb {

// InitilizedSDKs and StartAdquill take the consent as an argument; they pass it on and leave the
// stored answer as it is.
SB_REGISTER(ConsentScript) {
  t.Field("TermConditionsLink", &ConsentScript::TermConditionsLink,
          "web address the terms link opens")
      .Field("EnableRewarded", &ConsentScript::EnableRewarded,
             "preloads a rewarded video once consent is given")
      .Field("dialog", &ConsentScript::dialog, "the consent dialog, shown until the player answers")
      .Field("DailyBonus", &ConsentScript::DailyBonus,
             "the daily bonus object it starts after the answer")
      .Field("MainMenu", &ConsentScript::MainMenu, "the main menu shown after the answer")
      .Handler("Yes", &ConsentScript::Yes)
      .Handler("No", &ConsentScript::No)
      .Handler("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
      .Handler("openTermPolicy", &ConsentScript::openTermPolicy)
      .Handler("InitilizedSDKs", &ConsentScript::InitilizedSDKs)
      .Handler("StartAdquill", &ConsentScript::StartAdquill)
      .Handler("OnAdquillInitialized", &ConsentScript::OnAdquillInitialized)
      .Handler("onInterstitialAdShownEvent", &ConsentScript::onInterstitialAdShownEvent)
      .Handler("onInterstitialAdFailedToShowEvent",
               &ConsentScript::onInterstitialAdFailedToShowEvent)
      .Handler("onInterstitialAdClosedEvent", &ConsentScript::onInterstitialAdClosedEvent)
      .Handler("onInterstitialAdClickedEvent", &ConsentScript::onInterstitialAdClickedEvent)
      .Handler("onBannerAdShownEvent", &ConsentScript::onBannerAdShownEvent)
      .Handler("onBannerAdFailToShowEvent", &ConsentScript::onBannerAdFailToShowEvent)
      .Handler("onBannerAdClickEvent", &ConsentScript::onBannerAdClickEvent)
      .Handler("onBannerAdRefreshEvent", &ConsentScript::onBannerAdRefreshEvent)
      .Handler("onNativeAdShownEvent", &ConsentScript::onNativeAdShownEvent)
      .Handler("onNativeAdFailedToShownEvent", &ConsentScript::onNativeAdFailedToShownEvent)
      .Handler("onNativeAdClickEvent", &ConsentScript::onNativeAdClickEvent);
}

void ConsentScript::Start() {
  GameObject& self = gameObject();
  // Keeps this object across scene loads, so the ad events are still answered after the menu scene
  // has gone.
  Scenes().DontDestroyOnLoad(self);
  // The consent of an earlier visit to the menu survived it, but its panels didn't; left alive
  // it would answer every ad event again beside this one.
  if (ConsentScript* earlier = live_.Get(); earlier && earlier != this)
    Engine::Current().Destroy(earlier->gameObject());
  live_ = Ref<ConsentScript>(this);
  // The first child replaces whatever the dialog field was set to. Without children the dialog is
  // empty, and the steps that show or hide it are skipped.
  Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
  dialog = Ref<GameObject>(first ? &first->gameObject() : nullptr);
  GameObject* shown = dialog.Get();
  // A missing key reads as 0, which counts as not answered yet. Nothing is initialized on this
  // path until Yes or No arrives.
  if (Services::prefs().GetInt(pref_keys::kConsentAccepted, 0) == 0) {
    if (shown) shown->SetActive(true);
    return;
  }
  // Set here too, so a late Yes or No can't overwrite the stored answer or initialize the ads a
  // second time.
  answered_ = true;
  if (shown) shown->SetActive(false);
  InitilizedSDKs(Services::prefs().GetInt(pref_keys::kConsentValue, 0) != 0);
}

void ConsentScript::Yes() {
  Answer(true);
}

void ConsentScript::No() {
  Answer(false);
}

// Only the first answer counts: a second tap, or No after Yes, returns at once. The dialog is
// hidden last, after the ads, the bonus and the menu have been started.
void ConsentScript::Answer(bool consent) {
  if (answered_) return;
  answered_ = true;
  // The answer is stored before the flag that says there is one, so an interrupted start can
  // never leave "accepted" standing with the opposite answer.
  PreferenceStore& store = Services::prefs();
  store.SetInt(pref_keys::kConsentValue, consent ? 1 : 0);
  // For example, No stores value 0 and then accepted 1; the next Start finds the flag set, skips
  // the dialog and calls InitilizedSDKs(false).
  store.SetInt(pref_keys::kConsentAccepted, 1);
  InitilizedSDKs(consent);
  if (GameObject* d = dialog.Get()) d->SetActive(false);
}

// This address is a constant from menu_links, while the terms address below comes from the
// component's registered field.
void ConsentScript::openPrivacyPolicy() {
  Services::urls().Open(menu_links::kPrivacyPolicy);
}

void ConsentScript::openTermPolicy() {
  Services::urls().Open(TermConditionsLink);
}

// Runs after a fresh answer and also at a start with a stored one. The ads and the bonus don't
// depend on the main menu controller, so they come before the checks that may return early.
void ConsentScript::InitilizedSDKs(bool consent) {
  StartAdquill(consent);
  if (GameObject* bonus = DailyBonus.Get()) bonus->SetActive(true);
  MainMenuController* controller = MainMenuController::Instance();
  const MainMenuModel* model = controller ? controller->mainMenuModel.Get() : nullptr;
  // Without a controller or its model there is no way to tell whether loading is under way, so the
  // menu is left as it is.
  if (!model) return;
  const GameObject* loading = model->UILoadingScreen.Get();
  // While the loading screen is visible the menu isn't activated here. A model with no loading
  // screen set counts as not loading, and the menu is shown.
  if (loading && loading->activeInHierarchy()) return;
  if (GameObject* menu = MainMenu.Get()) menu->SetActive(true);
}

void ConsentScript::StartAdquill(bool consent) {
  AdService& ads = Services::ads();
  // Started again, the component replaces its own handlers rather than adding a second set.
  for (const AdService::HandlerId id : handlers_) ads.Off(id);
  handlers_.clear();
  const Ref<Object> owner(this);
  // Subscribes one member function and keeps its id for the next restart. The callback goes
  // through a Ref, so an event that arrives after this component is destroyed does nothing.
  auto on = [&](AdEvent event, void (ConsentScript::*handler)()) {
    handlers_.push_back(ads.On(event, owner, [self = Ref<ConsentScript>(this), handler] {
      if (ConsentScript* s = self.Get()) (s->*handler)();
    }));
  };
  on(AdEvent::InitializationSucceeded, &ConsentScript::OnAdquillInitialized);
  on(AdEvent::InterstitialShown, &ConsentScript::onInterstitialAdShownEvent);
  on(AdEvent::InterstitialFailedToShow, &ConsentScript::onInterstitialAdFailedToShowEvent);
  on(AdEvent::InterstitialClosed, &ConsentScript::onInterstitialAdClosedEvent);
  on(AdEvent::InterstitialClicked, &ConsentScript::onInterstitialAdClickedEvent);
  on(AdEvent::BannerShown, &ConsentScript::onBannerAdShownEvent);
  on(AdEvent::BannerFailedToShow, &ConsentScript::onBannerAdFailToShowEvent);
  on(AdEvent::BannerClicked, &ConsentScript::onBannerAdClickEvent);
  on(AdEvent::BannerRefreshed, &ConsentScript::onBannerAdRefreshEvent);
  on(AdEvent::NativeShown, &ConsentScript::onNativeAdShownEvent);
  on(AdEvent::NativeFailedToShow, &ConsentScript::onNativeAdFailedToShownEvent);
  on(AdEvent::NativeClicked, &ConsentScript::onNativeAdClickEvent);
  // Comes after the subscriptions, so a success event raised during the call itself would still
  // reach OnAdquillInitialized.
  ads.Initialize(consent);
  AdsUtility::initBannerObjects();
  AdsUtility::log(std::string("Call sent for Adquill to Initialze with Consent: ") +
                  (consent ? "True" : "False"));
}

// Runs when the service reports success, so the rewarded preload and the first banner wait for
// initialization. With EnableRewarded off only the preload is skipped; the analytics check and the
// banner still go ahead.
void ConsentScript::OnAdquillInitialized() {
  if (EnableRewarded) Services::ads().LoadRewardedVideo(kRewardedPlacement);
  AdsUtility::log("Adquill Initiated. ");
  DependencyCheckLines lines;
  lines.available = "Telemix is OK to Use.";
  lines.failedPrefix = "Could not resolve all Telemix dependencies: ";
  Services::analytics().BeginDependencyCheck(lines);
  AdsUtility::showBanner(0, AdsUtility::BannerViewNormal);
}

// From here down the handlers only write a line to the ad log and change no state, so the order in
// which these events arrive doesn't matter to this component.
void ConsentScript::onInterstitialAdShownEvent() {
  AdsUtility::log("onInterstitialAdShownEvent");
}
void ConsentScript::onInterstitialAdFailedToShowEvent() {
  AdsUtility::log("onInterstitialAdFailedToShowEvent");
}
void ConsentScript::onInterstitialAdClosedEvent() {
  AdsUtility::log("onInterstitialAdClosedEvent");
}
void ConsentScript::onInterstitialAdClickedEvent() {
  AdsUtility::log("onInterstitialAdClickedEvent");
}
void ConsentScript::onBannerAdShownEvent() {
  AdsUtility::log("onBannerAdShownEvent");
}
void ConsentScript::onBannerAdFailToShowEvent() {
  AdsUtility::log("onBannerAdFailToShowEvent");
}
void ConsentScript::onBannerAdClickEvent() {
  AdsUtility::log("onBannerAdClickEvent");
}
void ConsentScript::onBannerAdRefreshEvent() {
  AdsUtility::log("onBannerAdRefreshEvent");
}
void ConsentScript::onNativeAdShownEvent() {
  AdsUtility::log("onNativeAdShownEvent");
}
// The service's native failure event has always been logged under the load-failure name.
void ConsentScript::onNativeAdFailedToShownEvent() {
  AdsUtility::log("onNativeAdFailedToLoadEvent");
}
void ConsentScript::onNativeAdClickEvent() {
  AdsUtility::log("onNativeAdClickEvent");
}

}  // namespace sb

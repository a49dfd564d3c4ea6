/*
 * Runs the main menu: it shows the coin balance, offers the one-time welcome bonus, and turns
 * button presses into ads, scene loads, links or a quit. Awake publishes the instance in mainMenu,
 * through which the daily bonus watches the welcome card and the menu controller refreshes the
 * coin label. While the stored welcome flag is 0, Start shows the card in place of the menu
 * screen, and WelcomeRoutine swaps them back once the coins are paid.
 */
#include "menus/main_menu.h"

#include <climits>
#include <string>

#include "menus/application_quit.h"
#include "menus/menu_links.h"
#include "menus/preferences.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/kits/star_burst/star_burst.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "services/ads_utility.h"
#include "vocabulary/pref_keys.h"

namespace sb {

SB_REGISTER(MainMenu) {
  t.Field("ExitDialog", &MainMenu::ExitDialog, "the dialog the back key opens")
      .Field("coins", &MainMenu::coins, "shows the coin balance")
      .Field("welcomeBonus", &MainMenu::welcomeBonus,
             "the welcome bonus panel, shown on a first start")
      .Field("menuScreen", &MainMenu::menuScreen, "the menu's main screen")
      .Handler("PlayBtn", &MainMenu::PlayBtn)
      .Handler("Exit", &MainMenu::Exit)
      .Handler("YesExit", &MainMenu::YesExit)
      .Handler("WelcomeBonusOff", &MainMenu::WelcomeBonusOff)
      .Handler("ShowCoins", &MainMenu::ShowCoins)
      .Handler("MoreFunBtn", &MainMenu::MoreFunBtn)
      .Handler("RateUsLink", &MainMenu::RateUsLink)
      .Handler("PrivacyPolicy", &MainMenu::PrivacyPolicy);
}

SB_REGISTER(closedemo) {
  t.Handler("CloseDemo", &closedemo::CloseDemo);
}

namespace {

// A balance near the top of the range stays there instead of wrapping negative.
std::int32_t AddWelcomeCoins(std::int32_t balance, std::int32_t amount) {
  // The sum is made in 64 bits: 2147483000 + 1000 is 2147484000, above INT_MAX, so 2147483647 is
  // returned. No lower limit is needed for the positive amount passed here.
  const long long sum = static_cast<long long>(balance) + amount;
  return sum > INT_MAX ? INT_MAX : static_cast<std::int32_t>(sum);
}

}  // namespace

void MainMenu::Awake() {
  mainMenu = Ref<MainMenu>(this);
}

void MainMenu::OnEnable() {
  Cursor::SetLockState(CursorLockMode::None);
  Cursor::SetVisible(true);
  AdsUtility::showBanner(0, AdsUtility::BannerViewNormal);
  AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
}

void MainMenu::Start() {
  Services::analytics().DesignEvent("MainMenu_Screen");
  // The scene before may have left the game paused, so time and sound are set running again.
  GameTime().SetTimeScale(1.0f);
  SetAudioListenerPaused(false);
  if (Services::prefs().GetInt(pref_keys::kWelcomeBonus, 0) == 0) {
    SetActive(menuScreen, false);
    SetActive(welcomeBonus, true);
  }
  AdsUtility::showBanner(0, AdsUtility::BannerViewNormal);
  ShowCoins();
}

void MainMenu::Update() {
  if (Services::app().platform != RuntimePlatform::Android) return;
  // Reacts to the key going down, so holding it makes a single ad request.
  if (!Input::GetKeyDown(Key::Escape)) return;
  AdsUtility::showAd(0);
  SetActive(ExitDialog, true);
}

void MainMenu::PlayBtn() {
  AdsUtility::showAd(1);
  AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
  AdsUtility::showBanner(1, AdsUtility::BannerViewRectangle);
  Scenes().LoadScene(2);
}

void MainMenu::Exit() {
  SetActive(ExitDialog, true);
}

void MainMenu::YesExit() {
  ApplicationQuit::Request();
}

void MainMenu::WelcomeBonusOff() {
  // Paid once per saved state: a second press while the first is counting, or after it paid,
  // would otherwise pay again.
  if (welcomePending_ || Services::prefs().GetInt(pref_keys::kWelcomeBonus, 0) != 0) return;
  welcomePending_ = true;
  StartCoroutine(WelcomeRoutine());
}

Routine MainMenu::WelcomeRoutine() {
  if (StarBurst* burst = StarBurst::Instance()) burst->Reset();
  // Real time, so the wait ends even at time scale 0. Nothing is stored before it: if the menu is
  // disabled during these seconds, no coins are paid and the card can be collected later.
  co_await WaitForSecondsRealtime{kWelcomeDelaySeconds};
  Preferences& record = Preferences::Instance();
  {
    DurableCommit commit(Services::prefs());  // paid once: the flag and the coins together
    Services::prefs().SetInt(pref_keys::kWelcomeBonus, 1);
    record.SetCoins(AddWelcomeCoins(record.Coins(), kWelcomeBonusCoins));
  }
  // DailyBonus waits for this card to go inactive before it opens its panel, so the card must be
  // switched off on this path.
  SetActive(welcomeBonus, false);
  SetActive(menuScreen, true);
  if (Text* label = coins.Get()) label->text = std::to_string(record.Coins());
  // Cleared last; from here the stored flag, now 1, blocks a second payment.
  welcomePending_ = false;
}

void MainMenu::ShowCoins() {
  if (Text* label = coins.Get()) label->text = std::to_string(Preferences::Instance().Coins());
}

void MainMenu::MoreFunBtn() {
  Services::urls().Open(menu_links::kDeveloperPage);
}

void MainMenu::RateUsLink() {
  Services::urls().Open(menu_links::kStorePage);
}

void MainMenu::PrivacyPolicy() {
  Services::urls().Open(menu_links::kPrivacyPolicy);
}

void closedemo::CloseDemo() {
  ApplicationQuit::Request();
}

}  // namespace sb

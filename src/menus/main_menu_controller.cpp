/*
 * Switches the menu between its loading, main and level screens, which it reaches through a
 * MainMenuModel holding the references. Enabling the controller shows the loading screen and a
 * delayed call closes it; Play then opens the level cards, and SelectLevel stores the chosen index
 * before a second delayed call loads the scene. The coin label is filled from the preference
 * store, and RefreshCoinText is the entry the daily bonus calls after paying coins. A missing
 * model is tolerated: the screen steps are skipped.
 */
#include "menus/main_menu_controller.h"

#include <string>

#include "menus/main_menu.h"
#include "menus/menu_links.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/ui_tweens.h"
#include "services/ads_utility.h"
#include "ui/whoosh.h"
#include "vocabulary/pref_keys.h"

namespace sb {

SB_REGISTER(MainMenuModel) {
  t.Field("UIMainMenu", &MainMenuModel::UIMainMenu, "the main screen")
      .Field("UILevelSelection", &MainMenuModel::UILevelSelection, "the level card screen")
      .Field("UILoadingScreen", &MainMenuModel::UILoadingScreen, "the loading screen")
      .Field("UIConsent", &MainMenuModel::UIConsent, "the consent screen")
      .Field("levelCards", &MainMenuModel::levelCards,
             "the level cards, opened up to \"UNLOCKED_LEVELS\"")
      .Field("levelSelectionRect", &MainMenuModel::levelSelectionRect, "scrolls the level cards")
      .Field("ButtonClick", &MainMenuModel::ButtonClick, "plays the click sound")
      .Field("WhooshFX", &MainMenuModel::WhooshFX, "the sound of a screen change")
      .Field("coinText", &MainMenuModel::coinText, "shows the coin balance");
}

SB_REGISTER(MainMenuController) {
  t.Field("mainMenuModel", &MainMenuController::mainMenuModel,
          "the menu's screens, cards and sounds")
      .Handler("SetQuality", &MainMenuController::SetQuality)
      .Handler("UpdateCoinUI", &MainMenuController::UpdateCoinUI)
      .Handler("RefreshCoinText", &MainMenuController::RefreshCoinText)
      .Handler("Play", &MainMenuController::Play)
      .Handler("InitializeLevelSelection", &MainMenuController::InitializeLevelSelection)
      .Handler("BackToMainMenu", &MainMenuController::BackToMainMenu)
      .Handler("SelectLevel", &MainMenuController::SelectLevel)
      .Handler("LoadScene", &MainMenuController::LoadScene)
      .Handler("PrivacyPolicy", &MainMenuController::PrivacyPolicy)
      .Handler("MoreGames", &MainMenuController::MoreGames)
      .Handler("RateUS", &MainMenuController::RateUS);
}

SB_REGISTER(TaptoPlayScript) {
  t.Handler("LoadMenuScene", &TaptoPlayScript::LoadMenuScene);
}

namespace {

Ref<AudioClip> LiveMenuWhoosh() {
  // Looked up at each call instead of being stored, so a sound is found only while a controller
  // with a model exists; otherwise the empty reference is returned.
  MainMenuController* controller = MainMenuController::Instance();
  MainMenuModel* model = controller ? controller->mainMenuModel.Get() : nullptr;
  return model ? model->WhooshFX : Ref<AudioClip>();
}

}  // namespace

void MainMenuController::Awake() {
  SetQuality();
  SetWhooshLookup(WhooshOwner::MainMenu, &LiveMenuWhoosh);
}

void MainMenuController::OnEnable() {
  GameTime().SetTimeScale(1.0f);
  // A step of 0.02 s makes 50 fixed steps in a second of game time.
  GameTime().SetFixedDeltaTime(0.02f);
  Cursor::SetLockState(CursorLockMode::None);
  if (MainMenuModel* m = model()) SetActive(m->UILoadingScreen, true);
  tween::DelayedCall(*this, kLoadingSeconds,
                     tween::Bind(*this, &MainMenuController::CloseLoadingScreen));
  UpdateCoinUI();
}

void MainMenuController::CloseLoadingScreen() {
  MainMenuModel* m = model();
  if (!m) return;
  SetActive(m->UILoadingScreen, false);
  // While the consent screen is visible the main screen stays closed here, and opening the menu is
  // left to the consent flow. activeInHierarchy takes the parents into account, so a consent
  // screen under a hidden parent does not hold the menu back.
  const GameObject* consent = m->UIConsent.Get();
  if (!consent || !consent->activeInHierarchy()) SetActive(m->UIMainMenu, true);
}

int MainMenuController::QualityForMemory(int megabytes) {
  // The limits are inclusive: 2047 gives level 0, 2048 to 3071 give 1, and 3072 or more gives 2.
  if (megabytes <= 2047) return 0;
  if (megabytes <= 3071) return 1;
  return 2;
}

void MainMenuController::SetQuality() {
  Device& device = Services::device();
  device.SetQualityLevel(QualityForMemory(device.systemMemorySize()));
}

void MainMenuController::UpdateCoinUI() {
  MainMenuModel* m = model();
  if (Text* label = m ? m->coinText.Get() : nullptr)
    label->text = std::to_string(Services::prefs().GetInt(pref_keys::kCoins, 0));
}

// DailyBonus reaches this through its registered name. Two labels can show the balance, the
// model's and MainMenu's, and updating one alone would leave the other on the old amount.
void MainMenuController::RefreshCoinText() {
  UpdateCoinUI();
  if (MainMenu* menu = MainMenu::mainMenu.Get()) menu->ShowCoins();
}

void MainMenuController::PlayClick() const {
  MainMenuModel* m = model();
  if (AudioSource* click = m ? m->ButtonClick.Get() : nullptr) click->Play();
}

void MainMenuController::Play() {
  PlayClick();
  if (MainMenuModel* m = model()) {
    SetActive(m->UILevelSelection, true);
    SetActive(m->UIMainMenu, false);
  }
  InitializeLevelSelection();
  AdsUtility::showAd(1);
}

void MainMenuController::InitializeLevelSelection() {
  MainMenuModel* m = model();
  if (!m) return;
  // The default of 1 opens the first card when nothing is stored yet. Each card is set either way,
  // so a lower stored value also locks cards again.
  const int unlocked = Services::prefs().GetInt(pref_keys::kUnlockedLevels, 1);
  const int count = static_cast<int>(m->levelCards.size());
  for (int i = 0; i < count; ++i)
    if (Button* card = m->levelCards[i].Get()) card->interactable = i < unlocked;
  // With no cards there is nothing to scroll to (and u / n has no value).
  ScrollRect* rect = m->levelSelectionRect.Get();
  if (count == 0 || !rect) return;
  // Both operands are cast because integer division would give 0 for a partly unlocked list. With
  // 3 of 12 levels the target is 0.25, and the same number is used as the delay before the scroll.
  const float target = static_cast<float>(unlocked) / static_cast<float>(count);
  tween::HorizontalNormalizedPos(*rect, target, kScrollSeconds, false).SetDelay(target);
}

void MainMenuController::BackToMainMenu() {
  PlayClick();
  if (MainMenuModel* m = model()) {
    SetActive(m->UILevelSelection, false);
    SetActive(m->UIMainMenu, true);
  }
}

void MainMenuController::SelectLevel(int index) {
  PlayClick();
  // Stored before the load is scheduled, so that the next scene can read the index.
  Services::prefs().SetInt(pref_keys::kLevelId, index);
  if (MainMenuModel* m = model()) SetActive(m->UILoadingScreen, true);
  tween::DelayedCall(*this, kLoadDelaySeconds, tween::Bind(*this, &MainMenuController::LoadScene));
  AdsUtility::showAd(5);
  AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
  AdsUtility::showBanner(1, AdsUtility::BannerViewRectangle);
}

void MainMenuController::LoadScene() {
  Scenes().LoadScene(1);
}

void MainMenuController::PrivacyPolicy() {
  PlayClick();
  Services::urls().Open(menu_links::kPrivacyPolicy);
}

void MainMenuController::MoreGames() {
  PlayClick();
  Services::urls().Open(menu_links::kDeveloperPage);
}

void MainMenuController::RateUS() {
  PlayClick();
  Services::urls().Open(menu_links::kRatingPage);
}

void TaptoPlayScript::Start() {
  Input::SetResolution(1280, 720, true, 0);
}

void TaptoPlayScript::LoadMenuScene() {
  Scenes().LoadScene("MainMenu");
}

}  // namespace sb

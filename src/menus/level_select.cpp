/*
 * Drives the level choice: Start opens the buttons the player has unlocked, and a choice ends in
 * PlayMy, which stores the level number, shows the loading screen and starts a short wait.
 * WaitThenLoad then requests an ad and starts the background load of the shop scene. Update moves
 * the progress bar through both phases, reading the load handle and the bar state that the routine
 * shares with it. The number field must be set before PlayMy runs, since that is the value it
 * stores.
 */
#include "menus/level_select.h"

#include <algorithm>
#include <string>

#include "menus/application_quit.h"
#include "menus/preferences.h"
#include "menus/selection_common.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "services/ads_utility.h"
#include "vocabulary/design_event.h"
#include "vocabulary/game_constant.h"
#include "vocabulary/pref_keys.h"

namespace sb {

namespace {

constexpr int kLevelInterstitialPlacement = 1;
constexpr float kLevelLoadDelaySeconds = 0.01f;
constexpr int kLeaveBuildIndex = 1;
constexpr const char* kShopScene = "BusSelection";

// Positions 0..unlocked of the list become interactable; a pass never disables a button.
void EnableUpTo(const std::vector<Ref<Button>>& buttons, int unlocked) {
  // The size is cast before the subtraction so that an empty list gives -1 and no pass, where an
  // unsigned 0 - 1 would wrap. With 10 buttons, unlocked 0 opens only the first, 3 opens positions
  // 0 to 3, and 40 stops at 9.
  const int last = std::min(unlocked, static_cast<int>(buttons.size()) - 1);
  for (int p = 0; p <= last; ++p)
    if (Button* b = buttons[p].Get()) b->interactable = true;
}

// The marker of button p shows exactly when p + 1 equals the chosen level.
void SetMarkers(const std::vector<Ref<Button>>& buttons, int level) {
  for (std::size_t p = 0; p < buttons.size(); ++p) {
    Button* b = buttons[p].Get();
    // The marker is the button's first child, so the order of children in the scene matters; a
    // button without children is skipped. Level 3 lights the marker at position 2 and turns the
    // others off.
    if (!b || b->gameObject().children().empty()) continue;
    b->gameObject().children().front()->SetActive(static_cast<int>(p) + 1 == level);
  }
}

std::string DescribeLevelSelect(const LevelSelect& s) {
  return "number=" + std::to_string(s.number) + " loading=" + (s.async ? "1" : "0") +
         " progress=" + FormatNumber(s.async ? s.async->progress() : 0.0f);
}

}  // namespace

SB_REGISTER(LevelSelect) {
  t.Field("Load_Screen", &LevelSelect::Load_Screen, "the loading screen shown while the shop loads")
      .Field("ModeslectionScreen", &LevelSelect::ModeslectionScreen, "the mode choice screen")
      .Field("TransportScreen", &LevelSelect::TransportScreen, "the transport level list")
      .Field("ShootingScreen", &LevelSelect::ShootingScreen, "the shooting level list")
      .Field("coins", &LevelSelect::coins, "shows the coin balance")
      .Field("LevelTransportButtons", &LevelSelect::LevelTransportButtons,
             "the transport level buttons, place p opening level p")
      .Field("LevelShootingButtons", &LevelSelect::LevelShootingButtons,
             "the shooting level buttons, place p opening level p")
      .Field("FillBar", &LevelSelect::FillBar, "the loading screen's progress bar")
      .Field("number", &LevelSelect::number,
             "the level stored when a mode starts; free mode stores it as is")
      .Handler("LevelStatus", &LevelSelect::LevelStatus)
      .Handler("LevelShootingStatus", &LevelSelect::LevelShootingStatus)
      .Handler("DisableAllButtons", &LevelSelect::DisableAllButtons)
      .Handler("ShowCoins", &LevelSelect::ShowCoins)
      .Handler("PlayLevel", &LevelSelect::PlayLevel)
      .Handler("PlayLevelShooting", &LevelSelect::PlayLevelShooting)
      .Handler("PlayLevelFreeMod", &LevelSelect::PlayLevelFreeMod)
      .Handler("PlayMy", &LevelSelect::PlayMy)
      .Handler("BackBtn", &LevelSelect::BackBtn)
      .Handler("BackBtn2", &LevelSelect::BackBtn2)
      .Handler("GameQuit", &LevelSelect::GameQuit)
      .DumpState(&DescribeLevelSelect);
}

void LevelSelect::Awake() {
  // The load wait runs on game time, so a time scale of 0 left by an earlier scene would keep it
  // from ever ending.
  Engine::Current().time().SetTimeScale(1.0f);
}

void LevelSelect::OnEnable() {
  ShowScreenBanner();
}

void LevelSelect::Start() {
  if (Slider* bar = FillBar.Get()) bar->SetValue(0.0f);
  LevelStatus();
  LevelShootingStatus();
  DisableAllButtons();
  ShowCoins();
}

void LevelSelect::Update() {
  if (Services::app().platform == RuntimePlatform::Android && Input::GetKey(Key::Escape))
    Scenes().LoadScene(kLeaveBuildIndex);
  // The bar has to move during the wait as well, when there is no load handle yet; otherwise it
  // would stand still until the load began.
  if (!async && !loadingBar_.running()) return;
  if (Slider* bar = FillBar.Get())
    bar->SetValue(loadingBar_.Value(Engine::Current().time().time(), async.get()));
}

void LevelSelect::LevelStatus() {
  EnableUpTo(LevelTransportButtons,
             Services::prefs().GetInt(pref_keys::kLevelTransportUnlocked, 0));
}

void LevelSelect::LevelShootingStatus() {
  const int unlocked = Services::prefs().GetInt(pref_keys::kLevelShootingUnlocked, 0);
  Log::Info("LEVEL SCENE ------  LevelShootingUnlocked---- : " + std::to_string(unlocked));
  EnableUpTo(LevelShootingButtons, unlocked);
}

// Repeats the two unlock passes and disables nothing, since they only ever set interactable to
// true.
void LevelSelect::DisableAllButtons() {
  LevelStatus();
  LevelShootingStatus();
}

void LevelSelect::ShowCoins() {
  if (Text* label = coins.Get()) label->text = std::to_string(Preferences::Instance().Coins());
}

void LevelSelect::PlayLevel(int level) {
  number = level;
  SetMarkers(LevelTransportButtons, level);
  DesignEvent("User_Transport_LevelSelected_" + std::to_string(level));
  PlayMy();
}

void LevelSelect::PlayLevelShooting(int level) {
  number = level;
  SetMarkers(LevelShootingButtons, level);
  PlayMy();
  DesignEvent("User_Shooting_LevelSelected_" + std::to_string(level));
}

void LevelSelect::PlayLevelFreeMod() {
  DesignEvent("User_ModSelected_OpenWorld");
  // The level number is left as it is, so PlayMy stores whatever the field holds: 1 by default, or
  // the last level picked.
  GameConstant::SelectedMod = GameConstant::FreeMod;
  PlayMy();
}

void LevelSelect::PlayMy() {
  Services::prefs().SetInt(pref_keys::kSelectedLevel, number);
  SetActiveIfSet(Load_Screen, true);
  // The bar gets the same delay that WaitThenLoad waits, so that its timing matches the routine's.
  loadingBar_.BeginWait(Engine::Current().time().time(), kLevelLoadDelaySeconds);
  StartCoroutine(WaitThenLoad());
}

void LevelSelect::BackBtn() {
  SetActiveIfSet(ModeslectionScreen, true);
  SetActiveIfSet(TransportScreen, false);
  SetActiveIfSet(ShootingScreen, false);
}

void LevelSelect::BackBtn2() {
  SceneManager& scenes = Scenes();
  // Goes by build order: from build index 3 this loads 2, so moving the scene in the list changes
  // where the button leads.
  scenes.LoadScene(scenes.GetActiveScene().buildIndex() - 1);
}

void LevelSelect::GameQuit() {
  ApplicationQuit::Request();
}

Routine LevelSelect::WaitThenLoad() {
  co_await WaitForSeconds{kLevelLoadDelaySeconds};
  AdsUtility::showAd(kLevelInterstitialPlacement);
  StartCoroutine(LoadOrStay(kShopScene, async, loadingBar_, Load_Screen));
}

}  // namespace sb

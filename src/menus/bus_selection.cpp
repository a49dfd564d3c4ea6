/*
 * Runs the robot shop: browsing, buying, and starting the chosen game mode. vehcileNumber, the
 * 1-based number of the robot on show, is the state the methods share; the arrows set it from the
 * 0-based activeObjectIdx, and SetLock redraws price, buttons, balance and card from it. A
 * purchase goes through Refusal, an optional question, Purchase and then PlayReward. SelectVehicle
 * shows the loading screen, starts a delayed load and saves the choice, while Update moves the
 * progress bar. Ownership and selection are kept in the preference store, not in this component.
 */
#include "menus/bus_selection.h"

#include <algorithm>
#include <string>

#include "menus/preferences.h"
#include "menus/selection_common.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/input/ui_navigator.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "services/ads_utility.h"
#include "vocabulary/design_event.h"
#include "vocabulary/game_constant.h"
#include "vocabulary/pref_keys.h"

namespace sb {

namespace {

constexpr int kRobotInterstitialPlacement = 5;
// Shared by the wait before the load and the bar's first stretch, which keeps the two in step.
constexpr float kLoadDelaySeconds = 1.5f;
// The reward after a purchase, in seconds of game time: the card's flash fades out, the model
// grows by a seventh and back.
constexpr float kFlashAlpha = 0.85f;
constexpr float kFlashSeconds = 0.6f;
constexpr float kPopScale = 1.15f;
constexpr float kPopSeconds = 0.18f;

bool Owned(int robot) {
  return Services::prefs().GetInt(pref_keys::VehicleKey(robot), 0) == 1;
}

// Entry robot - 1 of a designer list, or null when the list is short.
template <class T>
const T* EntryFor(const std::vector<T>& list, int robot) {
  // Robot numbers start at 1: in a list of 3, robot 3 gives the entry at index 2, while 0 and 4
  // give null. The pointer leads into the list, so it holds only until the list is changed.
  return robot >= 1 && robot <= static_cast<int>(list.size()) ? &list[robot - 1] : nullptr;
}

void SetLabel(const Ref<Text>& label, std::string text) {
  if (Text* t = label.Get()) t->text = std::move(text);
}

// Where the keys' focus goes when a question opens or closes; nothing while the mouse is used.
void OfferFocus(const Ref<GameObject>& object) {
  UiNavigator* nav = Engine::Current().GetSystem<UiNavigator>();
  GameObject* o = object.Get();
  if (!nav || !o) return;
  if (Button* b = o->GetComponent<Button>()) nav->Offer(*b);
}

void ShowRating(const Ref<Image>& bar, const Ref<Text>& value, int rating) {
  // Bar and figure both use the clamped value, so they agree even when the data is out of range.
  // The cast below avoids a whole-number division, which would leave the bar empty for ratings
  // under the maximum.
  const int shown = std::clamp(rating, 0, RobotProfile::kMaxRating);
  if (Image* fill = bar.Get())
    fill->SetFillAmount(static_cast<float>(shown) / RobotProfile::kMaxRating);
  SetLabel(value, std::to_string(shown));
}

std::string DescribeBusSelection(const BusSelection& s) {
  return "vehcileNumber=" + std::to_string(BusSelection::vehcileNumber) +
         " activeObjectIdx=" + std::to_string(s.activeObjectIdx) +
         " loading=" + (s.async ? "1" : "0") +
         " progress=" + FormatNumber(s.async ? s.async->progress() : 0.0f);
}

}  // namespace

void RecordFields<RobotProfile>::Describe(RecordBuilder<RobotProfile>& r) {
  r.Field("name", &RobotProfile::name, "what the shop calls it")
      .Field("speed", &RobotProfile::speed, "1 to 10, as the card shows it")
      .Field("armour", &RobotProfile::armour, "1 to 10, as the card shows it")
      .Field("firePower", &RobotProfile::firePower, "1 to 10, as the card shows it");
}

SB_REGISTER(BusSelection) {
  t.Field("buses", &BusSelection::buses, "the robot models on show, one per robot in order")
      .Field("prices", &BusSelection::prices, "coins each robot costs, in the same order")
      .Field("buyButton", &BusSelection::buyButton, "shown while the robot on show is not owned")
      .Field("playButton", &BusSelection::playButton, "shown while the robot on show is owned")
      .Field("totalEarning", &BusSelection::totalEarning, "shows the coin balance")
      .Field("price", &BusSelection::price, "shows the price of the robot on show")
      .Field("MyColors", &BusSelection::MyColors,
             "one texture per robot, put on myMaterial when it is shown")
      .Field("myMaterial", &BusSelection::myMaterial,
             "the material that takes the shown robot's texture")
      .Field("activeObjectIdx", &BusSelection::activeObjectIdx,
             "the robot on show, from 0; the one the shop opens on")
      .Field("vehiclePrice", &BusSelection::vehiclePrice, "the price tag, hidden for owned robots")
      .Field("Load_Screen", &BusSelection::Load_Screen,
             "the loading screen shown while the level loads")
      .Field("FillBar", &BusSelection::FillBar, "the loading screen's progress bar")
      .Field("notEnoughCoins", &BusSelection::notEnoughCoins,
             "the panel shown when the player can't pay")
      .Field("profiles", &BusSelection::profiles,
             "each robot's name and ratings on its card, robot n at index n - 1; the ratings "
             "are the designer's word, the robots themselves play alike")
      .Field("portraits", &BusSelection::portraits,
             "each robot's picture on its card, robot n at index n - 1")
      .Field("robotPortrait", &BusSelection::robotPortrait,
             "the card's picture of the robot on show; hidden for a robot with none")
      .Field("robotName", &BusSelection::robotName, "the card's name of the robot on show")
      .Field("robotNumber", &BusSelection::robotNumber, "\"Robot n of N\"")
      .Field("speedBar", &BusSelection::speedBar, "a Filled image: the speed rating")
      .Field("armourBar", &BusSelection::armourBar, "a Filled image: the armour rating")
      .Field("firePowerBar", &BusSelection::firePowerBar, "a Filled image: the fire power rating")
      .Field("speedValue", &BusSelection::speedValue, "the speed rating in figures")
      .Field("armourValue", &BusSelection::armourValue, "the armour rating in figures")
      .Field("firePowerValue", &BusSelection::firePowerValue, "the fire power rating in figures")
      .Field("ownedLabel", &BusSelection::ownedLabel,
             "says a robot on show is owned, and cheers one just bought")
      .Field("notEnoughMessage", &BusSelection::notEnoughMessage,
             "the not-enough-coins panel's sentence: what the robot costs and what is missing")
      .Field("confirmPurchase", &BusSelection::confirmPurchase,
             "the purchase question; none: Buy buys at once")
      .Field("confirmMessage", &BusSelection::confirmMessage, "\"Buy NAME for PRICE coins?\"")
      .Field("confirmDefault", &BusSelection::confirmDefault,
             "the question's button the keys' focus starts on")
      .Field("rewardFlash", &BusSelection::rewardFlash,
             "flashes and fades after a purchase; keep its alpha 0 in the scene")
      .Field("rewardSound", &BusSelection::rewardSound, "plays after a purchase")
      .Handler("LeftFun", &BusSelection::LeftFun)
      .Handler("RightFun", &BusSelection::RightFun)
      .Handler("BuyButton", &BusSelection::BuyButton)
      .Handler("ConfirmPurchase", &BusSelection::ConfirmPurchase)
      .Handler("CancelPurchase", &BusSelection::CancelPurchase)
      .Handler("SelectVehicle", &BusSelection::SelectVehicle)
      .Handler("BackButton", &BusSelection::BackButton)
      .Handler("CloseNotEnoughCoins", &BusSelection::CloseNotEnoughCoins)
      .Handler("SetLock", &BusSelection::SetLock)
      .Handler("SetSpecsAndGUn", &BusSelection::SetSpecsAndGUn)
      .DumpState(&DescribeBusSelection);
}

// Robot 1 is stored as owned each time the screen is enabled, so a new player has one to play. The
// store comes before SetLock, which reads that key to choose between Buy and Play.
void BusSelection::OnEnable() {
  ShowScreenBanner();
  vehcileNumber = 1;
  Services::prefs().SetInt(pref_keys::VehicleKey(1), 1);
  SetLock();
}

void BusSelection::Start() {
  // The delay before the load and the reward tweens run on game time, so a scale left at 0 by an
  // earlier scene would hold them still.
  Engine::Current().time().SetTimeScale(1.0f);
  if (Slider* bar = FillBar.Get()) bar->SetValue(0.0f);
}

void BusSelection::Update() {
  // The bar moves in two stages: first the fixed wait, when async is still null, then the load
  // itself. Outside both there is nothing to draw.
  if (!async && !loadingBar_.running()) return;
  if (Slider* bar = FillBar.Get())
    bar->SetValue(loadingBar_.Value(Engine::Current().time().time(), async.get()));
}

void BusSelection::LeftFun() {
  if (buses.empty()) return;
  // Wraps round: with 4 robots, going left from index 0 lands on 3, and RightFun takes 3 back to
  // 0.
  activeObjectIdx = activeObjectIdx <= 0 ? static_cast<int>(buses.size()) - 1 : activeObjectIdx - 1;
  ShowRobot();
}

void BusSelection::RightFun() {
  if (buses.empty()) return;
  ++activeObjectIdx;
  if (activeObjectIdx >= static_cast<int>(buses.size())) activeObjectIdx = 0;
  ShowRobot();
}

void BusSelection::ShowRobot() {
  // Has to come first, since both calls below read vehcileNumber. Index 2 becomes robot 3.
  vehcileNumber = activeObjectIdx + 1;
  SetLock();
  SetSpecsAndGUn();
}

// Redraws the parts of the screen that depend on ownership or coins. Both branches set the same
// objects, because what the previous robot left on screen would stay otherwise.
void BusSelection::SetLock() {
  const int n = vehcileNumber;
  if (Owned(n)) {
    SetActiveIfSet(buyButton, false);
    SetActiveIfSet(playButton, true);
    SetLabel(price, "");
    SetActiveIfSet(vehiclePrice, false);
  } else {
    SetActiveIfSet(vehiclePrice, true);
    const int* cost = EntryFor(prices, n);
    SetLabel(price, cost ? std::to_string(*cost) : "");
    SetActiveIfSet(playButton, false);
    SetActiveIfSet(buyButton, true);
  }
  SetLabel(totalEarning, std::to_string(Preferences::Instance().Coins()));
  ShowCard();
}

// An absent profile and an empty name both fall back to the number, such as "Robot 4", so the
// messages built from it still name something.
std::string BusSelection::NameOf(int n) const {
  const RobotProfile* profile = EntryFor(profiles, n);
  return profile && !profile->name.empty() ? profile->name : "Robot " + std::to_string(n);
}

// Missing data is written out as blanks, so nothing of the previous robot's card is left: no
// portrait hides the image, and no profile gives zero ratings. It also resets ownedLabel, so a
// purchase message has to be set afterwards.
void BusSelection::ShowCard() {
  const int n = vehcileNumber;
  SetLabel(robotName, NameOf(n));
  if (Image* portrait = robotPortrait.Get()) {
    const Ref<Sprite>* picture = EntryFor(portraits, n);
    portrait->sprite = picture ? *picture : Ref<Sprite>();
    portrait->SetEnabled(portrait->sprite.Get() != nullptr);
  }
  SetLabel(robotNumber, "Robot " + std::to_string(n) + " of " + std::to_string(buses.size()));
  const RobotProfile* profile = EntryFor(profiles, n);
  const RobotProfile none{"", 0, 0, 0};
  const RobotProfile& p = profile ? *profile : none;
  ShowRating(speedBar, speedValue, p.speed);
  ShowRating(armourBar, armourValue, p.armour);
  ShowRating(firePowerBar, firePowerValue, p.firePower);
  SetLabel(ownedLabel, Owned(n) ? "Owned" : "");
}

void BusSelection::SetSpecsAndGUn() {
  for (const Ref<GameObject>& bus : buses) SetActiveIfSet(bus, false);
  if (const Ref<GameObject>* bus = EntryFor(buses, vehcileNumber)) SetActiveIfSet(*bus, true);
}

// Returns the reason the robot can't be bought, or an empty string when it can. The missing price
// is ruled out first because later steps, here and in Purchase, need one. With a cost of 500 and a
// balance of 320 the message says 180 more are needed; a balance of exactly 500 passes.
std::string BusSelection::Refusal(int n) const {
  const int* cost = EntryFor(prices, n);
  // A robot with no price in the scene cannot be bought: refuse it like any unaffordable one.
  if (!cost) return NameOf(n) + " is not for sale.";
  if (Services::prefs().GetInt(pref_keys::VehicleKey(n), 0) != 0)
    return "You already own " + NameOf(n) + ".";
  const int balance = Preferences::Instance().Coins();
  if (balance < *cost)
    return NameOf(n) + " costs " + std::to_string(*cost) +
           " coins: " + std::to_string(*cost - balance) +
           " more than you have. Levels and daily bonuses pay coins.";
  return "";
}

void BusSelection::Refuse(const std::string& why) {
  SetLabel(notEnoughMessage, why);
  SetActiveIfSet(notEnoughCoins, true);
  Log::Info("yOU DON HAVE ENOUGH  CASH");
}

// Charges nothing while a question is set up: it only fills in and opens the question, and
// ConfirmPurchase does the rest. Indexing prices without a check relies on Refusal having passed.
void BusSelection::BuyButton() {
  const int n = vehcileNumber;
  if (const std::string why = Refusal(n); !why.empty()) {
    Refuse(why);
  } else if (GameObject* question = confirmPurchase.Get()) {
    SetLabel(confirmMessage,
             "Buy " + NameOf(n) + " for " + std::to_string(prices[n - 1]) + " coins?");
    question->SetActive(true);
    // From the keys or a pad the focus goes straight into the question, on its safe answer.
    OfferFocus(confirmDefault);
  } else {
    Purchase(n);
  }
  SetLabel(totalEarning, std::to_string(Preferences::Instance().Coins()));
}

void BusSelection::ConfirmPurchase() {
  // Closed before anything else, so a refusal panel doesn't share the screen with the question.
  // The number is read again below, so the robot bought is the one on show now.
  SetActiveIfSet(confirmPurchase, false);
  const int n = vehcileNumber;
  // Asked again: the balance may have changed while the question was up.
  if (const std::string why = Refusal(n); !why.empty()) {
    Refuse(why);
  } else {
    Purchase(n);
    // Purchase has just swapped Buy for Play through SetLock, so the focus moves to the button
    // that is now shown.
    OfferFocus(playButton);
  }
  SetLabel(totalEarning, std::to_string(Preferences::Instance().Coins()));
}

void BusSelection::CancelPurchase() {
  SetActiveIfSet(confirmPurchase, false);
  OfferFocus(buyButton);
}

// Expects Refusal(n) to have returned an empty string just before: the price lookup has no range
// check and the balance isn't tested here. A new caller must do the same.
void BusSelection::Purchase(int n) {
  const int cost = prices[n - 1];
  Preferences& record = Preferences::Instance();
  SetActiveIfSet(buyButton, false);
  {
    // The price and the robot in one synced commit: never the coins gone without the robot.
    DurableCommit commit(Services::prefs());
    record.SetCoins(record.Coins() - cost);
    Services::prefs().SetInt(pref_keys::VehicleKey(n), 1);
  }
  Log::Info("Robot " + std::to_string(n) + " bought for " + std::to_string(cost) + " coins");
  // The ownership just stored makes SetLock show Play, along with the reduced balance. It must run
  // before PlayReward, since its card redraw would replace the "is yours!" text with "Owned".
  SetLock();
  PlayReward(n);
}

void BusSelection::PlayReward(int n) {
  SetLabel(ownedLabel, NameOf(n) + " is yours!");
  if (AudioSource* sound = rewardSound.Get()) sound->Play();
  if (Image* flash = rewardFlash.Get()) {
    tween::Kill(*flash);
    flash->color.w = kFlashAlpha;
    tween::Fade(*flash, 0.0f, kFlashSeconds).SetEase(Ease::OutQuad);
  }
  if (const Ref<GameObject>* bus = EntryFor(buses, n))
    if (GameObject* model = bus->Get()) {
      Transform& t = model->transform();
      tween::Kill(t, true);  // an earlier pop ends where it started
      // Two yoyo loops are one trip out and one back, 0.18 s each, so a scale of 1 peaks at 1.15
      // and ends at 1. The target is built from the current scale, which is why the earlier pop
      // has to be finished first.
      tween::Scale(t, t.localScale() * kPopScale, kPopSeconds)
          .SetEase(Ease::OutQuad)
          .SetLoops(2, LoopType::Yoyo);
    }
}

void BusSelection::SelectVehicle() {
  const int n = vehcileNumber;
  if (Material* material = myMaterial.Get())
    if (const Ref<Texture>* texture = EntryFor(MyColors, n)) material->mainTexture = *texture;
  AdsUtility::showAd(kRobotInterstitialPlacement);
  ShowLevelBanner();
  SetActiveIfSet(Load_Screen, true);
  loadingBar_.BeginWait(Engine::Current().time().time(), kLoadDelaySeconds);
  // The routine waits before it loads, so the selection stored below is in place by the time the
  // level starts.
  StartCoroutine(WaitThenLoad());
  PreferenceStore& store = Services::prefs();
  if (store.GetInt(pref_keys::VehicleKey(n), 0) == 1) {
    // Two bases are stored: robot 3 is saved as 3 here and as 2 under kPlayerId.
    store.SetInt(pref_keys::kSelectedRat, n);
    // The level picks the robot's forms by their 0-based index under "PLAYER_ID".
    store.SetInt(pref_keys::kPlayerId, n - 1);
    Log::Info("SelectedRobot" + std::to_string(store.GetInt(pref_keys::kSelectedRat, 0)));
  } else {
    Log::Info("Please puy the Bus first");
  }
  DesignEvent("User_Selected_Robot" + std::to_string(n));
}

void BusSelection::BackButton() {
  SceneManager& scenes = Scenes();
  // Goes to the scene just before this one in build order, so the shop can't be first in that
  // list.
  scenes.LoadScene(scenes.GetActiveScene().buildIndex() - 1);
}

void BusSelection::CloseNotEnoughCoins() {
  SetActiveIfSet(notEnoughCoins, false);
}

Routine BusSelection::WaitThenLoad() {
  co_await WaitForSeconds{kLoadDelaySeconds};
  LoadGameplay();
}

// Maps the chosen mode to a scene name. A mode that matches none starts no load; the bar and
// loading screen that SelectVehicle began go to StayOnScreen instead.
void BusSelection::LoadGameplay() {
  const std::string& mode = GameConstant::SelectedMod;
  std::string scene;
  if (mode == GameConstant::ShootingMod) {
    scene = "GamePlay";
  } else if (mode == GameConstant::TransportMod) {
    // Of the three modes only this one stores the level here, and it does so before the load
    // begins.
    Services::prefs().SetInt(pref_keys::kSelectedLevel, GameManager::Instance().CurrentLevel);
    scene = "Level1";
  } else if (mode == GameConstant::FreeMod) {
    scene = "OpenWorld";
  } else {
    // Only reachable when the shop is opened without a mode choice (a direct load): stay here.
    Log::Warning("No mode chosen (\"" + mode + "\"); the robot shop stays open");
    StayOnScreen(async, loadingBar_, Load_Screen);
    return;
  }
  // Gets the same async and loadingBar_ that Update reads, so the bar can follow the load.
  StartCoroutine(LoadOrStay(scene, async, loadingBar_, Load_Screen));
}

}  // namespace sb

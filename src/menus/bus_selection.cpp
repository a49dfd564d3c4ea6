#include "menus/bus_selection.h"

#include <string>

#include "menus/preferences.h"
#include "menus/selection_common.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "services/ads_utility.h"
#include "vocabulary/design_event.h"
#include "vocabulary/game_constant.h"
#include "vocabulary/pref_keys.h"

namespace sb {

namespace {

constexpr int kRobotInterstitialPlacement = 5;
constexpr float kLoadDelaySeconds = 1.5f;

bool Owned(int robot) {
  return PreferenceStore::Current().GetInt(pref_keys::VehicleKey(robot), 0) == 1;
}

// Entry robot - 1 of a designer list, or null when the list is short.
template <class T>
const T* EntryFor(const std::vector<T>& list, int robot) {
  return robot >= 1 && robot <= static_cast<int>(list.size()) ? &list[robot - 1] : nullptr;
}

void SetLabel(const Ref<Text>& label, std::string text) {
  if (Text* t = label.Get()) t->text = std::move(text);
}

std::string DescribeBusSelection(const BusSelection& s) {
  return "vehcileNumber=" + std::to_string(BusSelection::vehcileNumber) +
         " activeObjectIdx=" + std::to_string(s.activeObjectIdx) +
         " loading=" + (s.async ? "1" : "0") +
         " progress=" + FormatNumber(s.async ? s.async->progress() : 0.0f);
}

}  // namespace

SB_REGISTER(BusSelection) {
  t.Field("buses", &BusSelection::buses)
      .Field("prices", &BusSelection::prices)
      .Field("buyButton", &BusSelection::buyButton)
      .Field("playButton", &BusSelection::playButton)
      .Field("totalEarning", &BusSelection::totalEarning)
      .Field("price", &BusSelection::price)
      .Field("MyColors", &BusSelection::MyColors)
      .Field("myMaterial", &BusSelection::myMaterial)
      .Field("activeObjectIdx", &BusSelection::activeObjectIdx)
      .Field("vehiclePrice", &BusSelection::vehiclePrice)
      .Field("Load_Screen", &BusSelection::Load_Screen)
      .Field("FillBar", &BusSelection::FillBar)
      .Field("notEnoughCoins", &BusSelection::notEnoughCoins)
      .Handler("LeftFun", &BusSelection::LeftFun)
      .Handler("RightFun", &BusSelection::RightFun)
      .Handler("BuyButton", &BusSelection::BuyButton)
      .Handler("SelectVehicle", &BusSelection::SelectVehicle)
      .Handler("BackButton", &BusSelection::BackButton)
      .Handler("CloseNotEnoughCoins", &BusSelection::CloseNotEnoughCoins)
      .Handler("SetLock", &BusSelection::SetLock)
      .Handler("SetSpecsAndGUn", &BusSelection::SetSpecsAndGUn)
      .DumpState(&DescribeBusSelection);
}

void BusSelection::OnEnable() {
  ShowScreenBanner();
  vehcileNumber = 1;
  PreferenceStore::Current().SetInt(pref_keys::VehicleKey(1), 1);
  SetLock();
}

void BusSelection::Start() {
  Engine::Current().time().SetTimeScale(1.0f);
  if (Slider* bar = FillBar.Get()) bar->SetValue(0.0f);
}

void BusSelection::Update() {
  if (!async && !loadingBar_.running()) return;
  if (Slider* bar = FillBar.Get())
    bar->SetValue(loadingBar_.Value(Engine::Current().time().time(), async.get()));
}

void BusSelection::LeftFun() {
  if (buses.empty()) return;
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
  vehcileNumber = activeObjectIdx + 1;
  SetLock();
  SetSpecsAndGUn();
}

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
}

void BusSelection::SetSpecsAndGUn() {
  for (const Ref<GameObject>& bus : buses) SetActiveIfSet(bus, false);
  if (const Ref<GameObject>* bus = EntryFor(buses, vehcileNumber)) SetActiveIfSet(*bus, true);
}

void BusSelection::BuyButton() {
  const int n = vehcileNumber;
  Preferences& record = Preferences::Instance();
  const int balance = record.Coins();
  const int* cost = EntryFor(prices, n);
  // A robot with no price in the scene cannot be bought: refuse it like any unaffordable one.
  if (!cost || balance < *cost ||
      PreferenceStore::Current().GetInt(pref_keys::VehicleKey(n), 0) != 0) {
    SetActiveIfSet(notEnoughCoins, true);
    Log::Info("yOU DON HAVE ENOUGH  CASH");
  } else {
    SetActiveIfSet(buyButton, false);
    {
      // The price and the robot in one synced commit: never the coins gone without the robot.
      DurableCommit commit;
      record.SetCoins(balance - *cost);
      PreferenceStore::Current().SetInt(pref_keys::VehicleKey(n), 1);
    }
    SetLock();
  }
  SetLabel(totalEarning, std::to_string(Preferences::Instance().Coins()));
}

void BusSelection::SelectVehicle() {
  const int n = vehcileNumber;
  if (Material* material = myMaterial.Get())
    if (const Ref<Texture>* texture = EntryFor(MyColors, n)) material->mainTexture = *texture;
  AdsUtility::showAd(kRobotInterstitialPlacement);
  ShowLevelBanner();
  SetActiveIfSet(Load_Screen, true);
  loadingBar_.BeginWait(Engine::Current().time().time(), kLoadDelaySeconds);
  StartCoroutine(WaitThenLoad());
  PreferenceStore& store = PreferenceStore::Current();
  if (store.GetInt(pref_keys::VehicleKey(n), 0) == 1) {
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
  scenes.LoadScene(scenes.GetActiveScene().buildIndex() - 1);
}

void BusSelection::CloseNotEnoughCoins() {
  SetActiveIfSet(notEnoughCoins, false);
}

Routine BusSelection::WaitThenLoad() {
  co_await WaitForSeconds{kLoadDelaySeconds};
  StartCoroutine(LoadGameplay());
}

Routine BusSelection::LoadGameplay() {
  const std::string& mode = GameConstant::SelectedMod;
  std::string scene;
  if (mode == GameConstant::ShootingMod) {
    scene = "GamePlay";
  } else if (mode == GameConstant::TransportMod) {
    PreferenceStore::Current().SetInt(pref_keys::kSelectedLevel,
                                      GameManager::Instance().CurrentLevel);
    scene = "Level1";
  } else if (mode == GameConstant::FreeMod) {
    scene = "OpenWorld";
  } else {
    // Only reachable when the shop is opened without a mode choice (a direct load): stay here.
    Log::Warning("No mode chosen (\"" + mode + "\"); the robot shop stays open");
    async.reset();
    loadingBar_.Reset();
    SetActiveIfSet(Load_Screen, false);
    co_return;
  }
  async = Scenes().LoadSceneAsync(scene);
  const std::shared_ptr<AsyncOperation> op = async;
  // The predicate holds a plain pointer (op keeps it alive): a routine stopped mid-wait, as
  // happens when the new scene replaces this one, must not release shared state from it.
  const AsyncOperation* pending = op.get();
  auto done = [pending] { return pending->isDone(); };
  co_await WaitUntil{done};
  if (op->failed() && async == op) {
    async.reset();
    loadingBar_.Reset();
    SetActiveIfSet(Load_Screen, false);
  }
}

}  // namespace sb

/*
 * Runs the daily reward panel from two timed routines that Start launches together: one opens the
 * panel, the other decides a second later which bonus may be claimed and has the panel drawn
 * again. currentBonus carries that decision to the drawing code, and gamestart, shared by the
 * whole process, keeps the panel from opening by itself twice. A press on a bonus button ends in
 * GiveBonus, which pays the reward and records the claim in the preference store. A later check
 * reads that record to offer the following bonus, wait, or start over at the first.
 */
#include "menus/daily_bonus.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "menus/main_menu.h"
#include "menus/preferences.h"
#include "platform/clock/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/image.h"
#include "services/daily_bonus_constants.h"
#include "services/daily_bonus_time.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

const Vec4 kCurrentColor{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kDimmedColor{1.0f, 1.0f, 1.0f, 0.67f};

std::string Describe(const DailyBonus& d) {
  return "dailyBonusUIObject=" + DumpObject(d.dailyBonusUIObject.Get()) +
         " gamestart=" + FieldCodec<bool>::Dump(DailyBonus::gamestart) +
         " dailyBonuses=" + FieldCodec<std::vector<DailyBonus::Bonus>>::Dump(d.dailyBonuses) +
         " currentBonus=" + std::to_string(d.currentBonus);
}

// Adds in 64 bits and clamps, since a 32-bit sum could overflow: 2147483600 + 100 gives
// 2147483647, and a negative amount stops at the lower limit in the same way.
std::int32_t AddCoins(std::int32_t balance, std::int32_t amount) {
  const std::int64_t sum = std::int64_t{balance} + amount;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The main menu owns the coin text; it is told to show the balance again if it is live.
void RefreshMainMenuCoins() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  engine->scenes().ForEachObject(false, [](GameObject& o) {
    for (const auto& c : o.components()) {
      // The controller is matched by type name and called through its registered handler, so this
      // code needs no header of it; a renamed type or handler would leave the coin text
      // unrefreshed without an error.
      if (c->TypeName() != "MainMenuController" || !c->isActiveAndEnabled()) continue;
      const TypeInfo* type = ComponentRegistry::Get().Of(*c);
      if (const HandlerInfo* h =
              type ? type->FindHandler("RefreshCoinText", ArgKind::None) : nullptr)
        h->invoke(*c, HandlerArg{});
      return false;
    }
    return true;
  });
}

}  // namespace

const std::vector<std::pair<std::string_view, BonusType>>& EnumNames<BonusType>::Values() {
  static const std::vector<std::pair<std::string_view, BonusType>> values = {
      {"Coins", BonusType::Coins}, {"Robot", BonusType::Robot}};
  return values;
}

void RecordFields<DailyBonus::Bonus>::Describe(RecordBuilder<DailyBonus::Bonus>& r) {
  r.Field("bonusType", &DailyBonus::Bonus::bonusType)
      .Field("integer", &DailyBonus::Bonus::integer)
      .Field("bonusButton", &DailyBonus::Bonus::bonusButton);
}

bool DailyBonus::gamestart = false;

SB_REGISTER(DailyBonus) {
  t.Field("dailyBonusUIObject", &DailyBonus::dailyBonusUIObject, "the bonus window")
      .Field("dailyBonuses", &DailyBonus::dailyBonuses,
             "the day's rewards in order, with their buttons")
      .Field("currentBonus", &DailyBonus::currentBonus, "state: the day offered, -1 none")
      .Handler("GiveBonus", &DailyBonus::GiveBonus)
      .Handler("SetupBonus", &DailyBonus::SetupBonus)
      .Handler("ResetDailyBonus", &DailyBonus::ResetDailyBonus)
      .Handler("ArrangeCurrentBonus", &DailyBonus::ArrangeCurrentBonus)
      .Handler("ClosePanel", &DailyBonus::ClosePanel)
      .DumpState(&Describe);
}

void DailyBonus::Start() {
  currentBonus = -1;
  Launch(DelayedDailyBonus());
  Launch(StartTheProcess());
}

void DailyBonus::Launch(Routine routine) {
  // A handler called on an inactive object can't run timed steps; the engine logs why.
  StartCoroutine(std::move(routine));
}

namespace {

// The main menu's one-time welcome card is up (or waiting for the menu to show it).
bool WelcomeCardUp() {
  const MainMenu* menu = MainMenu::mainMenu.Get();
  const GameObject* card = menu ? menu->welcomeBonus.Get() : nullptr;
  return card && card->activeSelf();
}

}  // namespace

Routine DailyBonus::DelayedDailyBonus() {
  // MainMenu::Start is what activates the welcome card, so the check waits a frame to let the
  // Start calls of this frame finish first.
  co_await NextFrame{};
  if (!gamestart) {
    // One panel at a time: on the first launch the welcome card comes first, and the daily
    // bonus opens once it has been collected.
    if (WelcomeCardUp()) co_await WaitWhile{&WelcomeCardUp};
  }
  // Tested again because the other routine may have opened the panel during the wait; two can wait
  // here at once when the check in StartTheProcess finishes while the card is still up.
  if (!gamestart) {
    if (GameObject* panel = dailyBonusUIObject.Get()) panel->SetActive(true);
    gamestart = true;
  }
  ArrangeCurrentBonus();
}

Routine DailyBonus::StartTheProcess() {
  co_await WaitForSeconds{1.0f};
  // An offer needs the flag to be exactly 1. GiveBonus writes 0, so after a claim this check ends
  // here until the flag is set again.
  if (Constants::GetDailyBonusDontShowAgain() != 1) co_return;
  Log::Info("fncjdnvfm");
  // No stored time means that nothing has been claimed in this sequence, or that GiveBonus paid
  // the last bonus and deleted the key; both begin at index 0.
  if (!Services::prefs().HasKey(Constants::DAILY_BONUS_LAST_TIME)) {
    currentBonus = 0;
  } else {
    const TimeManagement* time = TimeManagement::instance.Get();
    if (!time) {
      Log::Error("daily bonus: no TimeManagement has measured the time since the last claim");
      co_return;
    }
    // The cast drops the fraction towards zero: 23 h gives 0 and nothing is offered, 47 h gives 1
    // and the stored bonus is offered, 48 h gives 2 and the sequence restarts.
    const auto days =
        std::chrono::duration_cast<std::chrono::days>(time->bonusTimeDifference).count();
    if (days >= 2) {
      // The reset launches this routine again. It can't loop, because the deleted time key sends
      // the next pass into the first branch.
      ResetDailyBonus();
      co_return;
    }
    if (days < 1) co_return;
    currentBonus = Constants::GetDailyBonusNumber();
  }
  Launch(DelayedDailyBonus());
}

void DailyBonus::SetupBonus(int bonusNumber) {
  currentBonus = bonusNumber;
  Launch(DelayedDailyBonus());
}

void DailyBonus::ResetDailyBonus() {
  Constants::SetDailyBonusNumber(0);
  Services::prefs().DeleteKey(Constants::DAILY_BONUS_LAST_TIME);
  Launch(StartTheProcess());
}

void DailyBonus::ArrangeCurrentBonus() {
  for (int i = 0; i < static_cast<int>(dailyBonuses.size()); ++i) {
    Button* button = dailyBonuses[i].bonusButton.Get();
    if (!button) continue;
    const bool current = i == currentBonus;
    button->interactable = current;
    SetColor(i, current ? kCurrentColor : kDimmedColor);
    if (current) tween::Scale(button->transform(), 1.1f, 1.0f).SetLoops(-1, LoopType::Yoyo);
  }
}

void DailyBonus::ClosePanel() {
  if (GameObject* panel = dailyBonusUIObject.Get()) panel->SetActive(false);
}

void DailyBonus::SetColor(int index, const Vec4& color) {
  if (index < 0 || index >= static_cast<int>(dailyBonuses.size())) return;
  Button* button = dailyBonuses[index].bonusButton.Get();
  if (!button) return;
  if (Image* own = button->gameObject().GetComponent<Image>()) own->color = color;
  for (Image* image : button->gameObject().GetComponentsInChildren<Image>()) image->color = color;
}

void DailyBonus::GiveBonus(int bonusID) {
  const int count = static_cast<int>(dailyBonuses.size());
  if (bonusID < 0 || bonusID >= count) {
    Log::Error("daily bonus: there is no bonus " + std::to_string(bonusID) + " (the list has " +
               std::to_string(count) + ")");
    return;
  }
  const Bonus& b = dailyBonuses[bonusID];
  {
    // The reward and the claim in one synced commit: neither paid twice nor lost.
    DurableCommit commit(Services::prefs());
    if (b.bonusType == BonusType::Coins) {
      Preferences& record = Preferences::Instance();
      record.SetCoins(AddCoins(record.Coins(), b.integer));
    } else {
      Services::prefs().SetInt(pref_keys::VehicleKey(b.integer), 1);
    }
    Constants::SetDailyBonusDontShowAgain(0);
    Constants::SetDailyBonusLastTime(std::to_string(PackLocalDate(Services::clock().NowUtc())));
    // The index after this one is stored for the next claim: with 7 bonuses, claiming 5 stores 6.
    // Claiming 6 has no successor, so the time just written is deleted and the next offer starts
    // at 0.
    if (bonusID + 1 < count)
      Constants::SetDailyBonusNumber(bonusID + 1);
    else
      Services::prefs().DeleteKey(Constants::DAILY_BONUS_LAST_TIME);
  }
  if (b.bonusType == BonusType::Coins) RefreshMainMenuCoins();
  if (Button* button = b.bonusButton.Get()) button->interactable = false;
  if (GameObject* panel = dailyBonusUIObject.Get()) panel->SetActive(false);
}

}  // namespace sb

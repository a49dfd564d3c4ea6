#pragma once
// The daily-bonus panel: a designer list of bonuses (day 1 first), at most one claimable per
// day, in order; 48 hours or more after a claim the sequence starts again. The panel opens by
// itself once per process, one frame after the component starts, or, while the main menu's
// welcome card is up, once that has been collected (one panel at a time); a second after the
// start the check decides what is claimable (the offer flag, the last-claim time, TimeManagement's
// measure).
//
//   BonusType, DailyBonus::Bonus      what a bonus pays (coins, or robot number `integer`) and
//                                     the button that claims it
//   dailyBonusUIObject, gamestart,    designer fields and state; currentBonus -1: none
//   dailyBonuses, currentBonus
//   GiveBonus(i)                      the bonus buttons' handler: pays bonus i, saves the claim,
//                                     closes the panel
//   SetupBonus, ResetDailyBonus       offer bonus n / start the sequence again (handlers)
//   ClosePanel                        the panel's close button: closes it without a claim
//   ArrangeCurrentBonus, SetColor     draw the panel: only the current bonus bright, live, pulsing
//   StartTheProcess, DelayedDailyBonus   the two timed steps
//
// A coin bonus shows the new balance through the main menu controller's "RefreshCoinText"
// handler when that controller is live.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/data/field_codecs.h"
#include "platform/ui/button.h"

namespace sb {

class GameObject;

enum class BonusType { Coins = 0, Robot = 1 };

template <>
struct EnumNames<BonusType> {
  static const std::vector<std::pair<std::string_view, BonusType>>& Values();
};

class DailyBonus final : public ComponentOf<DailyBonus> {
 public:
  struct Bonus {
    BonusType bonusType = BonusType::Coins;
    int integer = 0;
    Ref<Button> bonusButton;
  };

  Ref<GameObject> dailyBonusUIObject;
  static bool gamestart;
  std::vector<Bonus> dailyBonuses;
  int currentBonus = -1;

  void Start() override;

  void GiveBonus(int bonusID);
  void SetupBonus(int bonusNumber);
  void ResetDailyBonus();
  void ArrangeCurrentBonus();
  void ClosePanel();
  void SetColor(int index, const Vec4& color);

  Routine StartTheProcess();
  Routine DelayedDailyBonus();

 private:
  void Launch(Routine routine);
};

template <>
struct RecordFields<DailyBonus::Bonus> {
  static void Describe(RecordBuilder<DailyBonus::Bonus>& r);
};

}  // namespace sb

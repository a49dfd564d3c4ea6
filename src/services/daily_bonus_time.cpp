/*
 * Measures the time since the last daily bonus claim and raises the offer flag once a whole day
 * has gone by. Awake settles which copy is the lasting one, then measures whichever copy it is.
 * The measurement reads the clock and the saved claim, and repairs the saved state when the claim
 * is unreadable or lies in the future. The result stays in the public fields, while the flag and
 * claim time go through the preference store.
 */
#include "services/daily_bonus_time.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "services/daily_bonus_constants.h"

namespace sb {
namespace {

// Flooring to the day keeps the time of day non-negative even before 1970. A result looks like
// "2026-12-22T09:30:00.000".
std::string FormatLocal(LocalTime t) {
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss<std::chrono::milliseconds> time{t - day};
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()),
                static_cast<long>(time.subseconds().count()));
  return buffer;
}

// The difference is held in milliseconds and dumped in seconds, so 1500 becomes 1.5.
std::string Describe(const TimeManagement& t) {
  return "currentDate=" + QuoteText(FormatLocal(t.currentDate)) +
         " bonusTimeDifference=" + FormatNumber(t.bonusTimeDifference.count() / 1000.0) +
         " instance=" + DumpObject(TimeManagement::instance.Get());
}

std::string NowPacked() {
  return std::to_string(PackLocalDate(Services::clock().NowUtc()));
}

}  // namespace

Ref<TimeManagement> TimeManagement::instance;

SB_REGISTER(TimeManagement) {
  t.Handler("GetTheTimeDifference", &TimeManagement::GetTheTimeDifference).DumpState(&Describe);
}

// The first copy claims the instance and is kept across scene loads. A later one has its whole
// object destroyed, not just this component, yet still goes on to measure.
void TimeManagement::Awake() {
  TimeManagement* live = instance.Get();
  if (!live) {
    instance = Ref<TimeManagement>(this);
    Engine::Current().scenes().DontDestroyOnLoad(gameObject());
  } else if (live != this) {
    Engine::Current().Destroy(gameObject());
  }
  GetTheTimeDifference();
}

void TimeManagement::GetTheTimeDifference() {
  Clock& clock = Services::clock();
  currentDate = clock.NowLocal();
  std::int64_t lastClaim = 0;
  if (Services::prefs().HasKey(Constants::DAILY_BONUS_LAST_TIME)) {
    const std::string text = Constants::GetDailyBonusLastTime();
    const auto parsed = ParsePackedDate(text);
    if (!parsed) {
      // Left in place, this value would block every later offer.
      Log::Error("daily bonus: the saved last-claim time " + QuoteText(text) + " (" +
                 Constants::DAILY_BONUS_LAST_TIME +
                 ") is not a packed date; the bonus sequence starts again");
      // With the key gone, the next measurement takes the no-claim path instead of failing here
      // again. The early return leaves bonusTimeDifference at its previous value.
      Services::prefs().DeleteKey(Constants::DAILY_BONUS_LAST_TIME);
      Constants::SetDailyBonusNumber(0);
      Constants::SetDailyBonusDontShowAgain(1);
      return;
    }
    lastClaim = *parsed;
  } else {
    // With no saved claim, now stands in for it: the difference comes out at about zero, and the
    // whole-day test below doesn't raise the flag.
    lastClaim = PackLocalDate(clock.NowUtc());
  }
  // Both sides are local readings, so the saved UTC instant must be shifted by the clock's offset
  // before subtracting.
  bonusTimeDifference = currentDate - PackedToLocal(lastClaim, clock.UtcOffset());
  if (bonusTimeDifference.count() < 0) {
    Log::Warning("daily bonus: the last claim lies ahead of the clock; counting from now");
    // Only the saved claim moves to now; the flag is left alone and bonusTimeDifference keeps its
    // negative value.
    Constants::SetDailyBonusLastTime(NowPacked());
    return;
  }
  // The cast drops part days: 23 h 59 min counts as 0 and 24 h as 1. The flag is only raised here;
  // under a day it stays as it was.
  if (std::chrono::duration_cast<std::chrono::days>(bonusTimeDifference).count() >= 1)
    Constants::SetDailyBonusDontShowAgain(1);
}

}  // namespace sb

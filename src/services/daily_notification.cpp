/*
 * Replaces the pending daily reminder whenever the component starts. Start cancels both known ids
 * and then calls ScheduleCustom, which builds a fresh record and hands it to the notification
 * service. The record always uses the current id, which is how the next start finds it to cancel.
 * Service failures come back as text and are logged, and none of them stops the sequence.
 */
#include "services/daily_notification.h"

#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/services/services.h"

namespace sb {
namespace {

// The local date and time as the platform writes it by default: "12/22/2026 09:30:00".
std::string DefaultLocalText(LocalTime t) {
  // Splits the reading into a date and a time of day; the floor to seconds drops the milliseconds,
  // so 09:30:00.999 is written as 09:30:00.
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss<std::chrono::seconds> time{
      std::chrono::floor<std::chrono::seconds>(t - day)};
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02ld:%02ld:%02ld",
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(date.year()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()));
  return buffer;
}

}  // namespace

SB_REGISTER(DailyNotification) {
  t.Field("Hours", &DailyNotification::Hours, "hours after leaving that the reminder shows")
      .Field("factor", &DailyNotification::factor, "not used")
      .Field("MessageText", &DailyNotification::MessageText, "the reminder's text")
      .Handler("ScheduleCustom", &DailyNotification::ScheduleCustom);
}

void DailyNotification::Start() {
  LocalNotifications& service = Services::notifications();
  std::string error;
  // The second cancel is tried only if the first succeeds, so after a failure the old id is left
  // alone and the error text is the first one's. Scheduling goes ahead either way.
  if (service.Cancel(kReminderId, error) && service.Cancel(kOldReminderId, error))
    Log::Info("Notification: Daily Notification Canceled.");
  else
    Log::Error("Notification: Exception in Scheduling..." + error);
  ScheduleCustom();
}

// Fills a record from the designer fields and the current clock, changing nothing in the
// component. With Hours at 24 the delay is 86400 seconds. The largest value that fits is 596523
// hours; 596524 wraps negative.
NotificationRecord DailyNotification::BuildRecord() const {
  NotificationRecord r;
  // Must stay the id that Start cancels, or each start would leave an earlier reminder pending.
  r.id = kReminderId;
  // Multiplied as 32-bit integers, wrapping as the platform's arithmetic does; a delay that
  // wraps negative is refused by the service with an error.
  r.delaySeconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(Hours) * 3600u);
  r.title = Services::app().productName;
  r.message = MessageText;
  // The ticker repeats the message, so MessageText feeds both.
  r.ticker = MessageText;
  r.sound = true;
  r.vibrate = true;
  r.vibrationPatternMs = {500, 500, 500, 500, 500, 500};
  r.light = true;
  r.lightOnMs = 1000;
  r.lightOffMs = 1000;
  r.lightColor = {1.0f, 0.0f, 0.0f, 1.0f};
  r.smallIcon = std::string(kNotificationStarIcon);
  r.smallIconColor = {0.0f, 0.5f, 0.0f, 1.0f};
  r.largeIcon = "app_icon";
  r.executeMode = NotificationExecuteMode::Inexact;
  r.importance = NotificationImportance::Max;
  // Stamped with local time at the moment of building, so two calls a second apart give different
  // records.
  r.callbackData = "notification created at " + DefaultLocalText(Services::clock().NowLocal());
  return r;
}

// Can also be called by name through its handler. It cancels nothing itself; that step belongs to
// Start.
void DailyNotification::ScheduleCustom() {
  std::string error;
  if (Services::notifications().Schedule(BuildRecord(), error))
    Log::Info("Notification: Scheduled Success.");
  else
    Log::Error("Notification: Exception in Creating..." + error);
}

}  // namespace sb

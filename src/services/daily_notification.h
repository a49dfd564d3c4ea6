#pragma once
// The daily reminder: each time the component starts it cancels the pending reminder (id 1234,
// and the old id 2) and schedules a new one `Hours` hours later, so the reminder only shows
// when the game hasn't been started for that long. Failures are logged; the game carries on.
//
//   Hours, factor, MessageText        designer fields (nothing reads factor)
//   ScheduleCustom()                  builds the reminder's record and schedules it
//   BuildRecord()                     the record as ScheduleCustom sends it

#include <string>

#include "platform/core/component.h"
#include "platform/services/local_notifications.h"

namespace sb {

class DailyNotification final : public ComponentOf<DailyNotification> {
 public:
  static constexpr int kReminderId = 1234;
  static constexpr int kOldReminderId = 2;

  int Hours = 24;
  float factor = 0.0f;
  std::string MessageText;

  void Start() override;
  void ScheduleCustom();
  NotificationRecord BuildRecord() const;
};

}  // namespace sb

#pragma once
// How long ago the last daily-bonus claim was, measured once, when the component is created.
// One instance lives for the whole process (its object survives scene loads); a later copy
// still measures, may raise the offer flag, and is destroyed at the end of the frame.
//
//   currentDate, bonusTimeDifference  the measurement (the difference is zero until measured)
//   instance                          the live one, or none
//   GetTheTimeDifference()            measures, and raises the offer flag after a whole day
//
// A saved last-claim time that isn't a packed date restarts the sequence; one that lies ahead
// of the clock (the clock was set back) is moved to now, so the next offer waits one day
// from now rather than until the clock catches up.

#include <chrono>

#include "platform/clock/clock.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sb {

class TimeManagement final : public ComponentOf<TimeManagement> {
 public:
  LocalTime currentDate{};
  std::chrono::milliseconds bonusTimeDifference{0};
  static Ref<TimeManagement> instance;

  void Awake() override;
  void GetTheTimeDifference();
};

}  // namespace sb

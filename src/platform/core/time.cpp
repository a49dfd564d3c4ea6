/*
 * Keeps the clock's settings within usable ranges.
 */
#include "platform/core/time.h"

#include <algorithm>

namespace sb {

void Time::SetTimeScale(float scale) {
  timeScale_ = std::max(0.0f, scale);
}

void Time::SetFixedDeltaTime(float seconds) {
  // Zero or negative input is ignored; 1e-9 becomes 1e-7.
  if (seconds > 0.0f) fixedDeltaTime_ = std::max(seconds, 1e-7f);
}

void Time::SetMaximumDeltaTime(float seconds) {
  if (seconds > 0.0f) maximumDeltaTime_ = seconds;
}

}  // namespace sb

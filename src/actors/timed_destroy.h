#pragma once
// Removes its object timeToDestroy seconds of game time after it becomes active, squashing its
// z scale to 0 during the last second. The squash starts on real time (timeToDestroy - 1 real
// seconds), so in slow motion it comes well before the removal.

#include "platform/core/component.h"

namespace sb {

class TimedDestroy final : public ComponentOf<TimedDestroy> {
 public:
  float timeToDestroy = 5.0f;

  void OnEnable() override;
};

}  // namespace sb

#pragma once
// A fail zone (water, a pit): a "Player" collider entering it takes the player's whole remaining
// health, so the level fails through the usual death path; the fail window names its cause. A
// trigger of the player's (an attack's hit sphere) is not the player's body and takes nothing.

#include "platform/core/component.h"
#include "vocabulary/fail_cause.h"

namespace sb {

class LevelFailTrigger final : public ComponentOf<LevelFailTrigger> {
 public:
  FailCause cause = FailCause::Pit;

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace sb

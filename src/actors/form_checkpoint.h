#pragma once
// A checkpoint of a transport level: when the player's current form is inside its trigger, the
// level's form sequence moves on (GameplayController::ChangePlayer()); after the last form that
// completes the level. It fires once, then disables itself. While a transformation plays (the
// next form already stands there), or once the level has ended or the player died, it waits; a
// form still inside when the transformation is over sets it off then.

#include <vector>

#include "platform/core/component.h"

namespace sb {

class FormCheckpoint final : public ComponentOf<FormCheckpoint> {
 public:
  FormCheckpoint() = default;
  // A copy starts with nothing inside.
  FormCheckpoint(const FormCheckpoint& other) : ComponentOf(other) {}

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Update() override;

 private:
  void TryFire();

  std::vector<Ref<Collider>> inside_;  // colliders of forms in the trigger
};

}  // namespace sb

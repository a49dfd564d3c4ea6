#pragma once
// The lock on a choice the player can't take yet (a level not unlocked): shows the graphic on its
// object while `button` is not interactable, and hides it once the button is. With no button
// set, it watches the nearest Button above it, so a lock placed inside a level button needs no
// wiring.
//
//   designer fields      button
//   Refresh()            shows or hides the lock now (it also follows each frame)

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sb {

class Button;

class LockBadge final : public ComponentOf<LockBadge> {
 public:
  Ref<Button> button;

  void OnEnable() override;
  void LateUpdate() override;

  void Refresh();
};

}  // namespace sb

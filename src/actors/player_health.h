#pragma once
// A simple damage receiver on a form object that has neither the third-person character nor the
// jet flight controller. The gameplay controller writes the shared player health into HP when
// the form spawns; each hit lowers HP and goes on to the gameplay controller's TakeDamage.

#include "platform/core/component.h"

namespace sb {

class PlayerHealth : public ComponentOf<PlayerHealth> {
 public:
  int HP = 0;

  // Ignored once HP is 0 or less.
  void ApplyDamage(int damage);
};

}  // namespace sb

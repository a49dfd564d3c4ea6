/*
 * Turns the designer's launcher list and a freely set index into one launcher to shoot. Launching,
 * switching and the state dump go through Index(), which wraps the number, so an index outside the
 * list still picks a launcher.
 */
#include "platform/kits/jet/jet_weapon_controller.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"

namespace sb {

SB_REGISTER(JetWeaponController) {
  JetWeaponController::Describe(t);
}

void JetWeaponController::Describe(TypeBuilder<JetWeaponController>& t) {
  t.Field("weapons", &JetWeaponController::weapons, "the jet's launchers, switched in turn")
      .Field("currentWeapon", &JetWeaponController::currentWeapon, "the launcher in use, from 0")
      .Handler("LaunchCurrentWeapon", &JetWeaponController::LaunchCurrentWeapon)
      .Handler("SwitchToNextWeapon", &JetWeaponController::SwitchToNextWeapon)
      .DumpState(&JetWeaponController::Dump);
}

std::string JetWeaponController::Dump(const JetWeaponController& w) {
  const Launcher* c = w.current();
  return "weapons=" + std::to_string(w.weapons.size()) +
         " currentWeapon=" + std::to_string(w.currentWeapon) +
         " current=" + DumpObject(c ? &c->gameObject() : nullptr);
}

// Adding n before the second remainder handles negatives: with 3 weapons, -1 gives 2 and 4 gives
// 1.
int JetWeaponController::Index() const {
  const int n = static_cast<int>(weapons.size());
  return n ? ((currentWeapon % n) + n) % n : -1;
}

Launcher* JetWeaponController::current() const {
  const int i = Index();
  return i < 0 ? nullptr : weapons[i].Get();
}

// An empty list resets to 0.
void JetWeaponController::SwitchToNextWeapon() {
  const int i = Index();
  currentWeapon = i < 0 ? 0 : (i + 1) % static_cast<int>(weapons.size());
}

void JetWeaponController::LaunchCurrentWeapon() {
  // Stores the wrapped index back in the field; max turns the empty list's -1 into 0.
  currentWeapon = std::max(Index(), 0);
  if (Launcher* launcher = current()) launcher->Shoot();
}

}  // namespace sb

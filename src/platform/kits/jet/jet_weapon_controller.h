#pragma once
// The jet's weapons: a list of launchers (launcher.h) and the one in use. LaunchCurrentWeapon
// shoots the current launcher (call it every frame the fire button is held; the launcher's own
// fire rate limits the shots), SwitchToNextWeapon moves to the next, wrapping to the first after
// the last. A launcher that is gone or inactive doesn't shoot, but keeps its place in the turn.
//
//   weapons, currentWeapon            designer fields; currentWeapon is kept inside the list
//   current()                         the launcher in use, or null
// Handlers: "LaunchCurrentWeapon", "SwitchToNextWeapon".

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/kits/weapons/launcher.h"

namespace sb {

template <class T>
class TypeBuilder;

class JetWeaponController final : public ComponentOf<JetWeaponController> {
 public:
  std::vector<Ref<Launcher>> weapons;
  int currentWeapon = 0;

  void LaunchCurrentWeapon();
  void SwitchToNextWeapon();
  Launcher* current() const;

  static void Describe(TypeBuilder<JetWeaponController>& t);
  static std::string Dump(const JetWeaponController& w);

 private:
  int Index() const;  // currentWeapon inside the list, or -1 for an empty list
};

}  // namespace sb

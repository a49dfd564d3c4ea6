#pragma once
// Process-wide texts: the mode chosen in the menus, spelt as in mode_names.h.

#include <string>

#include "platform/core/component.h"
#include "vocabulary/mode_names.h"

namespace sb {

class GameConstant : public ComponentOf<GameConstant> {
 public:
  // Set by the mode and level screens; the initial value matches no mode.
  static inline std::string SelectedMod{mode_names::kNoneYet};
  static inline const std::string TransportMod{mode_names::kTransport};
  static inline const std::string ShootingMod{mode_names::kShooting};
  static inline const std::string FreeMod{mode_names::kFree};
};

// One per process, made on first use; the robot screen stores CurrentLevel before the
// transport scene loads.
class GameManager {
 public:
  static GameManager& Instance();
  int CurrentLevel = 1;

 private:
  GameManager() = default;
};

}  // namespace sb

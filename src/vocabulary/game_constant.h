#pragma once
// Process-wide texts: the mode chosen in the menus and a few saved-state key names.

#include <string>

#include "platform/core/component.h"

namespace sb {

class GameConstant : public ComponentOf<GameConstant> {
 public:
  // Set by the mode and level screens; the initial value matches no mode.
  static inline std::string SelectedMod = "selectedMod";
  static inline const std::string TransportMod = "transportMod";
  static inline const std::string ShootingMod = "shootingMod";
  static inline const std::string FreeMod = "freeMod";
  static inline const std::string WelcomeBonus = "welcomeBonus";
  static inline const std::string currentLevelpref = "Selected Level";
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

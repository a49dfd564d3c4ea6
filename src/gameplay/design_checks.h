#pragma once
// The level designer's rules that the loader can't see, added to `shiftbot --check`: data the
// game would trip over at play time (an enemy that draws an explosion it doesn't have, a level
// that can never be won, a level index the game can store but no scene holds).
//
// Each problem reads "FILE: PATH: Type.field: message" like the loader's own. The checks run on
// every scene and prefab file that built, and are registered with the data layer's check when
// the game's library loads. Rules about one component alone live with that component (the
// enemy's explosions and gun, the gun's rate, the traffic car's wheels); these are the ones
// that span a scene: transformation cameras, spawn markers against levels, the levels the menus
// can reach, the skin sets against their materials and the consent's daily bonus; and, across
// the build list, the components a component relies on (a daily bonus needs a TimeManagement in
// its scene or an earlier one, a level its TypeWriter).

#include <string>
#include <vector>

#include "platform/data/check_assets.h"

namespace sb {

// The scenes that run a level. A run reads "Selected Level" into mode 0 unchecked, so each must
// hold a level for every index that can be stored for it whatever the menus hold: 0 on a fresh
// install, 1 from the robot shop (transport) and from free mode, and the following levels up to
// kLastLevelNextPlays from the Next button. The indices the level lists store are compared with
// the levels of the scene their mode loads by the program's level list check.
inline const std::vector<std::string> kGameplaySceneNames = {"GamePlay", "Level1", "OpenWorld"};

class ModeModel;

// The ModeModel of a gameplay scene's mode 0 (through its GameplayController), or null.
const ModeModel* LevelsOfFirstMode(const CheckedFile& file);

// Appends the problems of one built file.
void CheckDesign(const CheckedFile& file, std::vector<std::string>& problems);

}  // namespace sb

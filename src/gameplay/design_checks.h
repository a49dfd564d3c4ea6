#pragma once
// The level designer's rules that the loader can't see, added to `shiftbot --check`: data the
// game would trip over at play time (an enemy that draws an explosion it doesn't have, a level
// that can never be won, a level index the menus can store but no scene holds).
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

// The scenes that run a level; their mode 0 must hold a level for every index the menus store.
inline const std::vector<std::string> kGameplaySceneNames = {"GamePlay", "Level1", "OpenWorld"};
inline constexpr int kStorableLevelCount = 10;  // "Selected Level" 0..9 from the level lists

// Appends the problems of one built file.
void CheckDesign(const CheckedFile& file, std::vector<std::string>& problems);

}  // namespace sb

#pragma once
// `shiftbot --check` compares the menus' level lists with the levels they open. A list's button p
// calls a LevelSelect handler with a level index; the robot shop then loads the mode's scene,
// which plays that index of its mode 0. Each problem reads "FILE: PATH: Type.field: message":
//   a button whose index the scene has no level for (the player would start a run without one),
//   a level of the scene no button of the list opens (no player could ever choose it),
//   a button at position p that opens another level than p (the list opens position p once level
//   p - 1 is complete, so the unlocking would skip or repeat levels).
// It lives above the menus and the game's levels, which know nothing of each other.

#include <string>
#include <vector>

#include "platform/data/check_assets.h"

namespace sb {

// Across the scenes that built; added to the check when the program's library loads.
void CheckLevelLists(const std::vector<CheckedFile>& scenes, std::vector<std::string>& problems);

}  // namespace sb

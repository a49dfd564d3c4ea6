#pragma once
// One analytics design event under the game's own name for it ("USER_STARTED_LEVEL_3",
// "User_ModSelected_Shooting"): the menus and the level flow both send them.

#include <string_view>

namespace sb {

void DesignEvent(std::string_view name);

}  // namespace sb

#pragma once
// The game's three modes as the mode and level screens store them in GameConstant::SelectedMod
// and the robot screen reads them to pick the scene to load.

#include <string_view>

namespace sb::mode_names {

inline constexpr std::string_view kTransport = "transportMod";
inline constexpr std::string_view kShooting = "shootingMod";
inline constexpr std::string_view kFree = "freeMod";
// What SelectedMod holds before a mode is chosen: it matches none of them.
inline constexpr std::string_view kNoneYet = "selectedMod";

}  // namespace sb::mode_names

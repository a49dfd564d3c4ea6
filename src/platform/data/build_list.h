#pragma once
// The build list, assets/build.json: {"scenes": ["MainMenu", "TapToPlay", ...]}, build position
// to scene name.

#include <filesystem>
#include <string>
#include <vector>

namespace sb {

struct BuildList {
  // By build position. A bad entry keeps its position as an empty name.
  std::vector<std::string> scenes;
  // "assets/build.json: /scenes/2: message", one for each problem.
  std::vector<std::string> errors;
};

// Reads assetsRoot/build.json. Every name must be a scene name, listed once, with its file
// assets/scenes/NAME.json present.
BuildList ReadBuildList(const std::filesystem::path& assetsRoot);

}  // namespace sb

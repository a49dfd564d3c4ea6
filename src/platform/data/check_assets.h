#pragma once
// `shiftbot --check`: every designer file under assets/ loaded and validated.

#include <filesystem>
#include <string>
#include <vector>

namespace sb {

// Loads the build list, every scene (assets/scenes/*.json), every prefab (assets/prefabs/**.json)
// and every file of each registered asset kind, in a throwaway engine where no hook runs.
// Returns every problem as "FILE: PATH: message", sorted, FILE relative to the directory that
// holds assetsRoot ("assets/scenes/X.json"). Empty when all is well.
std::vector<std::string> CheckAssets(const std::filesystem::path& assetsRoot);

}  // namespace sb

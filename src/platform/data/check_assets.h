#pragma once
// `shiftbot --check`: every designer file under assets/ loaded and validated.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/game_object.h"

namespace sb {

// A file that built without problems, as --check hands it to the added checks.
struct CheckedFile {
  std::string file;  // as problems name it: "assets/scenes/GamePlay.json"
  std::string name;  // the scene's or the prefab's name: "GamePlay", "enemies/soldier"
  bool prefab = false;
  std::vector<const GameObject*> roots;  // a prefab has one
  int buildIndex = -1;                   // the scene's build position; -1 when it isn't listed
  // For checks of the files that go with it: the assets folder, and how problems name it.
  std::filesystem::path assetsRoot;
  std::string shownRoot;  // "assets"
};

// Checks that know more than the data layer (a game's designer rules) add themselves here; each
// appends its problems, "FILE: PATH: message", for every file --check built.
using AssetCheck = void (*)(const CheckedFile& file, std::vector<std::string>& problems);
void AddAssetCheck(AssetCheck check);

// Checks across scenes (what one scene relies on an earlier one for) add themselves here; they
// get every scene that built, the build list's in its order first, then the unlisted ones.
using BuildCheck = void (*)(const std::vector<CheckedFile>& scenes,
                            std::vector<std::string>& problems);
void AddBuildCheck(BuildCheck check);

// Every component of type T in the file, inactive objects included.
template <class T>
std::vector<T*> ComponentsIn(const CheckedFile& file) {
  std::vector<T*> out;
  for (const GameObject* root : file.roots)
    for (T* t : root->GetComponentsInChildren<T>(true)) out.push_back(t);
  return out;
}

// How a problem names the component it is about: "FILE: PATH: Type".
std::string Where(const CheckedFile& file, const Component& component);

// Loads the build list, every scene (assets/scenes/*.json), every prefab (assets/prefabs/**.json)
// and every file of each registered asset kind, in a throwaway engine where no hook runs.
// Returns every problem as "FILE: PATH: message", sorted, FILE relative to the directory that
// holds assetsRoot ("assets/scenes/X.json"). Empty when all is well.
std::vector<std::string> CheckAssets(const std::filesystem::path& assetsRoot);

}  // namespace sb

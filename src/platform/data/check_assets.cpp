/*
 * Gathers problems from designer files into one list, working through the build list, scenes,
 * prefabs, cross-scene checks and then the registered asset kinds. Two static registries hold the
 * added checks, so a check takes part only if it was added before CheckAssets runs. A scene or
 * prefab reaches the per-file checks only when it built without a problem of its own. Built scenes
 * are kept alive until the cross-scene checks have used the raw object pointers in their
 * CheckedFile records. A bad file adds its problems and the run goes on to the next one.
 */
#include "platform/data/check_assets.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/data/build_list.h"
#include "platform/data/json_file.h"
#include "platform/data/scene_loader.h"

namespace sb {
namespace {

// Files under dir (recursively) with one of the extensions, as paths relative to dir, sorted.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir,
                                           const std::vector<std::string>& extensions) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // The error_code overloads keep file system failures from throwing. A folder that doesn't exist
  // gives an empty list, so a project without prefabs/, say, has no problem for that.
  if (!std::filesystem::is_directory(dir, ec)) return out;
  // The increment reports through ec as well; an error there ends the walk and keeps the files
  // found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(
           dir, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The extension includes its dot and is compared exactly, so ".json" matches "a.json" but not
    // "a.JSON".
    const std::string ext = it->path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
      out.push_back(it->path().lexically_relative(dir));
  }
  // Directory order isn't specified, so sorting makes the order in which files load the same on
  // each run.
  std::sort(out.begin(), out.end());
  return out;
}

// "enemies/soldier" for "enemies/soldier.json".
std::string NameOf(const std::filesystem::path& relative) {
  // stem() drops only the last extension: "a.b.json" gives "a.b". generic_string() keeps "/" as
  // the separator on every platform, as asset names need.
  return (relative.parent_path() / relative.stem()).generic_string();
}

// A static inside a function is built on first use, so static initialisers in other source files
// can add checks whatever order they run in.
std::vector<AssetCheck>& AddedChecks() {
  static std::vector<AssetCheck> checks;
  return checks;
}

std::vector<BuildCheck>& AddedBuildChecks() {
  static std::vector<BuildCheck> checks;
  return checks;
}

void RunAddedChecks(const CheckedFile& file, std::vector<std::string>& problems) {
  for (AssetCheck check : AddedChecks()) check(file, problems);
}

// The build list's scenes in its order, then the others by name.
void RunBuildChecks(std::vector<CheckedFile> scenes, std::vector<std::string>& problems) {
  // Unlisted scenes have index -1, which would sort first; the key turns it into the largest int.
  // With indices 1, -1, 0 the order becomes 0, 1, -1. The sort has to be stable: unlisted scenes
  // share one key and keep the name order they arrived in.
  std::stable_sort(scenes.begin(), scenes.end(), [](const CheckedFile& a, const CheckedFile& b) {
    const auto key = [](const CheckedFile& f) {
      return f.buildIndex < 0 ? std::numeric_limits<int>::max() : f.buildIndex;
    };
    return key(a) < key(b);
  });
  for (BuildCheck check : AddedBuildChecks()) check(scenes, problems);
}

}  // namespace

std::string Where(const CheckedFile& file, const Component& component) {
  return file.file + ": " + component.gameObject().Path() + ": " +
         std::string(component.TypeName());
}

// A null check is dropped here, so the loop that runs the checks can call each pointer without
// testing it.
void AddAssetCheck(AssetCheck check) {
  if (check) AddedChecks().push_back(check);
}

void AddBuildCheck(BuildCheck check) {
  if (check) AddedBuildChecks().push_back(check);
}

std::vector<std::string> CheckAssets(const std::filesystem::path& assetsRoot) {
  const BuildList buildList = ReadBuildList(assetsRoot);
  std::vector<std::string> problems = buildList.errors;
  {
    // What this loads goes again at the end of the block; the game's own assets stay.
    const AssetsAddedMeanwhile loaded;
    // Locals are destroyed in reverse order: the scenes go first, then the source and the engine,
    // and last the guard above, so scenes are gone before the guard ends. Keep this order of
    // declarations.
    Engine engine;
    JsonSceneSource source(engine, assetsRoot);
    // The scenes that built stay until the checks across scenes have run.
    std::vector<std::unique_ptr<Scene>> scenes;
    // The roots in these records point into the scenes held above and own nothing.
    std::vector<CheckedFile> builtScenes;
    for (const auto& relative : FilesIn(assetsRoot / "scenes", {".json"})) {
      const std::string name = NameOf(relative);
      if (!IsValidSceneName(name)) {
        problems.push_back(source.DisplayPath("scenes" / relative) +
                           ": /: not a scene name (letters, digits, _ and - only, directly in "
                           "scenes/)");
        continue;
      }
      std::string error;
      std::unique_ptr<SceneData> data = source.Read(name, error);
      if (!data) {
        problems.push_back(error);
        continue;
      }
      const auto listed = std::find(buildList.scenes.begin(), buildList.scenes.end(), name);
      // The position in the build list is the build index: the second name listed gets 1.
      const int buildIndex = listed == buildList.scenes.end()
                                 ? -1
                                 : static_cast<int>(listed - buildList.scenes.begin());
      auto scene = std::make_unique<Scene>(name, buildIndex);
      std::vector<std::string> built = source.BuildAll(*data, *scene);
      // Checks may assume a completely built scene, so one with build problems only has those
      // reported below and also stays out of the cross-scene checks.
      if (built.empty()) {
        CheckedFile file{source.DisplayPath("scenes" / relative),
                         name,
                         false,
                         {},
                         buildIndex,
                         assetsRoot,
                         source.DisplayPath("")};
        // Turns "assets/" into "assets", so that checks can append "/" and a relative path
        // themselves.
        if (!file.shownRoot.empty() && file.shownRoot.back() == '/') file.shownRoot.pop_back();
        for (const GameObject* root : scene->rootObjects()) file.roots.push_back(root);
        RunAddedChecks(file, problems);
        // Moving the scene's unique_ptr on the next line doesn't move the Scene itself, so the
        // root pointers stay valid.
        builtScenes.push_back(std::move(file));
        scenes.push_back(std::move(scene));
      }
      for (std::string& p : built) problems.push_back(std::move(p));
    }
    for (const auto& relative : FilesIn(assetsRoot / "prefabs", {".json"})) {
      const std::string name = NameOf(relative);
      if (!IsValidAssetName(name)) {
        problems.push_back(source.DisplayPath("prefabs" / relative) +
                           ": /: not a prefab name (letters, digits, _ and - in each part)");
        continue;
      }
      std::vector<std::string> loaded;
      // The record lives only for this call, and its buildIndex keeps the default -1. A prefab
      // that loaded with problems is skipped here, and its problems are added below.
      if (const GameObject* root = source.LoadPrefab(name, loaded); root && loaded.empty())
        RunAddedChecks({source.DisplayPath("prefabs" / relative), name, true, {root}}, problems);
      for (std::string& p : loaded) problems.push_back(std::move(p));
    }
    RunBuildChecks(std::move(builtScenes), problems);
    for (const AssetKind* kind : AssetKinds::All()) {
      for (const auto& relative : FilesIn(assetsRoot / kind->folder, kind->extensions)) {
        const std::string name = NameOf(relative);
        if (!IsValidAssetName(name)) {
          problems.push_back(source.DisplayPath(kind->folder / relative) +
                             ": /: not an asset name (letters, digits, _ and - in each part)");
          continue;
        }
        // Loaded only for the problems it appends; the result isn't needed.
        source.LoadAsset(*kind->type, name, problems);
      }
    }
  }

  // unique() removes only neighbouring duplicates, so the sort must come first. A problem reported
  // with the same text twice, by two checks for instance, is then listed once.
  std::sort(problems.begin(), problems.end());
  problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
  return problems;
}

}  // namespace sb

#pragma once
// Scene and prefab files: the JSON the designers write, read into objects through the component
// registry (registry.h).
//
// A scene file, assets/scenes/NAME.json:
//   {"layers": {"Player": 8},             optional: game layer names for this file
//    "objects": [OBJECT, ...]}            the root objects, in order
// A prefab file, assets/prefabs/DIR/NAME.json, holds one OBJECT (its root may carry "layers"),
// or one INSTANCE: then it is a variant of that prefab, the base, with the instance's name,
// transform and overrides. A base may itself be a variant, as deep as needed.
//
// OBJECT:
//   {"name": "Play",                      required; no "/" or control characters
//    "active": true, "tag": "Untagged",   optional, these defaults
//    "layer": 5 or "UI",                  0..31, a built-in name (Default 0, TransparentFX 1,
//                                         "Ignore Raycast" 2, Water 4, UI 5) or the file's own
//    "transform": {"position": [x,y,z], "euler": [x,y,z], "scale": [x,y,z]},
//    "rect": {"anchorMin": [x,y], "anchorMax": [x,y], "pivot": [x,y],
//             "anchoredPosition": [x,y], "sizeDelta": [x,y]},     the RectTransform's fields;
//                                         either transform or rect, not both
//    "components": [{"type": "Button", "enabled": false, FIELD: VALUE, ...}, ...],
//    "children": [OBJECT or INSTANCE, ...]}
//
// INSTANCE, a copy of a prefab placed in the file (no hooks run while a file loads):
//   {"prefab": "enemies/soldier",         required
//    "name": "Soldier1",                  default: the prefab root's name
//    "transform": {...} or "rect": {...}, replaces only the values given
//    "overrides": OVERRIDE}
// OVERRIDE, applied to the instance root:
//   {"active": false, "tag": "Boss", "layer": 8,
//    "transform": {...} or "rect": {...},  replaces only the values given
//    "components": [{"type": "Health", "enabled": false, "health": 50}],
//                                         merged onto the instance's first Health;
//                                         {"type": "BoxCollider", "index": 1, ...} onto its
//                                         second BoxCollider (index from 0)
//    "children": [OBJECT or INSTANCE, ...],  added after the prefab's own children
//    "objects": {"Gun/Muzzle": OVERRIDE}} the same for objects inside the instance, by path
//                                         relative to the instance root ("objects" not nested)
//
// References ({"ref": PATH}) resolve once every object of the file exists, so they may point
// forward. In a scene, PATH is "/Root/Child". In a prefab it is written from the prefab's root,
// best relative to it: "./Gun" (or "." for the root itself), which a copy of the file under
// another name keeps; "/Soldier/Gun" in a prefab whose root is named "Soldier" works too.
// References that point inside the prefab follow each copy (Instantiate remaps them). In a
// scene, "./" in an instance's overrides starts at that instance. Objects may share a name with a
// sibling (repeated markers are common), but a reference path must not pass through such a name:
// that is an error, since it could not tell which object is meant.
//
// Prefabs load once, on first use, into the engine's templates; a prefab that takes in itself,
// directly or through others, as an instance or a field's {"prefab": ...}, is an error.
// Data assets ({"asset": "whoosh"} or "whoosh") load once through their AssetKind; a name may
// also start with the kind's folder ("audio/whoosh").
//
// Every problem is reported as "FILE: PATH: message", or "FILE: PATH: Type.field: message" for a
// field, FILE relative to the directory holding assets/ ("assets/scenes/MainMenu.json") and PATH
// the object's path ("/" for the file itself, "/Canvas/[2]" for an unnamed third child). A scene
// with any problem does not build.
//
// Names: scenes [A-Za-z0-9_-]+; prefabs and assets the same in segments separated by "/", so
// that no name reaches outside assets/.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/engine.h"
#include "platform/data/registry.h"

namespace sb {

// The key of an override's component entry that picks which component of its type it merges
// onto; no component may have a field of that name.
inline constexpr const char* kComponentIndexKey = "index";

class JsonSceneSource final : public SceneSource {
 public:
  // assetsRoot is the assets/ directory. Prefabs go into engine.scenes().templates(); the
  // source must not outlive the engine.
  JsonSceneSource(Engine& engine, std::filesystem::path assetsRoot);
  ~JsonSceneSource() override;
  JsonSceneSource(const JsonSceneSource&) = delete;
  JsonSceneSource& operator=(const JsonSceneSource&) = delete;

  // SceneSource: reads and parses assets/scenes/NAME.json; builds it into a scene not yet live.
  // The error of a failed build holds its first problems, joined with "; ".
  std::unique_ptr<SceneData> Read(const std::string& name, std::string& error) override;
  bool Build(const SceneData& data, Scene& scene, std::string& error) override;

  // Scene data from text; file is the name that messages show (tests, the fuzzer).
  std::unique_ptr<SceneData> Parse(std::string file, std::string_view text, std::string& error);
  // Builds and returns every problem; the scene holds the objects only when there is none.
  std::vector<std::string> BuildAll(const SceneData& data, Scene& scene);

  // A template by name ("enemies/soldier"), loaded on first use; null when it fails, with its
  // problems appended to errors.
  GameObject* LoadPrefab(const std::string& name, std::vector<std::string>& errors);
  // A data asset by kind and name, loaded once into Assets; null when it fails, with the
  // problem appended to errors.
  Asset* LoadAsset(const std::type_info& type, const std::string& name,
                   std::vector<std::string>& errors);

  const std::filesystem::path& assetsRoot() const { return root_; }
  // "assets/scenes/X.json" for a path relative to the assets root.
  std::string DisplayPath(const std::filesystem::path& relative) const;
  // The component type that "rect" writes to; "RectTransform" unless a test says otherwise.
  void SetRectTypeName(std::string name) { rectType_ = std::move(name); }
  const std::string& rectTypeName() const { return rectType_; }

 private:
  friend class FileLoader;
  struct PrefabEntry {
    Ref<GameObject> root;
    std::vector<std::string> errors;  // why it failed, repeated to every file that uses it
    bool loading = false;
  };
  struct AssetProblem {
    std::string message;  // for the field that names the asset
    std::string file;     // the asset's file, when it exists but didn't load
    std::string detail;   // what its kind's loader said
  };
  struct AssetEntry {
    Ref<Asset> asset;
    AssetProblem problem;  // why it failed to load
  };

  // The prefab, or null with the problems of its file appended to errors and, for the file
  // that names it, a refusal ("no prefab x", "prefab x contains itself", "prefab x has errors").
  GameObject* FindPrefab(const std::string& name, std::vector<std::string>& errors,
                         std::string& refusal);
  Asset* FindAsset(const std::type_info& type, const std::string& name, AssetProblem& problem);

  Engine& engine_;
  std::filesystem::path root_;
  std::string displayRoot_;
  std::string rectType_ = "RectTransform";
  std::map<std::string, PrefabEntry, std::less<>> prefabs_;
  std::vector<std::string> loadingPrefabs_;  // the chain being loaded, to report cycles
  std::map<std::pair<std::type_index, std::string>, AssetEntry> assets_;
};

// True for a scene name ([A-Za-z0-9_-]+) and for a prefab or asset name (the same in segments
// separated by "/").
bool IsValidSceneName(std::string_view name);
bool IsValidAssetName(std::string_view name);

}  // namespace sb

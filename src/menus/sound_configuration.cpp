/*
 * Turns a JSON settings file into an asset that points at one audio clip. The registered loader
 * works out the assets folder from the file's path; the file is then parsed and checked, and the
 * clip is looked up among the loaded assets or read from disk. Failures return null with the
 * reason in error.
 */
#include "menus/sound_configuration.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"

namespace sb {
namespace {

// A clip already loaded under that name serves; else it is read once and kept with the assets.
AudioClip* FindOrLoadClip(const std::string& clipName, const std::string& assetsRoot,
                          std::string& error) {
  for (const auto& a : Assets::All())
    if (auto* clip = dynamic_cast<AudioClip*>(a.get()); clip && clip->name() == clipName)
      return clip;
  const std::string file =
      (std::filesystem::path(assetsRoot) / "audio" / (clipName + ".wav")).string();
  std::string clipError;
  std::unique_ptr<AudioClip> clip = LoadAudioClip(clipName, file, clipError);
  if (!clip) {
    error = "tweenClipFX: audio/" + clipName + ".wav " + clipError;
    return nullptr;
  }
  // Assets takes ownership, so the plain pointer returned here is not the caller's to delete.
  return static_cast<AudioClip*>(&Assets::Add(std::move(clip)));
}

}  // namespace

std::unique_ptr<SoundConfiguration> LoadSoundConfiguration(const std::string& name,
                                                           const std::string& path,
                                                           const std::string& assetsRoot,
                                                           std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    error = "can't be opened";
    return nullptr;
  }
  nlohmann::json doc;
  std::string where;
  if (!ParseJsonText(text, doc, where) || !doc.is_object()) {
    error = where.empty() ? "not a JSON object" : "not a JSON object: " + where;
    return nullptr;
  }
  auto config = std::make_unique<SoundConfiguration>(name);
  const auto it = doc.find("tweenClipFX");
  // The key is optional: a missing or null one gives a valid asset without a clip.
  if (it == doc.end() || it->is_null()) return config;
  if (!it->is_string()) {
    error = "tweenClipFX: expected the name of an audio clip";
    return nullptr;
  }
  std::string clipName = it->get<std::string>();
  // Both "whoosh" and "audio/whoosh" name the same clip, as FindOrLoadClip adds the folder itself.
  if (clipName.rfind("audio/", 0) == 0) clipName.erase(0, 6);
  // Checked before the name becomes part of a file path.
  if (!IsValidAssetName(clipName)) {
    error = "tweenClipFX: invalid asset name \"" + clipName + "\"";
    return nullptr;
  }
  AudioClip* clip = FindOrLoadClip(clipName, assetsRoot, error);
  if (!clip) return nullptr;
  config->tweenClipFX = Ref<AudioClip>(clip);
  return config;
}

SB_REGISTER_ASSET_KIND(SoundConfiguration, "settings", ".json") {
  // path is ROOT/settings/NAME.json, and NAME may have folders of its own.
  std::filesystem::path root(path);
  // Climbs once per name segment and once more for settings/. For "ui/tween" there are 2 segments
  // and 3 steps: ROOT/settings/ui, ROOT/settings, ROOT.
  const auto segments = std::count(name.begin(), name.end(), '/') + 1;
  for (int i = 0; i <= segments; ++i) root = root.parent_path();
  return LoadSoundConfiguration(name, path, root.string(), error);
}

}  // namespace sb

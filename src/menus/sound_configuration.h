#pragma once
// The clip for tween sounds, as a data asset: assets/settings/NAME.json holding
// {"tweenClipFX": "CLIP"}, CLIP an audio clip of assets/audio/. SoundConfiguration::Instance()
// finds the loaded one (SingletonAsset); the file is read when a scene field names it and
// checked by --check with every other asset.
//
//   tweenClipFX                       the clip
//   LoadSoundConfiguration(...)       the asset from its file (what the asset kind loads)

#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/singleton.h"

namespace sb {

class SoundConfiguration final : public SingletonAsset<SoundConfiguration> {
 public:
  explicit SoundConfiguration(std::string name) : SingletonAsset(std::move(name)) {}
  Ref<AudioClip> tweenClipFX;
};

// assetsRoot is the assets/ directory; errors name the key at fault.
std::unique_ptr<SoundConfiguration> LoadSoundConfiguration(const std::string& name,
                                                           const std::string& path,
                                                           const std::string& assetsRoot,
                                                           std::string& error);

}  // namespace sb

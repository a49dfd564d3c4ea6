#pragma once
// Applies the saved music or sound-effect volume to the audio source on its own object.
// Each start resets both saved volumes to 0.5 first.
//
//   music, sound                      which volume this source follows (music wins)
//   SetVolumeMusic()                  applies it; neither flag: the source keeps its volume

#include "platform/core/component.h"

namespace sb {

class Volume final : public ComponentOf<Volume> {
 public:
  bool music = false;
  bool sound = false;

  static constexpr float kDefaultVolume = 0.5f;

  void Start() override;
  void SetVolumeMusic();
};

}  // namespace sb

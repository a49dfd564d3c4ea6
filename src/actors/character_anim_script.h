#pragma once
// A pedestrian: when anything enters its trigger and its object is tagged "Passenger", it plays
// its "death" clip and sound and is removed 2.5 seconds of game time later. Later entries play
// them again but don't put the removal off. A pedestrian with another tag ignores everything.
//
//   deathSource                       the audio source of its own object, taken on activation

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sb {

class CharacterAnimScript final : public ComponentOf<CharacterAnimScript> {
 public:
  Ref<AudioSource> deathSource;

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine DestroyAfterDeath();
};

}  // namespace sb

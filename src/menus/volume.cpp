/*
 * Sets the level of the audio source that shares this component's object. Start stores the default
 * in both preferences and then runs SetVolumeMusic, which reads one of them back; as a registered
 * handler it can also be called by name.
 */
#include "menus/volume.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "vocabulary/pref_keys.h"

namespace sb {

SB_REGISTER(Volume) {
  t.Field("music", &Volume::music, "takes the saved music volume")
      .Field("sound", &Volume::sound, "takes the saved sound effects volume")
      .Handler("SetVolumeMusic", &Volume::SetVolumeMusic);
}

void Volume::Start() {
  PreferenceStore& store = Services::prefs();
  store.SetFloat(pref_keys::kMusic, kDefaultVolume);
  store.SetFloat(pref_keys::kSound, kDefaultVolume);
  // Comes after both writes, or the source would get the level stored before.
  SetVolumeMusic();
}

void Volume::SetVolumeMusic() {
  AudioSource* source = gameObject().GetComponent<AudioSource>();
  if (!source) return;
  // The player's music volume applies to it on top (a setting of its own, not "Music").
  if (music) source->SetMusic(true);
  const PreferenceStore& store = Services::prefs();
  // A key that isn't stored reads as 0, which is silence.
  if (music)
    source->SetVolume(store.GetFloat(pref_keys::kMusic, 0.0f));
  else if (sound)
    source->SetVolume(store.GetFloat(pref_keys::kSound, 0.0f));
}

}  // namespace sb

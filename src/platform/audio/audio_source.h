#pragma once
// A sound emitter on an object: one main clip (Play, loop, pause) plus any number of one-shots
// layered on top. Play positions advance on the audio clock (real time; see AudioSystem) by
// |pitch| per second, so a clip plays for length / |pitch| real seconds, or forever when looping.
//
//   clip, playOnAwake                 designer fields; playOnAwake plays each time it is enabled
//   volume, pitch, loop, mute         with setters that reach the voices already playing
//                                     (loop: the main clip only; one-shots never loop)
//   Play, PlayOneShot, Stop, Pause, UnPause
//   isPlaying, time, playCount        state (playCount: plays and one-shots started)
//
// A source that is disabled or on an inactive object doesn't play (a warning is logged), and
// stops when it is disabled or its object deactivated.

#include <optional>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sb {

template <class T>
class TypeBuilder;

class AudioSource final : public ComponentOf<AudioSource> {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);  // designer state only; a copy isn't playing

  Ref<AudioClip> clip;
  bool playOnAwake = true;

  float volume() const;  // 0..1
  void SetVolume(float volume);
  float pitch() const { return pitch_; }  // negative plays backwards, for as long
  void SetPitch(float pitch);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  void Play();  // the clip from its start (again, if it was playing)
  void PlayOneShot(Ref<AudioClip> oneShot, float volumeScale = 1.0f);
  // Music or effects: the player's volume setting for the kind (AudioSystem) scales what is
  // heard, on top of volume, which stays as set.
  bool isMusic() const { return music_; }
  void SetMusic(bool music);
  void Stop();  // the clip and every one-shot
  void Pause();
  void UnPause();

  bool isPlaying() const;  // a clip or one-shot is playing and the source isn't paused
  float time() const;      // seconds into the main clip
  int playCount() const { return playCount_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The registry's description; a member so that it reaches the private fields.
  static void Describe(TypeBuilder<AudioSource>& t);

 private:
  friend class AudioSystem;
  struct Voice {
    Ref<AudioClip> clip;
    double position = 0.0;
    float scale = 1.0f;
    AudioBackend::VoiceId id = 0;
  };

  bool CanPlay() const;
  Voice Start(AudioClip& clip, float scale, bool oneShot);
  void End(Voice& voice) const;      // stops its sound
  void Silence(Voice& voice) const;  // stops its sound; it goes on as a timer
  // Brings play positions up to the audio clock; true while anything is left to play.
  bool CatchUp() const;
  bool Advance(Voice& voice, double seconds, bool looping) const;
  float VoiceVolume(const Voice& voice) const;

  float volume_ = 1.0f;  // as written; read through volume(), which clamps
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool music_ = false;

  // Playback state: changed by queries too, since they catch up with the clock.
  mutable std::optional<Voice> main_;
  mutable std::vector<Voice> oneShots_;
  mutable double clock_ = 0.0;
  bool paused_ = false;
  int playCount_ = 0;
};

}  // namespace sb

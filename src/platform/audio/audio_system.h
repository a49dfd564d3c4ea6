#pragma once
// The engine's audio: the backend the sources talk to, the listener's pause and volume, and the
// audio clock that play positions advance on. Sound runs on real time: the time scale doesn't
// slow it, the listener's pause stops it. Install once: engine.AddSystem<AudioSystem>() (silent
// backend) or AddSystem<AudioSystem>(std::make_unique<SomeMixer>()).
//
//   AudioSystem::Current()              the current engine's system, or null
//   backend(), silent(), SetBackend()   the mixer; the silent one's record, if it is that one
//   SetListenerPaused, SetListenerVolume   every source at once
//   SetKindVolumes(music, effects)      the player's settings, by the sources' kind
//   time()                              real seconds of unpaused audio since installed
//   EndOfFrame                          advances the clock and every playing source
//   SetAudioListenerPaused(paused)      for game code: the current system's listener, if any
//
// Without a system sources still keep time (on the engine's real-time clock), but nothing is
// heard or recorded and the listener can't pause.

#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/engine.h"

namespace sb {

class AudioSource;

class AudioSystem final : public EngineSystem {
 public:
  AudioSystem();
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* Current();

  AudioBackend& backend() { return *backend_; }
  SilentAudioBackend* silent() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }
  // Voices already playing go on as silent timers; install the mixer before anything plays.
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  bool listenerPaused() const { return paused_; }
  void SetListenerPaused(bool paused);
  float listenerVolume() const { return volume_; }
  void SetListenerVolume(float volume);  // 0..1

  // The player's volumes for music and for effects (0..1), on top of each source's own.
  void SetKindVolumes(float music, float effects);
  float kindVolume(bool music) const { return music ? musicVolume_ : effectsVolume_; }

  double time() const { return time_; }

  void EndOfFrame(Engine& engine) override;

 private:
  friend class AudioSource;
  void Track(AudioSource& source);  // has voices: advance it each frame until it has none

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Ref<AudioSource>> active_;
  double time_ = 0.0;
  float volume_ = 1.0f;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  bool paused_ = false;
};

void SetAudioListenerPaused(bool paused);

}  // namespace sb

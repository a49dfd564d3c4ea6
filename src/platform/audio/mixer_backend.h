#pragma once
// The windowed game's sound: SDL_mixer on the sound device, one mixer channel per voice.
//
// Clips load from their WAV files on first play and stay loaded. SDL_mixer has no pitch of its
// own, so a voice at another pitch plays a resampled copy of its clip (linear interpolation,
// reversed for a negative pitch); copies are kept for the few pitches in use (quantised to
// 0.01; the oldest unused ones go past pitchedCopies). A pitch change mid-play picks up at the
// same point of the clip. Near zero (|pitch| < 0.01) a voice is silent until its pitch returns.
// A non-looping voice stopped in its last tenth of a second rings out, since the engine's clock
// ends it about one mixer buffer before it is heard to the end; other stops fade out in a few
// milliseconds rather than click. When every channel is busy a new voice takes the oldest
// non-looping one's.
//
//   MixerDef, DefaultMixerDef()       device rate, channels, buffer, voices, fallback driver
//   OpenAudioBackend(def)             the mixer; with no sound device the mixer on SDL's dummy
//                                     driver (silent, same timing), else the silent backend;
//                                     either way one warning in the log
//   MixerBackend::Open(def, error)    the mixer on the current driver, or null and why
//   driver()                          SDL's audio driver in use ("pulseaudio", "dummy", ...)
//   IsSounding, IsPaused, IsLooping, ChannelVolume, PlayingPitch, ChannelOf
//                                     a voice as the mixer has it
//   loadedClips(), pitchedCopies()    what is cached

#include <SDL_mixer.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace sb {

// The game's clips are 22050 Hz mono and nothing pans, so the mixer plays at their rate and
// width: a loaded clip then keeps a quarter of the bytes a 44.1 kHz stereo copy would, with
// nothing lost (the sound server widens it for the speakers).
struct MixerDef {
  int frequency = 22050;
  int channels = 1;
  int bufferFrames = 512;  // 23 ms, as 1024 frames at 44.1 kHz were
  int voices = 32;
  std::string fallbackDriver = "dummy";  // empty: no second try
  std::size_t pitchedCopies = 32;
};
MixerDef DefaultMixerDef();

std::unique_ptr<AudioBackend> OpenAudioBackend(const MixerDef& def = DefaultMixerDef());

class MixerBackend final : public AudioBackend {
 public:
  static std::unique_ptr<MixerBackend> Open(const MixerDef& def, std::string& error);
  ~MixerBackend() override;
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  VoiceId Play(const AudioPlay& play) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;
  void SetMute(VoiceId voice, bool mute) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void SetListener(bool paused, float volume) override;

  const std::string& driver() const { return driver_; }
  bool IsSounding(VoiceId voice) const;  // on a channel, playing and not paused
  bool IsPaused(VoiceId voice) const;
  bool IsLooping(VoiceId voice) const;
  int ChannelVolume(VoiceId voice) const;   // 0 .. MIX_MAX_VOLUME; -1 when not on a channel
  float PlayingPitch(VoiceId voice) const;  // of the copy on its channel; 0 when silent
  int ChannelOf(VoiceId voice) const;       // -1 when not on a channel
  std::size_t loadedClips() const { return clips_.size(); }
  std::size_t pitchedCopies() const { return copies_.size(); }

 private:
  using Clock = std::chrono::steady_clock;
  // Sample bytes in the device's format with the chunk that plays them.
  struct Sample {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
    Sample() = default;
    explicit Sample(std::vector<Uint8> data);
    ~Sample();
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;
  };
  struct Copy {
    std::unique_ptr<Sample> sample;
    uint64_t lastUse = 0;
  };
  struct Voice {
    std::string path;
    Mix_Chunk* clip = nullptr;  // the clip as loaded
    double length = 0.0;        // seconds at pitch 1
    int channel = -1;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool loop = false;
    bool paused = false;
    double position = 0.0;  // seconds of the clip played, in playing order, at `since`
    Clock::time_point since;
    uint64_t order = 0;
  };

  explicit MixerBackend(const MixerDef& def);
  Mix_Chunk* LoadClip(const std::string& path);
  const Sample* PitchedCopy(const std::string& path, Mix_Chunk* clip, int pitchKey);
  bool OnChannel(VoiceId id, const Voice& v) const;
  void Settle(Voice& v) const;  // brings position up to now
  bool Running(const Voice& v) const;
  bool Start(VoiceId id, Voice& v, int channel);  // from v.position; false if no channel
  int PlayOn(Mix_Chunk* chunk, int loops, int channel);
  int StealChannel() const;
  int Level(const Voice& v) const;
  void ReportOnce(const std::string& key, const std::string& message);
  double FrameSeconds() const { return 1.0 / frequency_; }
  std::size_t FrameBytes() const { return static_cast<std::size_t>(2 * deviceChannels_); }

  const MixerDef def_;
  std::string driver_;
  int frequency_ = 44100;
  int deviceChannels_ = 2;
  bool canPitch_ = true;
  bool listenerPaused_ = false;
  std::map<std::string, Mix_Chunk*> clips_;
  std::map<std::pair<std::string, int>, Copy> copies_;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<VoiceId> owner_;  // per channel: the voice on it, 0 when none or ringing out
  std::vector<std::unique_ptr<Sample>> scratch_;  // per channel: a copy made for that voice
  std::set<std::string> reported_;
  VoiceId next_ = 1;
  uint64_t uses_ = 0;
};

}  // namespace sb

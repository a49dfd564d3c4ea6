#pragma once
// What audio sources talk to: a mixer behind an interface. The engine keeps the play positions
// and decides when a voice ends (AudioSystem); a backend only makes the sound. The silent
// backend, installed by default and used by headless runs, records what played instead.
//
//   AudioPlay                 one voice to start: clip, source path, volume, pitch, flags, time
//   AudioBackend              Play -> voice id; Stop, SetPaused, SetVolume, SetPitch, SetMute,
//                             SetLoop;
//                             SetListener (global pause and volume)
//   SilentAudioBackend        keeps a record of every voice started and which are still live

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

namespace sb {

class AudioClip;

struct AudioPlay {
  const AudioClip* clip = nullptr;  // valid during the call only; a mixer keeps its own data
  std::string clipName;
  std::string source;   // the path of the source's object
  float volume = 1.0f;  // the source's volume times a one-shot's scale, 0..1
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool oneShot = false;
  double time = 0.0;  // real seconds since start
};

class AudioBackend {
 public:
  // Voice ids are never reused, so a call for a voice that has ended is simply ignored.
  using VoiceId = uint64_t;

  virtual ~AudioBackend() = default;
  virtual VoiceId Play(const AudioPlay& play) = 0;  // 0 when it can't play
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetPitch(VoiceId voice, float pitch) = 0;
  virtual void SetMute(VoiceId voice, bool mute) = 0;
  virtual void SetLoop(VoiceId voice, bool loop) = 0;
  virtual void SetListener(bool paused, float volume) = 0;
};

class SilentAudioBackend final : public AudioBackend {
 public:
  // The oldest records are dropped past this many, so a long headless run stays small.
  static constexpr std::size_t kMaxRecords = 256;

  VoiceId Play(const AudioPlay& play) override;
  void Stop(VoiceId voice) override {
    live_.erase(voice);
    looping_.erase(voice);
  }
  void SetPaused(VoiceId, bool) override {}
  void SetVolume(VoiceId, float) override {}
  void SetPitch(VoiceId, float) override {}
  void SetMute(VoiceId, bool) override {}
  void SetLoop(VoiceId voice, bool loop) override;
  void SetListener(bool, float) override {}

  const std::deque<AudioPlay>& played() const { return played_; }
  std::size_t playedTotal() const { return total_; }  // including dropped records
  std::size_t liveVoices() const { return live_.size(); }
  bool IsLive(VoiceId voice) const { return live_.count(voice) != 0; }
  bool IsLooping(VoiceId voice) const { return looping_.count(voice) != 0; }
  void Clear() { played_.clear(); }

 private:
  std::deque<AudioPlay> played_;
  std::set<VoiceId> live_;
  std::set<VoiceId> looping_;  // live voices that loop, as last told
  std::size_t total_ = 0;
  VoiceId next_ = 1;
};

}  // namespace sb

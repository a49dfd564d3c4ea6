/*
 * Records each play instead of sounding it, and keeps the live and looping id sets in step: a
 * voice is in the looping set only while it is live.
 */
#include "platform/audio/audio_backend.h"

namespace sb {

AudioBackend::VoiceId SilentAudioBackend::Play(const AudioPlay& play) {
  if (played_.size() >= kMaxRecords) played_.pop_front();
  played_.push_back(play);
  played_.back().clip = nullptr;  // the clip may go before the record does
  ++total_;
  const VoiceId voice = next_++;
  live_.insert(voice);
  if (play.loop) looping_.insert(voice);
  return voice;
}

void SilentAudioBackend::SetLoop(VoiceId voice, bool loop) {
  if (!live_.count(voice)) return;
  if (loop)
    looping_.insert(voice);
  else
    looping_.erase(voice);
}

}  // namespace sb

#include "platform/audio/audio_backend.h"

namespace sb {

AudioBackend::VoiceId SilentAudioBackend::Play(const AudioPlay& play) {
  if (played_.size() >= kMaxRecords) played_.pop_front();
  played_.push_back(play);
  played_.back().clip = nullptr;  // the clip may go before the record does
  ++total_;
  const VoiceId voice = next_++;
  live_.insert(voice);
  return voice;
}

}  // namespace sb

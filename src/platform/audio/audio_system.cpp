/*
 * Keeps the audio clock and the list of sources that have voices, and passes the listener's state
 * on to the backend. Track adds a source once, and EndOfFrame advances the clock, lets each source
 * catch up and drops those with nothing left to play. The backend pointer is never null, since a
 * null argument is replaced by the silent one.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"

namespace sb {

AudioSystem::AudioSystem() : AudioSystem(std::make_unique<SilentAudioBackend>()) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // The voices' ids mean nothing to the next backend, so their sounds are ended while the old one
  // still exists.
  for (const Ref<AudioSource>& ref : active_) {
    AudioSource* source = ref.Get();
    if (!source) continue;
    if (source->main_) source->Silence(*source->main_);
    for (AudioSource::Voice& v : source->oneShots_) source->Silence(v);
  }
  backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
  // A new backend hasn't heard the earlier listener calls.
  backend_->SetListener(paused_, volume_);
}

void AudioSystem::SetListenerPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  backend_->SetListener(paused_, volume_);
}

void AudioSystem::SetListenerVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  backend_->SetListener(paused_, volume_);
}

void AudioSystem::SetKindVolumes(float music, float effects) {
  const auto clamp = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
  musicVolume_ = clamp(music);
  effectsVolume_ = clamp(effects);
  // Hands back volume_ rather than volume(), so the clamped value doesn't replace what was
  // written.
  for (const Ref<AudioSource>& ref : active_)
    if (AudioSource* source = ref.Get()) source->SetVolume(source->volume_);
}

void AudioSystem::Track(AudioSource& source) {
  const Ref<AudioSource> ref(source);
  if (std::find(active_.begin(), active_.end(), ref) == active_.end()) active_.push_back(ref);
}

void AudioSystem::EndOfFrame(Engine& engine) {
  if (!paused_) time_ += engine.time().unscaledDeltaTime();
  // Compacts in place, keeping the order: with the second of three sources finished, the third
  // moves to slot 1 and kept ends at 2.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    AudioSource* source = active_[i].Get();
    if (source && source->CatchUp()) active_[kept++] = active_[i];
  }
  active_.resize(kept);
}

void SetAudioListenerPaused(bool paused) {
  if (AudioSystem* system = AudioSystem::Current()) system->SetListenerPaused(paused);
}

}  // namespace sb

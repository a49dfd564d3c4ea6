/*
 * Plays one main clip and any number of overlapping one-shots for a source, and works out from the
 * clock when each has ended. Nothing ticks the positions here: CatchUp advances them by the time
 * since its last call, and changes of pitch, loop or pause call it first so that past time counts
 * under the old settings. Setters store the value, then pass it to the voices that have a backend
 * id. Without an audio system, voices are still timed but make no sound.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"

namespace sb {
namespace {

AudioBackend* Backend() {
  AudioSystem* system = AudioSystem::Current();
  return system ? &system->backend() : nullptr;
}

// The audio clock: the system's (which stops while the listener is paused), else real time.
double Clock() {
  if (AudioSystem* system = AudioSystem::Current()) return system->time();
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->time().unscaledTimeAsDouble() : 0.0;
}

// Unlike Clock, this runs on while the listener is paused; it stamps the record of when a voice
// was started.
double RealTime() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->time().unscaledTimeAsDouble() : 0.0;
}

// Frame deltas summed in float drift by about 1e-7 of the total; without slack a clip of
// exactly n frames would end a frame late.
bool Reached(double position, double length) {
  // The slack is a millionth of a second for clips up to one second and grows with longer ones: a
  // 200 second clip counts as ended at 199.9998.
  return position >= length - 1e-6 * std::max(1.0, length);
}

std::string DumpAudioSource(const AudioSource& s) {
  return std::string("isPlaying=") + (s.isPlaying() ? "1" : "0") +
         " volume=" + FormatNumber(s.volume()) + " pitch=" + FormatNumber(s.pitch()) +
         " mute=" + (s.mute() ? "1" : "0") + " playCount=" + std::to_string(s.playCount());
}

}  // namespace

SB_REGISTER(AudioSource) {
  AudioSource::Describe(t);
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip, "the sound it plays (assets/audio/)")
      .Field("volume", &AudioSource::volume_, "0 to 1")
      .Field("pitch", &AudioSource::pitch_, "playback speed and pitch; 1 as recorded")
      .Field("loop", &AudioSource::loop_, "starts over at the end")
      .Field("mute", &AudioSource::mute_, "plays silently")
      .Field("playOnAwake", &AudioSource::playOnAwake, "plays as soon as the object is loaded")
      .Handler("Play", &AudioSource::Play)
      .Handler("Stop", &AudioSource::Stop)
      .Handler("Pause", &AudioSource::Pause)
      .Handler("UnPause", &AudioSource::UnPause)
      .DumpState(&DumpAudioSource);
}

// Copies settings, not voices: with a shared voice id, either source could stop the other's sound.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip(other.clip),
      playOnAwake(other.playOnAwake),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_) {}

// Clamped on reading too, because the registered field binds to volume_ directly, past SetVolume's
// clamp.
float AudioSource::volume() const {
  return std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::SetVolume(float volume) {
  // A NaN would pass through clamp unchanged, so it is turned into silence.
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  AudioBackend* backend = Backend();
  if (!backend) return;
  if (main_ && main_->id) backend->SetVolume(main_->id, VoiceVolume(*main_));
  for (const Voice& v : oneShots_)
    if (v.id) backend->SetVolume(v.id, VoiceVolume(v));
}

void AudioSource::SetPitch(float pitch) {
  if (std::isnan(pitch)) return;
  CatchUp();  // the time so far played at the old pitch
  pitch_ = pitch;
  AudioBackend* backend = Backend();
  if (!backend) return;
  if (main_ && main_->id) backend->SetPitch(main_->id, pitch_);
  for (const Voice& v : oneShots_)
    if (v.id) backend->SetPitch(v.id, pitch_);
}

// Past time has to be settled under the old setting. Switching loop off 2.5 seconds into a 1
// second clip must first wrap the position to 0.5; otherwise the clip would end at once instead of
// finishing its round. One-shots never loop, so only the main voice is told.
void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  CatchUp();  // a clip that ended before now stays ended
  loop_ = loop;
  if (main_ && main_->id)
    if (AudioBackend* backend = Backend()) backend->SetLoop(main_->id, loop_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  AudioBackend* backend = Backend();
  if (!backend) return;
  if (main_ && main_->id) backend->SetMute(main_->id, mute_);
  for (const Voice& v : oneShots_)
    if (v.id) backend->SetMute(v.id, mute_);
}

bool AudioSource::CanPlay() const {
  if (isActiveAndEnabled()) return true;
  Log::Warning("Can not play a disabled audio source");
  return false;
}

void AudioSource::Play() {
  AudioClip* c = clip.Get();
  if (!c || !CanPlay()) return;
  // Also brings clock_ up to now. After 10 idle seconds the new voice would otherwise be advanced
  // by those 10 seconds at the next CatchUp.
  CatchUp();
  if (main_) End(*main_);
  // Comes before Start so that the new voice isn't begun on a paused source; paused one-shots
  // resume with it. The ended main voice gets a call too, which the backend ignores for a finished
  // id.
  if (paused_) UnPause();
  main_ = Start(*c, 1.0f, false);
  ++playCount_;
  if (AudioSystem* system = AudioSystem::Current()) system->Track(*this);
}

void AudioSource::PlayOneShot(Ref<AudioClip> oneShot, float volumeScale) {
  AudioClip* c = oneShot.Get();
  if (!c) {
    Log::Error("PlayOneShot was called with a null AudioClip.");
    return;
  }
  if (!CanPlay()) return;
  CatchUp();
  oneShots_.push_back(Start(*c, std::max(0.0f, volumeScale), true));
  // A one-shot on a paused source is held until UnPause, whereas Play lifts the pause itself.
  if (paused_)
    if (AudioBackend* backend = Backend(); backend && oneShots_.back().id)
      backend->SetPaused(oneShots_.back().id, true);
  ++playCount_;
  if (AudioSystem* system = AudioSystem::Current()) system->Track(*this);
}

// Harmless to repeat, as happens when OnDisable is followed by OnDestroy: the second call finds no
// voices.
void AudioSource::Stop() {
  if (main_) End(*main_);
  main_.reset();
  for (Voice& v : oneShots_) End(v);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  // Must run before paused_ is set, because CatchUp discards elapsed time while paused.
  CatchUp();
  paused_ = true;
  AudioBackend* backend = Backend();
  if (!backend) return;
  if (main_ && main_->id) backend->SetPaused(main_->id, true);
  for (const Voice& v : oneShots_)
    if (v.id) backend->SetPaused(v.id, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  CatchUp();  // moves the clock on without advancing the paused voices
  paused_ = false;
  AudioBackend* backend = Backend();
  if (!backend) return;
  if (main_ && main_->id) backend->SetPaused(main_->id, false);
  for (const Voice& v : oneShots_)
    if (v.id) backend->SetPaused(v.id, false);
}

bool AudioSource::isPlaying() const {
  return CatchUp() && !paused_;
}

float AudioSource::time() const {
  CatchUp();
  if (!main_) return 0.0f;
  const AudioClip* c = main_->clip.Get();
  const double length = c ? c->length() : 0.0;
  // position counts clip seconds played, whatever the direction. At a negative pitch the clip runs
  // from its end, so a 3 second clip at pitch -1 reads 2 after one second.
  return static_cast<float>(pitch_ < 0.0f ? length - main_->position : main_->position);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip.Get()) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  Stop();
}

// With no backend, or one that can't play, the id is 0 and the voice is only timed.
AudioSource::Voice AudioSource::Start(AudioClip& c, float scale, bool oneShot) {
  Voice voice{Ref<AudioClip>(c), 0.0, scale, 0};
  if (AudioBackend* backend = Backend()) {
    AudioPlay play;
    play.clip = &c;
    play.clipName = c.name();
    play.source = gameObject().Path();
    play.volume = VoiceVolume(voice);
    play.pitch = pitch_;
    play.loop = !oneShot && loop_;
    play.mute = mute_;
    play.oneShot = oneShot;
    play.time = RealTime();
    voice.id = backend->Play(play);
  }
  return voice;
}

void AudioSource::End(Voice& voice) const {
  if (!voice.id) return;
  if (AudioBackend* backend = Backend()) backend->Stop(voice.id);
}

// Stops the sound but not the voice: with id 0 the setters and End pass over it, while Advance
// still counts its position.
void AudioSource::Silence(Voice& voice) const {
  End(voice);
  voice.id = 0;
}

// Returns false once the voice is over. A looping 2 second clip at 1.5, moved 1 second at pitch
// 1.5, reaches 3.0 and wraps to 1.0. At pitch 0 the position stands still, so the voice doesn't
// end by time.
bool AudioSource::Advance(Voice& voice, double seconds, bool looping) const {
  const AudioClip* c = voice.clip.Get();
  if (!c) return false;  // the clip was unloaded under it
  voice.position += seconds * std::abs(static_cast<double>(pitch_));
  const double length = c->length();
  if (!Reached(voice.position, length)) return true;
  // A clip without length ends even when looping, which also keeps fmod from dividing by zero.
  if (!looping || length <= 0.0) return false;
  voice.position = std::fmod(voice.position, length);
  // A remainder within the slack of the end is really a full round: 3.9999999 in a 2 second clip
  // wraps to 1.9999999 and becomes 0.
  if (Reached(voice.position, length)) voice.position = 0.0;
  return true;
}

// Const because getters such as isPlaying and time rely on it, though it may drop finished voices.
// clock_ moves on even while paused, so paused time is never added later. The result tells whether
// a voice is left, paused or not.
bool AudioSource::CatchUp() const {
  const double now = Clock();
  const double elapsed = now - clock_;
  clock_ = now;
  if (elapsed > 0.0 && !paused_) {
    if (main_ && !Advance(*main_, elapsed, loop_)) {
      End(*main_);
      main_.reset();
    }
    for (std::size_t i = 0; i < oneShots_.size();) {
      if (Advance(oneShots_[i], elapsed, false)) {
        ++i;
        continue;
      }
      End(oneShots_[i]);
      oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return main_ || !oneShots_.empty();
}

float AudioSource::VoiceVolume(const Voice& voice) const {
  const AudioSystem* system = AudioSystem::Current();
  const float kind = system ? system->kindVolume(music_) : 1.0f;
  // The clamp comes before the kind's volume, so a large scale can't outweigh it: volume 0.5 with
  // scale 3 is cut to 1, and a kind volume of 0.4 then gives 0.4.
  return std::clamp(volume() * voice.scale, 0.0f, 1.0f) * kind;
}

void AudioSource::SetMusic(bool music) {
  music_ = music;
  SetVolume(volume_);  // the voices playing take the kind's volume
}

}  // namespace sb

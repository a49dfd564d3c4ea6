/*
 * Plays voices on SDL_mixer channels, which know nothing of pitch or of starting in the middle, so
 * both are done by preparing other sample data. Play loads a clip and hands a Voice to Start,
 * which picks the clip, a resampled copy or a turned copy and claims a channel; SetLoop and
 * SetPitch go through Start again from the current position. Positions come from a clock, not from
 * the mixer, so Settle has to run before a change to anything it reads: pause, pitch, loop or
 * listener. owner_ says which voice holds a channel, and a voice can outlive its hold.
 */
#include "platform/audio/mixer_backend.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace sb {

namespace {

// SDL_mixer is opened with the first mixer, not linked: it brings the libraries of every sound
// format it reads (about 3.7 MB of them mapped at start), which a run without sound never uses.
struct MixerLibrary {
  // decltype only reads the header's prototype and makes no reference to the symbol, so nothing
  // here needs linking.
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_FadeOutChannel) FadeOutChannel = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_GetChunk) GetChunk = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
  decltype(&::Mix_MasterVolume) MasterVolume = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Paused) Paused = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
};
MixerLibrary mix;

template <class F>
bool Load(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(library, name));
  return f != nullptr;
}

// Whether SDL_mixer's functions are at hand; else why not.
bool OpenMixerLibrary(std::string& error) {
  // The outcome of the first try is kept for the whole process: later calls neither load again nor
  // retry, they just hand out the same failure text, which is empty on success.
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      failure = std::string("SDL_mixer can't be loaded: ") + (why ? why : "unknown error");
    } else {
      bool ok = true;
      ok &= Load(library, "Mix_AllocateChannels", mix.AllocateChannels);
      ok &= Load(library, "Mix_CloseAudio", mix.CloseAudio);
      ok &= Load(library, "Mix_FadeOutChannel", mix.FadeOutChannel);
      ok &= Load(library, "Mix_FreeChunk", mix.FreeChunk);
      ok &= Load(library, "Mix_GetChunk", mix.GetChunk);
      ok &= Load(library, "Mix_HaltChannel", mix.HaltChannel);
      ok &= Load(library, "Mix_LoadWAV", mix.LoadWAV);
      ok &= Load(library, "Mix_MasterVolume", mix.MasterVolume);
      ok &= Load(library, "Mix_OpenAudio", mix.OpenAudio);
      ok &= Load(library, "Mix_Pause", mix.Pause);
      ok &= Load(library, "Mix_Paused", mix.Paused);
      ok &= Load(library, "Mix_PlayChannel", mix.PlayChannel);
      ok &= Load(library, "Mix_Playing", mix.Playing);
      ok &= Load(library, "Mix_QuerySpec", mix.QuerySpec);
      ok &= Load(library, "Mix_QuickLoad_RAW", mix.QuickLoad_RAW);
      ok &= Load(library, "Mix_Resume", mix.Resume);
      ok &= Load(library, "Mix_Volume", mix.Volume);
      if (!ok) failure = "SDL_mixer lacks functions this game uses";
    }
  }
  error = failure;
  return failure.empty();
}

}  // namespace

namespace {

constexpr double kRingOut = 0.1;  // seconds left in which a stop lets a voice finish
constexpr int kFadeOutMs = 8;
constexpr float kPitchStep = 100.0f;  // pitches are kept to 0.01
constexpr float kMaxPitch = 4.0f;

// One mixer at a time: SDL_mixer's channels are process-wide.
bool mixerOpen = false;

int PitchKey(float pitch) {
  return static_cast<int>(std::lround(std::clamp(pitch, -kMaxPitch, kMaxPitch) * kPitchStep));
}

// Linear interpolation of 16-bit frames at |pitch|, reversed for a negative one.
std::vector<Uint8> Resample(const Uint8* bytes, std::size_t size, int channels, float pitch) {
  // Mix_LoadWAV converts clips to the device's format, so with canPitch_ set these are 16-bit
  // samples, interleaved by channel.
  const auto* in = reinterpret_cast<const Sint16*>(bytes);
  const std::size_t frames = size / (2 * static_cast<std::size_t>(channels));
  const double step = std::abs(pitch);
  // Ten frames at pitch 2 give five, read from 0, 2, 4, 6 and 8; at -2 they are read from 9, 7, 5,
  // 3 and 1. At 0.5 they give twenty, and the second lies halfway between frames 0 and 1.
  const auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / step);
  std::vector<Uint8> out(outFrames * 2 * channels);
  auto* o = reinterpret_cast<Sint16*>(out.data());
  for (std::size_t i = 0; i < outFrames; ++i) {
    double at = static_cast<double>(i) * step;
    if (pitch < 0.0f) at = static_cast<double>(frames - 1) - at;
    at = std::clamp(at, 0.0, static_cast<double>(frames - 1));
    const auto a = static_cast<std::size_t>(at);
    // The last frame has no successor, so it is blended with itself.
    const std::size_t b = std::min(a + 1, frames - 1);
    const double t = at - static_cast<double>(a);
    for (int c = 0; c < channels; ++c) {
      const double va = in[a * channels + c], vb = in[b * channels + c];
      o[i * channels + c] = static_cast<Sint16>(std::lround(va + (vb - va) * t));
    }
  }
  return out;
}

}  // namespace

MixerDef DefaultMixerDef() {
  return MixerDef{};
}

MixerBackend::Sample::Sample(std::vector<Uint8> data) : bytes(std::move(data)) {
  // The chunk points into bytes without copying them, so both must live equally long. Empty data
  // leaves chunk null, which the users of a Sample check for.
  if (!bytes.empty()) chunk = mix.QuickLoad_RAW(bytes.data(), static_cast<Uint32>(bytes.size()));
}

MixerBackend::Sample::~Sample() {
  if (chunk) mix.FreeChunk(chunk);  // halts any channel still playing it; the bytes are ours
}

std::unique_ptr<MixerBackend> MixerBackend::Open(const MixerDef& def, std::string& error) {
  if (mixerOpen) {
    error = "the mixer is open already";
    return nullptr;
  }
  if (!OpenMixerLibrary(error)) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (mix.OpenAudio(def.frequency, AUDIO_S16SYS, def.channels, def.bufferFrames) != 0) {
    // Mix_GetError is a macro for SDL_GetError, so it needs no entry in mix. It is read before the
    // subsystem is shut down, which could disturb the message.
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  mixerOpen = true;
  // SDL_mixer marks a paused channel with SDL's tick count, so a pause within the first
  // millisecond of SDL would read as no pause at all.
  while (SDL_GetTicks64() == 0) SDL_Delay(1);
  return std::unique_ptr<MixerBackend>(new MixerBackend(def));
}

MixerBackend::MixerBackend(const MixerDef& def) : def_(def) {
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "";
  Uint16 format = 0;
  mix.QuerySpec(&frequency_, &format, &deviceChannels_);
  // Opened with a fixed format; only the rate and channel count may differ from the asked.
  canPitch_ = format == AUDIO_S16SYS && deviceChannels_ > 0;
  // The mixer answers with the number of channels it really has, and owner_ and scratch_ are sized
  // by that, so a channel number it returns can index both.
  const int channels = mix.AllocateChannels(std::max(1, def.voices));
  owner_.assign(static_cast<std::size_t>(channels), 0);
  scratch_.resize(static_cast<std::size_t>(channels));
  mix.Volume(-1, MIX_MAX_VOLUME);
}

MixerBackend::~MixerBackend() {
  // Channels are halted first because they read from the chunks freed next, and the chunks go
  // while the device is still open.
  mix.HaltChannel(-1);
  scratch_.clear();
  copies_.clear();
  for (auto& [path, chunk] : clips_)
    if (chunk) mix.FreeChunk(chunk);
  clips_.clear();
  mix.CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixerOpen = false;
}

void MixerBackend::ReportOnce(const std::string& key, const std::string& message) {
  if (reported_.insert(key).second) Log::Warning(message);
}

Mix_Chunk* MixerBackend::LoadClip(const std::string& path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  Mix_Chunk* chunk = mix.LoadWAV(path.c_str());
  if (!chunk) ReportOnce(path, "Audio clip " + path + " can't be played: " + Mix_GetError());
  clips_[path] = chunk;  // a failure is remembered too, so it is tried and reported once
  return chunk;
}

const MixerBackend::Sample* MixerBackend::PitchedCopy(const std::string& path, Mix_Chunk* clip,
                                                      int pitchKey) {
  // The sign is part of the key, so pitch 2 and pitch -2 are two copies.
  const auto key = std::make_pair(path, pitchKey);
  if (auto it = copies_.find(key); it != copies_.end()) {
    it->second.lastUse = ++uses_;
    return it->second.sample.get();
  }
  // Make room: the least recently used copy that no channel is playing.
  while (copies_.size() >= std::max<std::size_t>(1, def_.pitchedCopies)) {
    auto victim = copies_.end();
    for (auto it = copies_.begin(); it != copies_.end(); ++it) {
      bool playing = false;
      for (int ch = 0; ch < static_cast<int>(owner_.size()); ++ch)
        playing |= mix.Playing(ch) && mix.GetChunk(ch) == it->second.sample->chunk;
      if (!playing && (victim == copies_.end() || it->second.lastUse < victim->second.lastUse))
        victim = it;
    }
    if (victim == copies_.end()) break;
    copies_.erase(victim);
  }
  const float pitch = static_cast<float>(pitchKey) / kPitchStep;
  auto sample = std::make_unique<Sample>(Resample(clip->abuf, clip->alen, deviceChannels_, pitch));
  if (!sample->chunk) return nullptr;
  Copy& copy = copies_[key];
  copy.sample = std::move(sample);
  copy.lastUse = ++uses_;
  return copy.sample.get();
}

AudioBackend::VoiceId MixerBackend::Play(const AudioPlay& play) {
  const std::string path = play.clip ? play.clip->path() : std::string();
  if (path.empty()) {
    ReportOnce("clip:" + play.clipName,
               "Audio clip '" + play.clipName + "' has no file, so it plays silent");
    return 0;
  }
  Mix_Chunk* clip = LoadClip(path);
  if (!clip) return 0;
  Voice v;
  v.path = path;
  v.clip = clip;
  // The integer division counts whole frames only. The length is that of the unpitched clip, and
  // positions are measured on the same scale.
  v.length = static_cast<double>(clip->alen / FrameBytes()) * FrameSeconds();
  v.volume = play.volume;
  v.pitch = play.pitch;
  v.mute = play.mute;
  v.loop = play.loop;
  v.since = Clock::now();
  const VoiceId id = next_++;
  // Ids only grow, so a lower order means an older voice; StealChannel relies on this.
  v.order = id;
  if (!Start(id, v, -1)) {
    ReportOnce("channels", "Every mixer channel is busy; a sound was dropped");
    return 0;
  }
  voices_.emplace(id, std::move(v));
  return id;
}

// Starts the voice at v.position, on the given channel or on any if it is -1. True doesn't mean it
// sounds: a voice with a near-zero pitch or one already at its end succeeds without a channel.
// False means no channel could be had, and the caller must then clear or drop the voice.
bool MixerBackend::Start(VoiceId id, Voice& v, int channel) {
  int key = PitchKey(v.pitch);
  if (!canPitch_) {
    if (key != static_cast<int>(kPitchStep))
      ReportOnce("pitch", "This sound device's format can't be resampled: pitch is ignored");
    key = static_cast<int>(kPitchStep);
  }
  if (key == 0) {  // too slow to hear; keeps its place until the pitch comes back
    if (channel >= 0) owner_[channel] = 0;
    v.channel = -1;
    return true;
  }
  const Sample* copy = nullptr;
  Mix_Chunk* chunk = v.clip;
  if (key != static_cast<int>(kPitchStep)) {
    copy = PitchedCopy(v.path, v.clip, key);
    // Without a copy the clip itself is played, at its normal speed; speed below follows the same
    // choice.
    if (copy) chunk = copy->chunk;
  }
  const double speed = copy ? std::abs(static_cast<float>(key) / kPitchStep) : 1.0;
  std::size_t offset = 0;
  if (v.position > 0.0) {
    const double into = v.loop ? std::fmod(v.position, v.length) : v.position;
    // The position is in clip seconds but the copy is shorter or longer by the speed: 1 s into a
    // clip at pitch 2 is 0.5 s into its copy. Whole frames are counted before multiplying by the
    // frame size, so the offset can't split a frame.
    offset = static_cast<std::size_t>(into / speed / FrameSeconds()) * FrameBytes();
  }
  std::unique_ptr<Sample> own;
  if (offset >= chunk->alen) {
    if (!v.loop) {  // played to its end already
      if (channel >= 0) owner_[channel] = 0;
      v.channel = -1;
      return true;
    }
    offset = 0;
  }
  if (offset > 0) {
    // From the middle: a looping voice plays a copy turned to start there, so each loop is whole.
    std::vector<Uint8> bytes(chunk->abuf + offset, chunk->abuf + chunk->alen);
    // Starting at C in A B C D, the loop becomes C D A B. A voice that doesn't loop gets just C D.
    if (v.loop) bytes.insert(bytes.end(), chunk->abuf, chunk->abuf + offset);
    own = std::make_unique<Sample>(std::move(bytes));
    if (own->chunk) chunk = own->chunk;
  }
  const int ch = PlayOn(chunk, v.loop ? -1 : 0, channel);
  if (ch < 0) return false;
  owner_[ch] = id;
  scratch_[ch] = std::move(own);  // the one there before belonged to a voice that has ended
  v.channel = ch;
  // A channel keeps the volume of its last sound and starts unpaused, so the voice's own level and
  // pause are applied each time.
  mix.Volume(ch, Level(v));
  if (v.paused || listenerPaused_) mix.Pause(ch);
  return true;
}

int MixerBackend::PlayOn(Mix_Chunk* chunk, int loops, int channel) {
  int ch = mix.PlayChannel(channel, chunk, loops);
  // A caller that named a channel gets its failure back; only a request for any channel may take
  // one from another voice.
  if (ch >= 0 || channel >= 0) return ch;
  channel = StealChannel();
  if (channel < 0) return -1;
  mix.HaltChannel(channel);
  return mix.PlayChannel(channel, chunk, loops);
}

// Picks a channel nobody owns, else the one with the oldest voice that doesn't loop. Looping
// voices are never cut off, so if they hold every channel the answer is -1 and the new sound isn't
// started.
int MixerBackend::StealChannel() const {
  int oldest = -1;
  uint64_t order = 0;
  for (int ch = 0; ch < static_cast<int>(owner_.size()); ++ch) {
    const VoiceId id = owner_[ch];
    if (id == 0) return ch;  // ringing out
    auto it = voices_.find(id);
    if (it == voices_.end()) return ch;
    if (it->second.loop) continue;
    if (oldest < 0 || it->second.order < order) {
      oldest = ch;
      order = it->second.order;
    }
  }
  return oldest;
}

bool MixerBackend::OnChannel(VoiceId id, const Voice& v) const {
  // v.channel alone can be stale. If voice 9 takes channel 3 from voice 5, voice 5 still says 3,
  // but owner_[3] is 9, so its later calls leave the channel alone.
  return v.channel >= 0 && owner_[v.channel] == id;
}

bool MixerBackend::Running(const Voice& v) const {
  return !v.paused && !listenerPaused_;
}

void MixerBackend::Settle(Voice& v) const {
  const Clock::time_point now = Clock::now();
  if (Running(v)) {
    // Adds the time since the last call at the current pitch: 2 s at pitch -1.5 add 3 s, as a
    // reversed voice also counts upwards. This goes on for a voice without a channel, so it can
    // come back at the right place.
    v.position += std::chrono::duration<double>(now - v.since).count() * std::abs(v.pitch);
    if (!v.loop) v.position = std::min(v.position, v.length);
  }
  v.since = now;
}

int MixerBackend::Level(const Voice& v) const {
  if (v.mute) return 0;
  return static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerBackend::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Voice& v = it->second;
  if (OnChannel(id, v)) {
    Settle(v);
    // Real seconds left: 0.15 s of clip at pitch 2 is 0.075 s, under kRingOut, so the sound is
    // left to end by itself. The lower bound keeps a zero pitch from dividing by zero.
    const double left = (v.length - v.position) / std::max(0.01f, std::abs(v.pitch));
    // A paused channel would hold a fade (and its channel) forever.
    if (v.paused || listenerPaused_)
      mix.HaltChannel(v.channel);
    else if (v.loop || left > kRingOut)
      mix.FadeOutChannel(v.channel, kFadeOutMs);
    // The channel may still be sounding, but it no longer belongs to a voice and is the first to
    // be taken when channels run out.
    owner_[v.channel] = 0;
  }
  voices_.erase(it);
}

void MixerBackend::SetPaused(VoiceId id, bool paused) {
  auto it = voices_.find(id);
  if (it == voices_.end() || it->second.paused == paused) return;
  Voice& v = it->second;
  // Settled under the old state, so time spent paused isn't counted and time played before the
  // pause is.
  Settle(v);
  v.paused = paused;
  if (!OnChannel(id, v)) return;
  if (paused)
    mix.Pause(v.channel);
  else if (!listenerPaused_)
    mix.Resume(v.channel);
}

void MixerBackend::SetVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  if (OnChannel(id, it->second)) mix.Volume(it->second.channel, Level(it->second));
}

void MixerBackend::SetMute(VoiceId id, bool mute) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.mute = mute;
  if (OnChannel(id, it->second)) mix.Volume(it->second.channel, Level(it->second));
}

// SDL_mixer fixes a channel's loop count when it starts playing, so the voice starts again on
// its channel from where it is, with the new count.
void MixerBackend::SetLoop(VoiceId id, bool loop) {
  auto it = voices_.find(id);
  if (it == voices_.end() || it->second.loop == loop) return;
  Voice& v = it->second;
  Settle(v);
  // Drops the finished passes: 5 s into a 2 s loop becomes 1 s, leaving 1 s to play. Settle ran
  // while loop was still set, or it would have cut the position to the full 2 s.
  if (!loop && v.length > 0.0) v.position = std::fmod(v.position, v.length);  // this pass
  v.loop = loop;
  const int channel = OnChannel(id, v) ? v.channel : -1;
  if (channel < 0) return;  // silent at a near-zero pitch: takes the flag when it comes back
  mix.HaltChannel(channel);
  if (!Start(id, v, channel)) v.channel = -1;
}

void MixerBackend::SetPitch(VoiceId id, float pitch) {
  auto it = voices_.find(id);
  // A NaN can't be rounded to a key and would spoil the position for good.
  if (it == voices_.end() || std::isnan(pitch)) return;
  Voice& v = it->second;
  Settle(v);
  const bool same = PitchKey(pitch) == PitchKey(v.pitch);
  v.pitch = pitch;
  // From 1.001 to 1.003 the key stays 100 and the channel already plays the right data, so a
  // restart is avoided.
  if (same) return;
  // A voice that lost its channel, or had none at a near-zero pitch, asks for any channel here and
  // may be heard again.
  const int channel = OnChannel(id, v) ? v.channel : -1;
  if (channel >= 0) mix.HaltChannel(channel);
  if (!Start(id, v, channel)) v.channel = -1;
}

void MixerBackend::SetListener(bool paused, float volume) {
  mix.MasterVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  if (paused == listenerPaused_) return;
  // Running reads listenerPaused_, so every voice is settled before the flag changes.
  for (auto& [id, v] : voices_) Settle(v);
  listenerPaused_ = paused;
  if (paused) {
    mix.Pause(-1);
    return;
  }
  for (int ch = 0; ch < static_cast<int>(owner_.size()); ++ch) {
    auto it = voices_.find(owner_[ch]);
    // Voices paused on their own stay so. Channels without a voice are resumed too, so a sound
    // left to ring out can finish.
    if (it == voices_.end() || !it->second.paused) mix.Resume(ch);
  }
}

bool MixerBackend::IsSounding(VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && OnChannel(id, it->second) && mix.Playing(it->second.channel) &&
         !mix.Paused(it->second.channel);
}

bool MixerBackend::IsPaused(VoiceId id) const {
  auto it = voices_.find(id);
  // Asks the channel, so a pause by the listener counts as well as the voice's own.
  return it != voices_.end() && OnChannel(id, it->second) && mix.Paused(it->second.channel);
}

int MixerBackend::ChannelVolume(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end() || !OnChannel(id, it->second)) return -1;
  // A volume of -1 only queries the channel and changes nothing.
  return mix.Volume(it->second.channel, -1);
}

bool MixerBackend::IsLooping(VoiceId id) const {
  const auto it = voices_.find(id);
  return it != voices_.end() && it->second.loop;
}

float MixerBackend::PlayingPitch(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end() || !OnChannel(id, it->second)) return 0.0f;
  // Start plays the clip itself on such a device, whatever pitch the voice asks for.
  if (!canPitch_) return 1.0f;
  return static_cast<float>(PitchKey(it->second.pitch)) / kPitchStep;
}

int MixerBackend::ChannelOf(VoiceId id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && OnChannel(id, it->second) ? it->second.channel : -1;
}

// Tries the default driver, then the fallback driver if one is named, then settles for the silent
// backend, so the result is never null. If SDL_mixer itself couldn't be loaded, the second try
// fails the same way. The warning carries the first error, the one about the real device.
std::unique_ptr<AudioBackend> OpenAudioBackend(const MixerDef& def) {
  std::string error;
  if (auto mixer = MixerBackend::Open(def, error)) return mixer;
  std::unique_ptr<AudioBackend> backend;
  if (!def.fallbackDriver.empty()) {
    // SDL picks its driver from the environment unless overridden; only for this one start.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, def.fallbackDriver.c_str(), SDL_HINT_OVERRIDE);
    std::string second;
    backend = MixerBackend::Open(def, second);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  Log::Warning("No sound device (" + error + "): the game runs silent");
  return backend;
}

}  // namespace sb

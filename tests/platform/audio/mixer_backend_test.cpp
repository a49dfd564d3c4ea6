// The mixer on SDL's dummy audio driver (no sound card needed): what each voice call does to
// the mixer's channels, the pitched copies, and the way down to silence without a device.

#include "platform/audio/mixer_backend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "testing/engine_fixture.h"
#include "testing/temp_dir.h"
#include "wav_bytes.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for a scope and puts the old value back, or removes the variable if
// it wasn't set. Scopes may nest, as each restores what it found. The name is kept as a pointer,
// so it has to outlive the object; the tests pass literals.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before setenv, which may overwrite or free the text that getenv points to.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Channels that go on sounding: playing, not paused and not fading out.
int Sounding() {
  int n = 0;
  // Asking for -1 channels changes nothing and returns how many there are. A paused channel still
  // counts as playing in SDL_mixer, so it has to be ruled out separately.
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
    n += Mix_Playing(ch) && !Mix_Paused(ch) && Mix_FadingChannel(ch) != MIX_FADING_OUT;
  return n;
}

// Doesn't open the mixer itself: each test calls Open, with limits of its own where it needs them.
// The dummy driver is chosen in the constructor, before any Open can read the variable.
class MixerTest : public ::testing::Test {
 protected:
  MixerTest() : driver_("SDL_AUDIODRIVER", "dummy") { Log::SetConsoleEnabled(false); }
  ~MixerTest() override {
    // Closed here, before any member is destroyed, so that the driver setting and the clips are
    // still in place while it shuts down.
    mixer.reset();
    Log::SetConsoleEnabled(true);
  }
  void Open(MixerDef def = DefaultMixerDef()) {
    std::string error;
    // Open runs before the old mixer is let go, and a second one is refused while the first is
    // open. A test that opens again has to reset or move away the mixer first.
    mixer = MixerBackend::Open(def, error);
    ASSERT_NE(mixer, nullptr) << error;
  }
  // A clip file of this length, 22050 Hz mono, as the game's are.
  AudioClip& Clip(const std::string& name, double seconds) {
    const std::string path = (dir / (name + ".wav")).string();
    std::ofstream(path, std::ios::binary) << Wav(seconds, 1, 22050);
    // The clips are held by pointer, so the references handed out stay valid when the vector
    // grows.
    clips.push_back(std::make_unique<AudioClip>(name, static_cast<float>(seconds), 1, 22050, path));
    return *clips.back();
  }
  // Points at the clip without owning it, so the clip has to live as long as the play is used.
  // Fields that aren't set here, such as the volume, keep AudioPlay's defaults.
  AudioPlay PlayOf(const AudioClip& clip, bool loop = false, float pitch = 1.0f) {
    AudioPlay p;
    p.clip = &clip;
    p.clipName = clip.name();
    p.loop = loop;
    p.pitch = pitch;
    return p;
  }

  TempDir temp{"sb-mixer"};
  fs::path dir = temp.path();
  std::unique_ptr<MixerBackend> mixer;
  std::vector<std::unique_ptr<AudioClip>> clips;
  LogCapture log;

 private:
  ScopedEnv driver_;
};

TEST_F(MixerTest, PlaysAndStopsAClip) {
  Open();
  EXPECT_EQ(mixer->driver(), "dummy");
  AudioClip& music = Clip("music", 2.0);
  const auto voice = mixer->Play(PlayOf(music, true));
  // Voice 0 means that nothing was started.
  ASSERT_NE(voice, 0u);
  EXPECT_TRUE(mixer->IsSounding(voice));
  EXPECT_EQ(Sounding(), 1);
  EXPECT_EQ(mixer->loadedClips(), 1u);
  mixer->Stop(voice);
  EXPECT_FALSE(mixer->IsSounding(voice));
  EXPECT_EQ(Sounding(), 0);  // halted or fading out
  mixer->Stop(voice);        // an ended voice is ignored
  // A second play reuses the loaded clip.
  EXPECT_NE(mixer->Play(PlayOf(music)), 0u);
  EXPECT_EQ(mixer->loadedClips(), 1u);
}

TEST_F(MixerTest, AShortClipStoppedInItsLastMomentRingsOut) {
  Open();
  const auto tick = mixer->Play(PlayOf(Clip("tick", 0.05)));
  // The channel is taken while the voice is live; after Stop the test has to ask SDL_mixer about
  // the channel itself.
  const int channel = mixer->ChannelOf(tick);
  ASSERT_GE(channel, 0);
  mixer->Stop(tick);
  // With at most 50 ms left there is nothing to gain from a fade, so Stop lets the clip run to its
  // end.
  EXPECT_NE(Mix_FadingChannel(channel), MIX_FADING_OUT);
}

TEST_F(MixerTest, PauseVolumeAndMuteReachTheChannel) {
  Open();
  AudioClip& hum = Clip("hum", 1.0);
  AudioPlay play = PlayOf(hum, true);
  play.volume = 0.5f;
  const auto a = mixer->Play(play);
  const auto b = mixer->Play(PlayOf(hum, true));
  // SDL_mixer's volumes go from 0 to 128, so 0.5 becomes 64.
  EXPECT_EQ(mixer->ChannelVolume(a), 64);
  mixer->SetMute(a, true);
  EXPECT_EQ(mixer->ChannelVolume(a), 0);
  // Set while muted, the new volume has to be remembered and not heard; unmuting then brings 0.25
  // * 128 = 32, not the old 64.
  mixer->SetVolume(a, 0.25f);
  mixer->SetMute(a, false);
  EXPECT_EQ(mixer->ChannelVolume(a), 32);

  mixer->SetPaused(a, true);
  EXPECT_TRUE(mixer->IsPaused(a));
  EXPECT_TRUE(mixer->IsSounding(b));
  // The listener pauses everything, and its end leaves a voice paused on its own paused.
  mixer->SetListener(true, 1.0f);
  EXPECT_TRUE(mixer->IsPaused(b));
  const auto c = mixer->Play(PlayOf(hum));  // started during the pause: waits too
  EXPECT_TRUE(mixer->IsPaused(c));
  // Ends the listener's pause and halves the master volume. A voice sounds only if neither the
  // listener nor its own pause holds it, so b and c go on while a waits for its own SetPaused.
  mixer->SetListener(false, 0.5f);
  EXPECT_TRUE(mixer->IsPaused(a));
  EXPECT_TRUE(mixer->IsSounding(b));
  EXPECT_TRUE(mixer->IsSounding(c));
  EXPECT_EQ(Mix_MasterVolume(-1), 64);
  mixer->SetPaused(a, false);
  EXPECT_TRUE(mixer->IsSounding(a));
}

TEST_F(MixerTest, OtherPitchesPlayResampledCopiesKeptForReuse) {
  Open();
  AudioClip& engine = Clip("engine", 1.0);
  const auto normal = mixer->Play(PlayOf(engine, true));
  // The length in bytes of the unpitched chunk, against which the pitched copy is measured.
  const Uint32 fullLength = Mix_GetChunk(mixer->ChannelOf(normal))->alen;
  const auto fast = mixer->Play(PlayOf(engine, true, 2.0f));
  EXPECT_EQ(mixer->PlayingPitch(fast), 2.0f);
  EXPECT_EQ(mixer->pitchedCopies(), 1u);
  // At twice the pitch the copy holds half the samples; the 8 bytes allow for rounding.
  EXPECT_NEAR(Mix_GetChunk(mixer->ChannelOf(fast))->alen, fullLength / 2.0, 8.0);
  mixer->Play(PlayOf(engine, false, 2.0f));
  EXPECT_EQ(mixer->pitchedCopies(), 1u);  // the same copy
  // Direction is part of what tells copies apart: -1 lasts as long as the plain clip but needs
  // samples of its own.
  mixer->Play(PlayOf(engine, false, -1.0f));
  EXPECT_EQ(mixer->pitchedCopies(), 2u);  // reversed

  // Mid-play, on the same channel, still looping.
  const int channel = mixer->ChannelOf(normal);
  mixer->SetPitch(normal, 2.0f);
  EXPECT_EQ(mixer->ChannelOf(normal), channel);
  EXPECT_EQ(mixer->PlayingPitch(normal), 2.0f);
  EXPECT_TRUE(mixer->IsSounding(normal));
  mixer->SetPitch(normal, 1.004f);  // within the 0.01 step: no restart
  // PlayingPitch gives the pitch of the samples in use, not the one asked for: 1.004 becomes 1.0.
  EXPECT_EQ(mixer->PlayingPitch(normal), 1.0f);
  mixer->SetPitch(normal, 1.0f);
  EXPECT_EQ(mixer->PlayingPitch(normal), 1.0f);
  // Too slow to hear: silent, and back when the pitch returns.
  mixer->SetPitch(normal, 0.0f);
  // Silent but not ended: the same voice can be heard again once its pitch is raised.
  EXPECT_FALSE(mixer->IsSounding(normal));
  mixer->SetPitch(normal, 1.0f);
  EXPECT_TRUE(mixer->IsSounding(normal));
}

TEST_F(MixerTest, OldCopiesGoWhenNothingPlaysThem) {
  MixerDef def = DefaultMixerDef();
  // With room for two, the copies for 1.5 and 0.5 fill the store and 3.0 has to push one out.
  // Going by age alone would drop 1.5 and cut off the voice that loops on it.
  def.pitchedCopies = 2;
  Open(def);
  AudioClip& shot = Clip("shot", 0.5);
  const auto kept = mixer->Play(PlayOf(shot, true, 1.5f));  // the oldest copy, in use
  const auto brief = mixer->Play(PlayOf(shot, false, 0.5f));
  // Needed for the halt below: a stopped voice may still be fading, and until that is over its
  // channel is using the copy.
  const int channel = mixer->ChannelOf(brief);
  mixer->Stop(brief);
  Mix_HaltChannel(channel);  // its fade over now
  ASSERT_EQ(mixer->pitchedCopies(), 2u);
  mixer->Play(PlayOf(shot, false, 3.0f));  // room is made from the unused one
  EXPECT_EQ(mixer->pitchedCopies(), 2u);
  EXPECT_TRUE(mixer->IsSounding(kept));
}

TEST_F(MixerTest, ANewVoiceTakesTheOldestNonLoopingChannelWhenAllAreBusy) {
  MixerDef def = DefaultMixerDef();
  def.voices = 3;
  Open(def);
  AudioClip& music = Clip("music", 2.0);
  AudioClip& shot = Clip("shot", 2.0);
  const auto loop = mixer->Play(PlayOf(music, true));
  const auto first = mixer->Play(PlayOf(shot));
  const auto second = mixer->Play(PlayOf(shot));
  // The fourth play finds the three channels taken. The music is the oldest but loops, so the
  // first shot gives way.
  const auto third = mixer->Play(PlayOf(shot));
  ASSERT_NE(third, 0u);
  EXPECT_TRUE(mixer->IsSounding(loop));
  EXPECT_FALSE(mixer->IsSounding(first));
  EXPECT_TRUE(mixer->IsSounding(second));
  EXPECT_TRUE(mixer->IsSounding(third));
}

TEST_F(MixerTest, ClipsThatCantPlayAreSilentAndReportedOnce) {
  Open();
  // Has a name and a length but no path, so there are no samples to load.
  AudioClip madeInCode("beep", 1.0f);
  EXPECT_EQ(mixer->Play(PlayOf(madeInCode)), 0u);
  EXPECT_EQ(mixer->Play(PlayOf(madeInCode)), 0u);
  const std::string path = (dir / "broken.wav").string();
  // RIFF and WAVE stand where they should, but no chunks follow, so the file exists and still
  // can't be loaded.
  std::ofstream(path, std::ios::binary) << "RIFF....WAVEjunk";
  AudioClip broken("broken", 1.0f, 1, 22050, path);
  EXPECT_EQ(mixer->Play(PlayOf(broken)), 0u);
  EXPECT_EQ(mixer->Play(PlayOf(broken)), 0u);
  // Four plays give two lines: each clip is reported at its first failure, and the repeated play
  // stays quiet.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].text.find("'beep' has no file"), std::string::npos);
  EXPECT_NE(log.lines()[1].text.find(path + " can't be played"), std::string::npos);
}

TEST_F(MixerTest, OnlyOneMixerAtATime) {
  Open();
  std::string error;
  EXPECT_EQ(MixerBackend::Open(DefaultMixerDef(), error), nullptr);
  EXPECT_EQ(error, "the mixer is open already");
  // Gives up the open mixer, after which a new one can be opened.
  mixer.reset();
  Open();
}

TEST_F(MixerTest, WithNoSoundDeviceTheGameRunsSilentAndSaysSoOnce) {
  {
    ScopedEnv none("SDL_AUDIODRIVER", "no-such-driver");
    // The named driver fails, and the definition's fallback, the dummy driver, is opened in its
    // place. The backend is destroyed at the end of the block, which leaves the mixer free for the
    // next open.
    std::unique_ptr<AudioBackend> backend = OpenAudioBackend();
    auto* onDummy = dynamic_cast<MixerBackend*>(backend.get());
    ASSERT_NE(onDummy, nullptr);
    EXPECT_EQ(onDummy->driver(), "dummy");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("No sound device ("), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("the game runs silent"), std::string::npos);
  }
  // Lets the second block count its own lines from zero.
  log.Clear();
  {
    ScopedEnv none("SDL_AUDIODRIVER", "no-such-driver");
    MixerDef def = DefaultMixerDef();
    // Now the fallback fails as well, which leaves the silent backend as the last step. Two failed
    // drivers still give a single line in the log.
    def.fallbackDriver = "nor-this-one";
    std::unique_ptr<AudioBackend> backend = OpenAudioBackend(def);
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(backend.get()), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  // The environment's choice is back for the next start.
  Open();
  EXPECT_EQ(mixer->driver(), "dummy");
}

TEST_F(MixerTest, SourcesPlayThroughTheMixer) {
  Engine engine;
  Open();
  // The system takes the mixer over and the fixture's pointer is left null, so from here on it is
  // reached through backend. The engine is local and goes before the fixture's clips do.
  AudioSystem& audio = engine.AddSystem<AudioSystem>(std::move(mixer));
  auto& backend = dynamic_cast<MixerBackend&>(audio.backend());
  AudioClip& hum = Clip("hum", 1.0);
  GameObject& car = engine.scenes().GetActiveScene().CreateObject("Car");
  auto& source = car.AddComponent<AudioSource>();
  source.clip = Ref<AudioClip>(hum);
  source.SetLoop(true);
  source.Play();
  EXPECT_EQ(Sounding(), 1);
  source.SetPitch(2.0f);
  EXPECT_EQ(backend.pitchedCopies(), 1u);
  // The pitched copy replaced the samples on the source's channel; a second channel would mean
  // that the old voice was left running.
  EXPECT_EQ(Sounding(), 1);
  // A one-shot gets a channel of its own beside the looping clip.
  source.PlayOneShot(Ref<AudioClip>(Clip("horn", 0.5)));
  EXPECT_EQ(Sounding(), 2);
  audio.SetListenerPaused(true);
  EXPECT_EQ(Sounding(), 0);
  audio.SetListenerPaused(false);
  // Stop ends the looping clip and the horn together, so no channel is left sounding.
  source.Stop();
  EXPECT_EQ(Sounding(), 0);
}

TEST_F(MixerTest, SetLoopRestartsTheChannelWithTheNewLoopCount) {
  Engine engine;
  Open();
  AudioSystem& audio = engine.AddSystem<AudioSystem>(std::move(mixer));
  auto& backend = dynamic_cast<MixerBackend&>(audio.backend());
  GameObject& car = engine.scenes().GetActiveScene().CreateObject("Car");
  auto& source = car.AddComponent<AudioSource>();
  source.clip = Ref<AudioClip>(Clip("engine", 1.0));
  source.Play();
  // Voices are numbered from 1, and this is the first that the new mixer starts.
  const AudioBackend::VoiceId voice = 1;
  const int channel = backend.ChannelOf(voice);
  ASSERT_GE(channel, 0);
  EXPECT_FALSE(backend.IsLooping(voice));
  // SDL_mixer takes a loop count only when a channel is started, so the change has to start the
  // channel again while the voice keeps its number.
  source.SetLoop(true);
  EXPECT_TRUE(backend.IsLooping(voice));
  EXPECT_EQ(backend.ChannelOf(voice), channel);  // the same channel, still sounding
  EXPECT_EQ(Sounding(), 1);
  source.SetLoop(false);
  EXPECT_FALSE(backend.IsLooping(voice));
  EXPECT_EQ(Sounding(), 1);
  source.Stop();
  EXPECT_EQ(Sounding(), 0);
}

// The clips the game ships (tools/make_sounds): small, in the game's format, and playable.
TEST_F(MixerTest, TheShippedClipsAreSmallMonoAndPlay) {
  Open();
  // Relative, so it is looked up from the directory the tests are run in.
  const fs::path folder = "assets/audio";
  ASSERT_TRUE(fs::is_directory(folder)) << "run from the repository root";
  uintmax_t total = 0;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".wav") continue;
    ++count;
    total += entry.file_size();
    std::string error;
    auto clip = LoadAudioClip(entry.path().stem().string(), entry.path().string(), error);
    ASSERT_NE(clip, nullptr) << entry.path() << ": " << error;
    EXPECT_EQ(clip->channels(), 1) << entry.path();
    EXPECT_EQ(clip->frequency(), 22050) << entry.path();
    EXPECT_GT(clip->length(), 0.0f) << entry.path();
    EXPECT_LE(clip->length(), 10.0f) << entry.path();
    // Earlier clips may still be sounding at this point. If the channels run out, the oldest of
    // them gives way, so a zero here points to the clip and not to a lack of channels.
    EXPECT_NE(mixer->Play(PlayOf(*clip)), 0u) << entry.path();
  }
  // Without a lower limit, a folder with no clips would pass, as the loop would check nothing.
  EXPECT_GE(count, 15);
  EXPECT_LT(total, 3u * 1024 * 1024);
}

}  // namespace
}  // namespace sb::testing

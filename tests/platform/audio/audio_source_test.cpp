/*
 * Runs AudioSource on the silent backend, whose live voices and record of plays stand in for
 * listening. A source's calls start, change or stop voices through the AudioSystem, and running
 * frames of a sixtieth of a second moves those voices on until their clips end. Most checks
 * therefore come in pairs: still playing one frame before the expected end, and done one frame
 * later. The clips are made in code from a name and a length, so no files are needed. The last
 * test leaves the AudioSystem out and shows that a source then keeps time by itself.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_system.h"
#include "platform/data/registry.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

// The fixture owns the clips and the sources only refer to them, so a test can destroy a clip
// while it plays.
class AudioTest : public testing::EngineTest {
 protected:
  AudioTest()
      : audio(engine.AddSystem<AudioSystem>()),
        oneSecond(std::make_unique<AudioClip>("beep", 1.0f)),
        quarter(std::make_unique<AudioClip>("tick", 0.25f)) {}

  AudioSource& Source(const char* name = "Speaker") {
    GameObject& o = Create(name);
    auto& s = o.AddComponent<AudioSource>();
    // Leaves the test's own calls as the only plays, so that playCount and the record can be
    // compared with exact numbers.
    s.playOnAwake = false;
    s.clip = Ref<AudioClip>(*oneSecond);
    return s;
  }
  // The system is added without a backend of its own, and silent() then gives the silent one it
  // runs on.
  const SilentAudioBackend& record() { return *audio.silent(); }

  AudioSystem& audio;
  std::unique_ptr<AudioClip> oneSecond;
  std::unique_ptr<AudioClip> quarter;
};

TEST_F(AudioTest, AClipPlaysForItsLengthOfRealTime) {
  AudioSource& s = Source();
  // If the scale did apply, 60 frames would move the clip on by only 0.0001 s and it would still
  // be playing at the end.
  engine.time().SetTimeScale(0.0001f);  // sound isn't slowed by the time scale
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  Frames(59);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 59.0f / 60.0f, 1e-4f);
  Frames(1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.playCount(), 1);
  EXPECT_EQ(record().liveVoices(), 0u);
}

TEST_F(AudioTest, PitchChangesHowLongItPlays) {
  AudioSource& s = Source();
  // One second of clip at twice the speed lasts 30 frames; the sign changes the direction, not the
  // duration.
  s.SetPitch(-2.0f);  // backwards, just as fast
  s.Play();
  Frames(29);
  EXPECT_TRUE(s.isPlaying());
  Frames(1);
  EXPECT_FALSE(s.isPlaying());

  s.SetPitch(1.0f);
  s.Play();
  Frames(30);        // half of it at pitch 1
  // The new pitch applies only to what is left: 0.5 s of clip at half speed takes 60 more frames.
  s.SetPitch(0.5f);  // the other half takes a second
  Frames(59);
  EXPECT_TRUE(s.isPlaying());
  Frames(1);
  EXPECT_FALSE(s.isPlaying());

  s.SetPitch(0.0f);  // stands still until stopped
  s.Play();
  Frames(600);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioTest, ALoopKeepsPlayingUntilStopped) {
  AudioSource& s = Source();
  s.SetLoop(true);
  s.Play();
  Frames(630);  // 10.5 s
  EXPECT_TRUE(s.isPlaying());
  // The time is the place within the current pass: 10.5 s into a one-second clip is 0.5.
  EXPECT_NEAR(s.time(), 0.5f, 1e-3f);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(record().liveVoices(), 0u);
}

// Turned on or off while the clip plays, the loop reaches the voice already sounding.
TEST_F(AudioTest, SetLoopReachesThePlayingVoice) {
  AudioSource& s = Source();
  s.Play();
  const AudioBackend::VoiceId voice = 1;  // the first the silent backend hands out
  ASSERT_TRUE(record().IsLive(voice));
  EXPECT_FALSE(record().IsLooping(voice));
  Frames(45);
  s.SetLoop(true);
  EXPECT_TRUE(record().IsLooping(voice));
  Frames(60);  // past the end: it goes round
  EXPECT_TRUE(s.isPlaying());
  // 45 + 60 frames are 1.75 s, so the second pass stands at 0.75.
  EXPECT_NEAR(s.time(), 0.75f, 1e-3f);
  s.SetLoop(false);  // this pass is the last
  EXPECT_FALSE(record().IsLooping(voice));
  // A quarter of a second is left of this pass, which is 15 frames.
  Frames(14);
  EXPECT_TRUE(s.isPlaying());
  Frames(1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(record().liveVoices(), 0u);
}

TEST_F(AudioTest, PlayRestartsTheClip) {
  AudioSource& s = Source();
  s.Play();
  Frames(45);
  s.Play();
  // 90 frames have run in all, longer than the clip, so it can only be playing because the second
  // Play began again from the start. That Play also replaced the first voice instead of adding
  // one.
  Frames(45);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.playCount(), 2);
  EXPECT_EQ(record().liveVoices(), 1u);
}

TEST_F(AudioTest, OneShotsLayerAreCountedAndEndOnTheirOwn) {
  AudioSource& s = Source();
  s.SetVolume(0.8f);
  s.Play();
  s.PlayOneShot(Ref<AudioClip>(*quarter), 0.5f);
  s.PlayOneShot(*quarter);
  EXPECT_EQ(s.playCount(), 3);
  EXPECT_EQ(record().liveVoices(), 3u);
  // 15 frames are the whole quarter second of a tick.
  Frames(15);
  EXPECT_EQ(record().liveVoices(), 1u);  // the ticks are done, the beep goes on
  // Ends the beep, so that the next one-shot is the only thing that can make isPlaying true.
  s.Stop();

  s.PlayOneShot(*quarter);  // a one-shot alone counts as playing
  EXPECT_TRUE(s.isPlaying());
  Frames(15);
  EXPECT_FALSE(s.isPlaying());

  // The beep, the two ticks over it and the tick after Stop, in the order they were started.
  ASSERT_EQ(record().played().size(), 4u);
  const AudioPlay& first = record().played()[0];
  EXPECT_EQ(first.clipName, "beep");
  EXPECT_EQ(first.source, "/Speaker");
  EXPECT_FLOAT_EQ(first.volume, 0.8f);
  EXPECT_FALSE(first.oneShot);
  const AudioPlay& tick = record().played()[1];
  EXPECT_EQ(tick.clipName, "tick");
  EXPECT_TRUE(tick.oneShot);
  // A one-shot's own scale multiplies the source's volume: 0.8 * 0.5.
  EXPECT_FLOAT_EQ(tick.volume, 0.4f);
  // Plays are stamped with the time they started, here after the first 15 frames.
  EXPECT_NEAR(record().played()[3].time, 15.0 / 60.0, 1e-6);
}

TEST_F(AudioTest, PauseHoldsThePlace) {
  AudioSource& s = Source();
  s.Play();
  Frames(30);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  // Two seconds pass, twice the clip's length, and none of it counts while the source is paused.
  Frames(120);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
  Frames(30);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, TheListenerPausesEverySource) {
  AudioSource& a = Source("A");
  AudioSource& b = Source("B");
  a.Play();
  b.Play();
  Frames(30);
  // The free function and the system's own method work on the same listener: this one pauses and
  // the other resumes.
  SetAudioListenerPaused(true);
  Frames(120);
  // Unlike a source's own Pause, the listener's leaves isPlaying true while the time stands still.
  EXPECT_TRUE(a.isPlaying());
  EXPECT_NEAR(b.time(), 0.5f, 1e-4f);
  audio.SetListenerPaused(false);
  Frames(30);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());
}

TEST_F(AudioTest, ADisabledOrInactiveSourceDoesNotPlayAndStopsWhenTurnedOff) {
  AudioSource& s = Source();
  s.SetEnabled(false);
  s.Play();
  s.PlayOneShot(*quarter);
  EXPECT_FALSE(s.isPlaying());
  // A refused play isn't counted, but each attempt is logged.
  EXPECT_EQ(s.playCount(), 0);
  EXPECT_EQ(log.Count("Can not play a disabled audio source"), 2);

  s.SetEnabled(true);
  s.SetLoop(true);
  s.Play();
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(record().liveVoices(), 0u);

  // The object is still inactive here, and the null clip is reported all the same.
  s.PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains("PlayOneShot was called with a null AudioClip."));
}

TEST_F(AudioTest, PlayOnAwakePlaysEachTimeItIsEnabled) {
  GameObject& o = Create("Music");
  // Adding the source to an inactive object leaves time to set its clip before it is first
  // enabled. playOnAwake isn't touched, so this relies on its being on by default.
  o.SetActive(false);
  auto& s = o.AddComponent<AudioSource>();
  s.clip = Ref<AudioClip>(*oneSecond);
  o.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(s.playCount(), 2);
}

TEST_F(AudioTest, ACopyIsNotPlaying) {
  AudioSource& s = Source();
  s.SetVolume(0.3f);
  s.Play();
  // The copy takes over the settings and the clip reference, but not the running voice or the
  // count of plays.
  GameObject& copy = engine.Instantiate(s.gameObject());
  auto* c = copy.GetComponent<AudioSource>();
  EXPECT_FALSE(c->isPlaying());
  EXPECT_EQ(c->playCount(), 0);
  EXPECT_FLOAT_EQ(c->volume(), 0.3f);
  EXPECT_EQ(c->clip.Get(), oneSecond.get());
}

TEST_F(AudioTest, AClipThatGoesAwayEndsItsVoice) {
  AudioSource& s = Source();
  s.Play();
  // The source still refers to the clip and its voice is live. The next frame has to notice that
  // the clip is gone and end the voice.
  oneSecond.reset();
  Frames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, VolumeStaysWithinZeroToOneAndDumpShowsTheState) {
  AudioSource& s = Source();
  s.SetVolume(1.5f);
  EXPECT_EQ(s.volume(), 1.0f);
  s.SetVolume(-1.0f);
  EXPECT_EQ(s.volume(), 0.0f);
  s.SetVolume(0.25f);
  s.SetPitch(2.0f);
  s.SetMute(true);
  s.Play();
  const TypeInfo* type = ComponentRegistry::Get().Find("AudioSource");
  ASSERT_NE(type, nullptr);
  // The text is compared whole, so a field added, renamed or moved in the dump has to be changed
  // here too.
  EXPECT_EQ(type->dumpState(s), "isPlaying=1 volume=0.25 pitch=2 mute=1 playCount=1");
  ASSERT_NE(type->FindHandler("Play", ArgKind::None), nullptr);
  // Handlers are looked up by name and argument kind; this one takes no argument, so an empty
  // value is passed.
  type->FindHandler("Stop", ArgKind::None)->invoke(s, {});
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ThePlayersMusicAndEffectsVolumesScaleWhatIsHeardByKind) {
  AudioSource& music = Source("Music");
  AudioSource& effect = Source("Effect");
  music.SetMusic(true);
  music.SetVolume(0.5f);
  // The music volume comes first, then the one for effects. They scale what is sent to the backend
  // and leave the sources' own volumes alone.
  audio.SetKindVolumes(0.5f, 0.25f);
  music.Play();
  effect.PlayOneShot(Ref<AudioClip>(*quarter), 0.8f);
  ASSERT_EQ(record().played().size(), 2u);
  EXPECT_FLOAT_EQ(record().played()[0].volume, 0.25f);  // 0.5 of its own 0.5
  EXPECT_FLOAT_EQ(record().played()[1].volume, 0.2f);   // 0.25 of the shot's 0.8
  EXPECT_FLOAT_EQ(music.volume(), 0.5f);                // the game's own value stays
  audio.SetKindVolumes(2.0f, -1.0f);                    // kept within 0 .. 1
  // True asks for the music volume and false for the effects volume.
  EXPECT_FLOAT_EQ(audio.kindVolume(true), 1.0f);
  EXPECT_FLOAT_EQ(audio.kindVolume(false), 0.0f);
}

TEST(AudioWithoutSystemTest, SourcesStillKeepTimeOnTheEnginesClock) {
  Log::SetConsoleEnabled(false);
  {
    // No AudioSystem is added. The inner block destroys the engine before the log's console output
    // is turned on again.
    Engine engine;
    AudioClip clip("beep", 0.5f);
    auto& s = engine.scenes().GetActiveScene().CreateObject("S").AddComponent<AudioSource>();
    s.clip = Ref<AudioClip>(clip);
    s.Play();
    EXPECT_EQ(s.playCount(), 1);
    // Half a second is 30 frames, so the clip has to last through 29 and end on the next.
    engine.RunFrames(29, 1.0 / 60.0);
    EXPECT_TRUE(s.isPlaying());
    engine.RunFrames(1, 1.0 / 60.0);
    EXPECT_FALSE(s.isPlaying());
  }
  Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace sb

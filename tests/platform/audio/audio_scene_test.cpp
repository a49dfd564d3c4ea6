// Audio sources as scene files write them, with their clips loaded from WAV headers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/data/scene_loader.h"
#include "testing/engine_fixture.h"
#include "testing/temp_dir.h"
#include "wav_bytes.h"

namespace sb {
namespace {

// Gives each test an assets folder of its own, with a scene source that reads from it and an audio
// system to play into. Members are built in the order they are declared, so temp_ has to stay
// before root_, and root_ before source_.
class AudioSceneTest : public testing::EngineTest {
 protected:
  AudioSceneTest()
      : root_(temp_.path()),
        source_(engine, root_ / "assets"),
        audio_(engine.AddSystem<AudioSystem>()) {
    std::filesystem::create_directories(root_ / "assets");
    engine.scenes().SetSource(&source_);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    const auto path = root_ / "assets" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  testing::TempDir temp_{"sb_audio_scene"};
  std::filesystem::path root_;
  JsonSceneSource source_;
  AudioSystem& audio_;
};

TEST_F(AudioSceneTest, ASourceLoadsItsClipAndPlaysOnAwake) {
  // The scene names this clip sfx/whoosh: the audio folder and the .wav ending come from the asset
  // kind.
  Write("audio/sfx/whoosh.wav", testing::Wav(0.5));
  // The two objects name the same clip in the two forms a scene may use, a plain string and an
  // object with an asset key.
  Write("scenes/Level.json", R"({"objects": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "sfx/whoosh",
      "volume": 1.5, "pitch": 2, "loop": false, "mute": true, "playOnAwake": true}]},
    {"name": "Click", "components": [{"type": "AudioSource", "clip": {"asset": "sfx/whoosh"},
      "playOnAwake": false}]}
  ]})");
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Level", &error)) << error;
  auto* music = engine.scenes().FindByPath("/Music")->GetComponent<AudioSource>();
  auto* click = engine.scenes().FindByPath("/Click")->GetComponent<AudioSource>();
  ASSERT_NE(music->clip.Get(), nullptr);
  EXPECT_EQ(music->clip.Get(), click->clip.Get());  // loaded once
  EXPECT_FLOAT_EQ(music->clip.Get()->length(), 0.5f);
  // The scene asks for 1.5, and loading keeps the volume within its upper limit of 1.
  EXPECT_EQ(music->volume(), 1.0f);
  EXPECT_EQ(music->pitch(), 2.0f);
  EXPECT_TRUE(music->mute());
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(click->isPlaying());
  // Click has its clip but doesn't play on awake, so Music's is the only play. Being muted doesn't
  // keep a play from being started and recorded.
  ASSERT_EQ(audio_.silent()->played().size(), 1u);
  EXPECT_EQ(audio_.silent()->played()[0].source, "/Music");
  EXPECT_TRUE(audio_.silent()->played()[0].mute);
  Frames(15);  // 0.5 s at pitch 2
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioSceneTest, AMalformedClipIsALocatedError) {
  Write("audio/bad.wav", "RIFF" + testing::Le32(4) + "AVI ");
  Write("scenes/Bad.json",
        R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": "bad"}]}]})");
  std::string error;
  EXPECT_FALSE(engine.scenes().LoadSceneNow("Bad", &error));
  // The message leads from the scene file through the object and field to the clip file and the
  // byte in it. It is searched for, not compared whole, because the temporary directory's path may
  // stand before it.
  EXPECT_NE(error.find("assets/scenes/Bad.json: /S: AudioSource.clip: AudioClip bad: "
                       "assets/audio/bad.wav: at byte 8: not a WAVE file (form 'AVI ')"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace sb

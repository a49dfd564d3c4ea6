/*
 * Checks that a sound configuration read from a JSON settings file finds its clip under the given
 * root, turns bad input into a message, and can do without a clip. The fixture builds a temporary
 * root with a generated WAV, Load writes the JSON there and calls the loader, and teardown empties
 * the asset registry that the first test adds to.
 */
#include "menus/sound_configuration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// A temporary assets/ directory with one short PCM clip.
class SoundConfigurationTest : public ::testing::Test {
 protected:
  SoundConfigurationTest() {
    fs::create_directories(root / "audio");
    fs::create_directories(root / "settings");
    WriteWav(root / "audio" / "tick.wav", 4410);
  }
  ~SoundConfigurationTest() override { Assets::Clear(); }

  // Writes a 44-byte header and silent 16-bit mono samples. The sizes follow from the frame count:
  // 4410 frames make 8820 data bytes, a RIFF size of 8856 (it leaves out the first 8 bytes) and,
  // at 44100 Hz, 0.1 s.
  static void WriteWav(const fs::path& path, std::uint32_t frames) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) u16(0);
  }

  std::unique_ptr<SoundConfiguration> Load(const std::string& json, std::string& error) {
    const fs::path file = root / "settings" / "sound.json";
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the loader opens the file.
    std::ofstream(file) << json;
    return LoadSoundConfiguration("sound", file.string(), root.string(), error);
  }

  testing::TempDir temp{"sb-soundcfg"};
  // Initialized from temp, so it must stay declared after it.
  fs::path root = temp.path();
};

TEST_F(SoundConfigurationTest, ReadsTheClipAndIsFoundThroughInstance) {
  std::string error;
  auto config = Load(R"({"tweenClipFX": "audio/tick"})", error);
  ASSERT_NE(config, nullptr) << error;
  ASSERT_NE(config->tweenClipFX.Get(), nullptr);
  EXPECT_EQ(config->tweenClipFX.Get()->name(), "tick");
  EXPECT_NEAR(config->tweenClipFX.Get()->length(), 0.1f, 1e-4f);
  Asset& added = Assets::Add(std::move(config));
  EXPECT_EQ(SoundConfiguration::Instance(), &added);
}

TEST_F(SoundConfigurationTest, BadFilesAreErrorsThatNameTheKey) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"tweenClipFX": 3})", "tweenClipFX: expected the name of an audio clip"},
      {R"({"tweenClipFX": "../../etc/passwd"})", "tweenClipFX: invalid asset name"},
      {R"({"tweenClipFX": "missing"})", "tweenClipFX: audio/missing.wav"},
      {R"([1, 2])", "not a JSON object"},
      {R"({"tweenClipFX": )", "not a JSON object"},
  };
  for (const auto& [json, message] : cases) {
    std::string error;
    EXPECT_EQ(Load(json, error), nullptr) << json;
    // rfind limited to position 0 is a prefix check: the loader may add detail after the expected
    // text.
    EXPECT_EQ(error.rfind(message, 0), 0u) << json << " gave " << error;
  }
}

TEST_F(SoundConfigurationTest, NoClipIsAllowed) {
  std::string error;
  auto config = Load("{}", error);
  ASSERT_NE(config, nullptr) << error;
  EXPECT_EQ(config->tweenClipFX.Get(), nullptr);
}

}  // namespace
}  // namespace sb

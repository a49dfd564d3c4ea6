/*
 * Feeds WAV headers to ReadWavHeader and checks the format, data offset and length it reads, or
 * the exact message, with a byte position, that it gives for malformed bytes. The header tests
 * build their bytes in memory and go through Parse. The malformed inputs are rows of one table,
 * each run as its own test, so a new error case needs only a new row. The asset test writes real
 * files to a temporary directory and loads them through the registered AudioClip kind, which shows
 * that the header's values and errors reach the caller.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/data/registry.h"
#include "testing/temp_dir.h"
#include "wav_bytes.h"

namespace sb {
namespace {

using namespace sb::testing;

bool Parse(const std::string& bytes, WavInfo& info, std::string& error) {
  std::istringstream in(bytes);
  return ReadWavHeader(in, info, error);
}

TEST(WavHeaderTest, ReadsFormatAndLength) {
  WavInfo info;
  std::string error;
  ASSERT_TRUE(Parse(Wav(1.0), info, error)) << error;
  EXPECT_EQ(info.formatTag, 1);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.frequency, 8000);
  EXPECT_EQ(info.bitsPerSample, 16);
  // The RIFF header takes 12 bytes, the fmt chunk 8 + 16 and the data chunk's own header 8, so the
  // samples start at 44.
  EXPECT_EQ(info.dataOffset, 44u);
  EXPECT_EQ(info.frames(), 8000);
  EXPECT_DOUBLE_EQ(info.length(), 1.0);

  ASSERT_TRUE(Parse(Wav(0.5, 2, 44100), info, error)) << error;
  // A block is one sample for each channel: 2 channels of 2 bytes.
  EXPECT_EQ(info.blockAlign, 4);
  EXPECT_DOUBLE_EQ(info.length(), 0.5);
}

TEST(WavHeaderTest, SkipsOtherChunksWithTheirPaddingInAnyOrder) {
  WavInfo info;
  std::string error;
  const std::string data = Chunk("data", std::string(4000, '\0'));
  const std::string odd = Chunk("LIST", "abc");  // 3 bytes and a pad byte
  // With fmt last, the length can't be known when the data chunk is met; the reader has to
  // remember it and go on.
  ASSERT_TRUE(Parse(Riff(odd + data + Fmt(1, 8000, 8)), info, error)) << error;
  // 4000 bytes of 8-bit mono are 4000 frames, half a second at 8000 Hz.
  EXPECT_DOUBLE_EQ(info.length(), 0.5);
  // RIFF header, then LIST with its header, 3 bytes and the pad byte, then the data chunk's
  // header. Without the pad byte the next chunk would be looked for one byte early.
  EXPECT_EQ(info.dataOffset, 12u + 12u + 8u);
}

struct BadCase {
  // Becomes the end of the test's name, so it has to be unique in the table and made of letters
  // and digits.
  const char* name;
  std::string bytes;
  std::string error;
};

class WavHeaderErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavHeaderErrorTest, NamesWhereTheHeaderIsWrong) {
  WavInfo info;
  std::string error;
  EXPECT_FALSE(Parse(GetParam().bytes, info, error));
  EXPECT_EQ(error, GetParam().error);
}

// Positions count from the start of the file. The first chunk is at 12 and its contents at 20,
// where the format tag stands, with the channel count at 22. A 16-byte fmt chunk ends at 36, which
// is where the next chunk, or its absence, is reported.
INSTANTIATE_TEST_SUITE_P(
    Malformed, WavHeaderErrorTest,
    ::testing::Values(
        BadCase{"Empty", "", "at byte 0: too short for a RIFF header (0 bytes)"},
        BadCase{"Short", "RIFF", "at byte 0: too short for a RIFF header (4 bytes)"},
        BadCase{"NotRiff", "OggS" + Wav(0.1).substr(4),
                "at byte 0: not a RIFF file (starts with 'OggS')"},
        BadCase{"NotWave", "RIFF" + Le32(4) + "AVI ", "at byte 8: not a WAVE file (form 'AVI ')"},
        BadCase{"TruncatedData",
                Riff(Fmt(1, 8000, 16)) + "data" + Le32(16000) + std::string(100, '\0'),
                "at byte 36: data chunk of 16000 bytes runs past the end of the file (100 bytes "
                "left)"},
        BadCase{"TruncatedFormat", Riff(Fmt(1, 8000, 16)).substr(0, 30),
                "at byte 20: the file ends inside the fmt chunk"},
        BadCase{"TruncatedOtherChunk", Riff(Fmt(1, 8000, 16) + "LIST" + Le32(999) + "ab"),
                "at byte 36: chunk 'LIST' of 999 bytes runs past the end of the file"},
        BadCase{"NoData", Riff(Fmt(1, 8000, 16)), "at byte 36: no data chunk"},
        BadCase{"NoFormat", Riff(Chunk("data", "abcd")), "at byte 24: no fmt chunk"},
        BadCase{"NoChannels", Riff(Fmt(0, 8000, 16) + Chunk("data", "")), "at byte 22: 0 channels"},
        BadCase{"Compressed", Riff(Fmt(1, 8000, 4, 2) + Chunk("data", "")),
                "at byte 20: unsupported sample format 2 (PCM, float and extensible are "
                "supported)"},
        BadCase{"ShortFormat", Riff(Chunk("fmt ", "abcd") + Chunk("data", "")),
                "at byte 12: fmt chunk of 4 bytes is shorter than 16"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(AudioClipTest, LoadsFromAFileThroughItsAssetKind) {
  const testing::TempDir temp("sb_audio_clip_test");
  const std::filesystem::path& dir = temp.path();
  const std::string good = (dir / "good.wav").string();
  const std::string bad = (dir / "bad.wav").string();
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is loaded.
  std::ofstream(good, std::ios::binary) << Wav(0.25, 2, 8000);
  std::ofstream(bad, std::ios::binary) << "RIFF" << Le32(4) << "AVI ";

  const AssetKind* kind = AssetKinds::Find(typeid(AudioClip));
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->folder, "audio");
  EXPECT_EQ(kind->extensions, std::vector<std::string>{".wav"});

  std::string error;
  std::unique_ptr<Asset> asset = kind->load("sfx/good", good, error);
  // The cast gives null both for a failed load and for an asset of another type. The clip stays
  // owned by asset.
  auto* clip = dynamic_cast<AudioClip*>(asset.get());
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->name(), "sfx/good");
  EXPECT_FLOAT_EQ(clip->length(), 0.25f);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  // Counted per frame, not per channel: 0.25 s at 8000 Hz is 2000, though the file is stereo.
  EXPECT_EQ(clip->samples(), 2000);
  EXPECT_EQ(clip->path(), good);

  EXPECT_EQ(kind->load("bad", bad, error), nullptr);
  EXPECT_EQ(error, "at byte 8: not a WAVE file (form 'AVI ')");
  // A file that can't be opened has no byte position to name. The same error string is used again,
  // so the new message has to replace the last one.
  EXPECT_EQ(kind->load("missing", (dir / "missing.wav").string(), error), nullptr);
  EXPECT_EQ(error, "can't be opened");
}

}  // namespace
}  // namespace sb

/*
 * Builds audio clips from WAV files by reading their headers, without loading any samples.
 * LoadAudioClip opens the file and passes the stream to ReadWavHeader, which walks the chunks
 * through a ByteReader and leaves the format fields to ReadFormat. The resulting WavInfo supplies
 * the clip's length, channels and rate. A malformed header stops the walk with a message that
 * starts with a byte offset.
 */
#include "platform/audio/audio_clip.h"

#include <array>
#include <cstring>
#include <fstream>

#include "platform/data/registry.h"

namespace sb {

AudioClip::AudioClip(std::string name, float length, int channels, int frequency, std::string path)
    : Asset(std::move(name)),
      length_(length),
      channels_(channels),
      frequency_(frequency),
      path_(std::move(path)) {}

// Rounds to the nearest frame, because a float length can fall just short: 0.7 seconds at 44100
// comes to about 30869.9995, which the cast alone would cut to 30869 instead of 30870.
int64_t AudioClip::samples() const {
  return static_cast<int64_t>(static_cast<double>(length_) * frequency_ + 0.5);
}

namespace {

// Little-endian, put together byte by byte so that neither the host's byte order nor alignment
// matters: 44 AC 00 00 gives 44100. The casts come before the shifts because a high byte shifted
// by 24 could overflow an int.
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::string At(uint64_t offset, const std::string& message) {
  return "at byte " + std::to_string(offset) + ": " + message;
}

// The four-character code as text, with anything unprintable shown as '?'.
std::string FourCc(const unsigned char* p) {
  std::string s(4, '?');
  for (int i = 0; i < 4; ++i)
    if (p[i] >= 0x20 && p[i] < 0x7f) s[i] = static_cast<char>(p[i]);
  return "'" + s + "'";
}

// Reads at absolute offsets, checked against a size measured once. It only borrows the stream,
// which must outlive it.
class ByteReader {
 public:
  explicit ByteReader(std::istream& in) : in_(in) {
    in_.seekg(0, std::ios::end);
    const auto end = in_.tellg();
    // A stream that can't tell its position counts as empty, so the header read fails with the
    // too-short message.
    size_ = end < 0 ? 0 : static_cast<uint64_t>(end);
    in_.seekg(0, std::ios::beg);
  }
  uint64_t size() const { return size_; }
  bool Read(uint64_t offset, unsigned char* out, std::size_t count) {
    if (offset + count > size_) return false;
    // An earlier short read leaves the fail bit set, and seekg does nothing while it is.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in_.gcount()) == count;
  }

 private:
  std::istream& in_;
  uint64_t size_ = 0;
};

// The offset is that of the chunk itself, so its fields begin 8 bytes on, after the id and the
// size. Messages name the field at fault: with the chunk at byte 12, a bad channel count is
// reported at byte 22.
bool ReadFormat(ByteReader& reader, uint64_t offset, uint32_t size, WavInfo& info,
                std::string& error) {
  if (size < 16) {
    error = At(offset, "fmt chunk of " + std::to_string(size) + " bytes is shorter than 16");
    return false;
  }
  std::array<unsigned char, 16> f{};
  if (!reader.Read(offset + 8, f.data(), f.size())) {
    error = At(offset + 8, "the file ends inside the fmt chunk");
    return false;
  }
  info.formatTag = U16(&f[0]);
  info.channels = U16(&f[2]);
  // The field is unsigned 32-bit; the cap keeps a huge rate from turning negative as an int.
  info.frequency = static_cast<int>(std::min<uint32_t>(U32(&f[4]), INT32_MAX));
  info.blockAlign = U16(&f[12]);
  info.bitsPerSample = U16(&f[14]);
  if (info.formatTag != 1 && info.formatTag != 3 && info.formatTag != 0xFFFE) {
    error = At(offset + 8, "unsupported sample format " + std::to_string(info.formatTag) +
                               " (PCM, float and extensible are supported)");
    return false;
  }
  if (info.channels == 0) {
    error = At(offset + 10, "0 channels");
    return false;
  }
  if (info.frequency == 0) {
    error = At(offset + 12, "sample rate 0");
    return false;
  }
  // The frame count is the data size divided by this, so a 0 would give a clip without a length.
  if (info.blockAlign == 0) {
    error = At(offset + 20, "block size 0");
    return false;
  }
  return true;
}

}  // namespace

// The walk ends as soon as both chunks are found, so whatever follows them isn't examined. In a
// plain file fmt sits at 12 with 16 bytes, data follows at 36, and dataOffset becomes 44.
bool ReadWavHeader(std::istream& in, WavInfo& info, std::string& error) {
  info = {};
  ByteReader reader(in);
  std::array<unsigned char, 12> head{};
  if (!reader.Read(0, head.data(), head.size())) {
    error = At(0, "too short for a RIFF header (" + std::to_string(reader.size()) + " bytes)");
    return false;
  }
  if (std::memcmp(&head[0], "RIFF", 4) != 0) {
    error = At(0, "not a RIFF file (starts with " + FourCc(&head[0]) + ")");
    return false;
  }
  if (std::memcmp(&head[8], "WAVE", 4) != 0) {
    error = At(8, "not a WAVE file (form " + FourCc(&head[8]) + ")");
    return false;
  }
  // The RIFF size may overstate or understate the file; the file's own size bounds the walk.
  bool haveFormat = false;
  bool haveData = false;
  uint64_t offset = 12;
  while (offset + 8 <= reader.size() && !(haveFormat && haveData)) {
    std::array<unsigned char, 8> chunk{};
    if (!reader.Read(offset, chunk.data(), chunk.size())) break;
    const uint32_t size = U32(&chunk[4]);
    // Can't wrap below zero, as the loop condition guarantees 8 bytes from the offset on.
    const uint64_t left = reader.size() - offset - 8;
    if (std::memcmp(&chunk[0], "fmt ", 4) == 0) {
      if (haveFormat) {
        error = At(offset, "a second fmt chunk");
        return false;
      }
      if (!ReadFormat(reader, offset, size, info, error)) return false;
      haveFormat = true;
    } else if (std::memcmp(&chunk[0], "data", 4) == 0) {
      if (size > left) {
        error = At(offset, "data chunk of " + std::to_string(size) +
                               " bytes runs past the end of the file (" + std::to_string(left) +
                               " bytes left)");
        return false;
      }
      info.dataOffset = offset + 8;
      info.dataBytes = size;
      haveData = true;
    } else if (size > left) {
      error = At(offset, "chunk " + FourCc(&chunk[0]) + " of " + std::to_string(size) +
                             " bytes runs past the end of the file");
      return false;
    }
    // A chunk of 5 bytes takes 14: 8 of header, 5 of content and 1 of padding. The sum is 64-bit
    // so that a size near the 32-bit limit doesn't wrap and send the walk backwards.
    offset += 8 + static_cast<uint64_t>(size) + (size & 1u);  // chunks are padded to even sizes
  }
  if (!haveFormat) {
    error = At(offset, "no fmt chunk");
    return false;
  }
  if (!haveData) {
    error = At(offset, "no data chunk");
    return false;
  }
  return true;
}

// Returns null with error set on failure. The clip keeps the path, since no samples are stored in
// it.
std::unique_ptr<AudioClip> LoadAudioClip(const std::string& name, const std::string& path,
                                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "can't be opened";
    return nullptr;
  }
  WavInfo info;
  if (!ReadWavHeader(in, info, error)) return nullptr;
  return std::make_unique<AudioClip>(name, static_cast<float>(info.length()), info.channels,
                                     info.frequency, path);
}

SB_REGISTER_ASSET_KIND(AudioClip, "audio", ".wav") {
  return LoadAudioClip(name, path, error);
}

}  // namespace sb

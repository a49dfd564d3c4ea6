#pragma once
// Audio clips: the sounds sources play, from assets/audio/NAME.wav. Only the header is read here
// (format, channels, rate, length); the mixer reads the samples itself when it opens a clip.
//
//   AudioClip                         name, length in seconds, channels, frequency, samples, path
//   WavInfo, ReadWavHeader(in, ...)   the RIFF/WAVE header of a stream; false and a message
//                                     naming the byte offset when it is malformed
//   LoadAudioClip(name, path, error)  the asset from a file (what the asset kind loads)

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "platform/core/asset.h"

namespace sb {

class AudioClip final : public Asset {
 public:
  AudioClip(std::string name, float length, int channels = 1, int frequency = 44100,
            std::string path = {});

  float length() const { return length_; }  // seconds at pitch 1
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }       // sample frames per second
  int64_t samples() const;                           // sample frames
  const std::string& path() const { return path_; }  // the file, empty for clips made in code

 private:
  float length_;
  int channels_;
  int frequency_;
  std::string path_;
};

struct WavInfo {
  int formatTag = 0;  // 1 PCM, 3 IEEE float, 0xFFFE extensible
  int channels = 0;
  int frequency = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;       // bytes per sample frame
  uint64_t dataOffset = 0;  // where the samples start
  uint64_t dataBytes = 0;
  int64_t frames() const {
    return blockAlign > 0 ? static_cast<int64_t>(dataBytes / blockAlign) : 0;
  }
  double length() const { return frequency > 0 ? static_cast<double>(frames()) / frequency : 0.0; }
};

// Walks the chunks of a RIFF/WAVE stream for "fmt " and "data" (in any order, other chunks
// skipped). Errors read "at byte N: ..." with N the offset of the bad field or chunk.
bool ReadWavHeader(std::istream& in, WavInfo& info, std::string& error);

// Errors leave the file to the caller: "at byte 8: not a WAVE file ('AVI ')".
std::unique_ptr<AudioClip> LoadAudioClip(const std::string& name, const std::string& path,
                                         std::string& error);

}  // namespace sb

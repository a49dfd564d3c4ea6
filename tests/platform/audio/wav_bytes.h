/*
 * Builds RIFF files as strings from the inside out, with numbers in little-endian order whatever
 * the machine's own. Wav makes the format and data chunks, Chunk puts id and size before each
 * payload, and Riff wraps the whole. The samples are zeros, so the sound is silence.
 */
#pragma once
// WAV files built in memory for the tests.

#include <cstdint>
#include <string>

namespace sb::testing {

inline std::string Le16(uint16_t v) {
  return {char(v & 0xff), char(v >> 8)};
}
inline std::string Le32(uint32_t v) {
  return {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}
inline std::string Chunk(const std::string& id, const std::string& payload) {
  std::string c = id + Le32(static_cast<uint32_t>(payload.size())) + payload;
  // Chunks start at even offsets, so an odd payload gets a padding byte that its size field
  // doesn't count.
  if (payload.size() % 2) c += '\0';
  return c;
}
inline std::string Fmt(int channels, int rate, int bits, int format = 1) {
  const int block = channels * bits / 8;
  return Chunk("fmt ", Le16(static_cast<uint16_t>(format)) + Le16(static_cast<uint16_t>(channels)) +
                           Le32(static_cast<uint32_t>(rate)) +
                           Le32(static_cast<uint32_t>(rate * block)) +
                           Le16(static_cast<uint16_t>(block)) + Le16(static_cast<uint16_t>(bits)));
}
inline std::string Riff(const std::string& chunks) {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}
// A PCM file of the given length in seconds.
inline std::string Wav(double seconds, int channels = 1, int rate = 8000, int bits = 16) {
  // The cast drops part samples: 0.05 s at 22050 Hz is 1102.5, giving 1102 samples or 2204 bytes.
  const auto bytes = static_cast<std::size_t>(seconds * rate) * channels * bits / 8;
  return Riff(Fmt(channels, rate, bits) + Chunk("data", std::string(bytes, '\0')));
}

}  // namespace sb::testing

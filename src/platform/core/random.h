#pragma once
// The one seeded source of game randomness (PCG32), so a run with a given seed repeats exactly.

#include <cstdint>

namespace sb {

class Random {
 public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed);

  int Range(int min, int maxExclusive);        // min when the range is empty
  float Range(float min, float maxInclusive);  // uniform in [min, max]
  float Value() { return Range(0.0f, 1.0f); }  // uniform in [0, 1]
  uint32_t Next();

  // The engine's instance: seeded from --seed by the application.
  static Random& Global();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace sb

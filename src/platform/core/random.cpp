/*
 * Produces a repeatable stream of 32-bit values and maps it to integer and float ranges. Each draw
 * advances the state, so the number and order of calls decide all later results.
 */
#include "platform/core/random.h"

namespace sb {

void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  Next();
  state_ += seed;
  Next();
}

uint32_t Random::Next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first, since the difference of two ints can overflow an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  // For a span of 10, limit is 4294967290, so the top six values are drawn again.
  uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float maxInclusive) {
  const double unit = static_cast<double>(Next()) / 4294967295.0;
  return static_cast<float>(min + (static_cast<double>(maxInclusive) - min) * unit);
}

Random& Random::Global() {
  static Random instance;
  return instance;
}

}  // namespace sb

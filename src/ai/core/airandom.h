// The first opponent's one source of random numbers (splitmix64), seeded per
// game so that a game and its seed always play the same.
#pragma once

#include <cstdint>

namespace Windows {

class aiRandom {
 public:
  static constexpr uint32_t kMax = 0x7FFFFFFF;

  static void Seed(uint64_t seed) { sState = seed; }
  // Uniform over 0..kMax.
  static uint32_t Rand() {
    uint64_t z = (sState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 33);
  }

 private:
  static inline uint64_t sState = 0;
};

}  // namespace Windows

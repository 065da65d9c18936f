// Constants of the scrambled container.
//
// FIXED FOREVER: every scrambled data file (scripts, text tables, button
// tables, tutorial scripts, stored country lists) is written with these
// values. Changing any of them makes every existing file unreadable.
#pragma once

#include <cstdint>

namespace Windows {
namespace SecureKeys {

// Header tags at offsets 0 and 16.
inline constexpr char kTag1[4] = {'#', '$', '%', '^'};
inline constexpr char kTag2[4] = {'_', '=', 'H', 'm'};

// Content byte i: ((b + key + i*i + K1) mod 256) xor K2.
inline constexpr uint8_t K1 = 0x5B;
inline constexpr uint8_t K2 = 0xC6;

// 24-bit offsets added to the random filler words A and B.
inline constexpr uint32_t kFillerOffsetA = 0x3A71D2;
inline constexpr uint32_t kFillerOffsetB = 0x9E0C47;

inline constexpr int kHeaderSize = 20;

}  // namespace SecureKeys
}  // namespace Windows

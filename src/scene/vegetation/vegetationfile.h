// The vegetation file of the editor: records of 148 bytes back to back, no
// header, every value little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dx8/core/d3dx8math.h"

namespace Windows {

inline constexpr size_t kVegetationRecordSize = 148;
inline constexpr size_t kVegetationTypeOffset = 0;        // int32 effect type
inline constexpr size_t kVegetationPositionOffset = 4;    // three floats
inline constexpr size_t kVegetationDirectionOffset = 16;  // three floats, not read back
inline constexpr size_t kVegetationPaddingOffset = 28;    // zero bytes to the end
// Records read from one file at most.
inline constexpr size_t kVegetationMaxRecords = 1u << 18;

struct enVegetationRecord {
  int32_t type = 0;
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 direction{0, 0, 0};  // the third row of the world matrix
};

void encodeVegetationRecord(const enVegetationRecord& r, uint8_t out[kVegetationRecordSize]);
enVegetationRecord decodeVegetationRecord(const uint8_t in[kVegetationRecordSize]);
// Writes one record; false when the write fails.
bool writeVegetationRecord(std::FILE* file, const enVegetationRecord& r);
// The whole records of an open file from its position, up to the first one
// that cannot be read whole or the record cap.
void readVegetationRecords(std::FILE* file, std::vector<enVegetationRecord>* out);

}  // namespace Windows

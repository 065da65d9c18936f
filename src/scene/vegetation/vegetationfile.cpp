// Encoding and decoding the records of the vegetation file.
#include "scene/vegetation/vegetationfile.h"

#include <bit>
#include <cstring>

namespace Windows {

namespace {

// Turns vegetation records into fixed 148-byte blocks and back, one byte at a time, so the stored
// order is little-endian whatever the host uses. Writing encodes a record and passes it to one
// fwrite; reading repeats fread and decode until a short read or the record cap. Floats travel as
// their bit patterns, so a value comes back exactly as it was saved.
void putWord(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}
void putVector(uint8_t* at, const D3DXVECTOR3& v) {
  putWord(at, std::bit_cast<uint32_t>(v.x));
  putWord(at + 4, std::bit_cast<uint32_t>(v.y));
  putWord(at + 8, std::bit_cast<uint32_t>(v.z));
}
D3DXVECTOR3 getVector(const uint8_t* at) {
  return D3DXVECTOR3(std::bit_cast<float>(getWord(at)), std::bit_cast<float>(getWord(at + 4)),
                     std::bit_cast<float>(getWord(at + 8)));
}

}  // namespace

void encodeVegetationRecord(const enVegetationRecord& r, uint8_t out[kVegetationRecordSize]) {
  // Zeroing first covers bytes 28 to 147, which no field fills, so whatever the caller's buffer
  // held does not reach the file.
  std::memset(out, 0, kVegetationRecordSize);
  putWord(out + kVegetationTypeOffset, static_cast<uint32_t>(r.type));
  putVector(out + kVegetationPositionOffset, r.position);
  putVector(out + kVegetationDirectionOffset, r.direction);
}

enVegetationRecord decodeVegetationRecord(const uint8_t in[kVegetationRecordSize]) {
  enVegetationRecord r;
  r.type = static_cast<int32_t>(getWord(in + kVegetationTypeOffset));
  r.position = getVector(in + kVegetationPositionOffset);
  r.direction = getVector(in + kVegetationDirectionOffset);
  return r;
}

bool writeVegetationRecord(std::FILE* file, const enVegetationRecord& r) {
  uint8_t bytes[kVegetationRecordSize];
  encodeVegetationRecord(r, bytes);
  return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

void readVegetationRecords(std::FILE* file, std::vector<enVegetationRecord>* out) {
  uint8_t bytes[kVegetationRecordSize];
  // The size test runs before the read, so records already in the vector count towards the cap and
  // a full vector consumes no more bytes.
  while (out->size() < kVegetationMaxRecords &&
         std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes)
    out->push_back(decodeVegetationRecord(bytes));
}

}  // namespace Windows

// The bytes a memory stream holds, from its start, and a stream filled with
// given bytes (tests of stored records).
#pragma once

#include <cstdint>
#include <vector>

#include "rules/data/stream.h"

namespace testenv {

inline std::vector<uint8_t> StreamBytes(Windows::XMemoryStream& s) {
  std::vector<uint8_t> out(static_cast<size_t>(s.Size()));
  s.Seek(0, Windows::XSEEK_BEGIN);
  if (!out.empty()) s.Read(out.data(), static_cast<int>(out.size()));
  return out;
}

// The stream holding exactly the bytes, its position at the start.
inline void FillStream(Windows::XMemoryStream& s, const std::vector<uint8_t>& bytes) {
  s.Clear();
  if (!bytes.empty()) s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, Windows::XSEEK_BEGIN);
}

}  // namespace testenv

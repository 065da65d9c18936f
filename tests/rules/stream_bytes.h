// The bytes a memory stream holds, from its start (tests of stored records).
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

}  // namespace testenv

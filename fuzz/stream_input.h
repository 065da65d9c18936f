// Helpers shared by the fuzz targets that read game data from a memory stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/logging.h"
#include "rules/data/stream.h"

namespace fuzzing {

inline void Quiet(const char*) {}

// Silences the log and loads the fuzzer's bytes into a stream positioned at 0.
inline void LoadInput(Windows::XMemoryStream& in, const uint8_t* data, size_t size) {
  Quarn::setLogSink(&Quiet);
  if (size) in.Write(data, static_cast<int>(size));
  in.Seek(0, Windows::XSEEK_BEGIN);
}

// The whole content of a stream.
inline std::vector<uint8_t> Content(Windows::XMemoryStream& s) {
  std::vector<uint8_t> out(static_cast<size_t>(s.Size()));
  s.Seek(0, Windows::XSEEK_BEGIN);
  if (!out.empty()) s.Read(out.data(), static_cast<int>(out.size()));
  return out;
}

}  // namespace fuzzing

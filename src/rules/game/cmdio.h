// Payload words of the command records: 32-bit little-endian, written and
// read in field order. Enums and signed values go by their bit pattern.
#pragma once

#include <cstdint>

#include "rules/data/stream.h"

namespace Windows::cmdio {

template <class T>
inline bool ReadWord(XStream* s, T* v) {
  uint32_t w = 0;
  if (!ReadLE(s, &w)) return false;
  *v = static_cast<T>(w);
  return true;
}

// True when every word was written; stops at the first failure.
template <class... T>
inline bool WriteWords(XStream* s, T... v) {
  return (WriteLE<uint32_t>(s, static_cast<uint32_t>(v)) && ...);
}

// True when every word was read; stops at the first failure, leaving the
// later fields as they were.
template <class... T>
inline bool ReadWords(XStream* s, T*... v) {
  return (ReadWord(s, v) && ...);
}

}  // namespace Windows::cmdio

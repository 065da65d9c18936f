// The descriptor parser: arbitrary text, then sections and keys named by its
// own first tokens, read with every getter.
#include <cstddef>
#include <cstdint>

#include "engine/resource/iniparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  Windows::enIniFileParser p(data, size);
  for (size_t i = 0; i < p.mLines.size() && i < 64; ++i) {
    const char* first = p.mLines[i].getValueAsChar(0);
    if (!first) continue;
    const int depth = p.mLines[i].headerDepth();
    if (depth >= 0) {
      const char* name = first;
      while (*name == '[') ++name;
      if (depth == 0) p.mCurrentDepth = -1;
      p.setSection(name, static_cast<unsigned long>(depth));
      continue;
    }
    for (int v = 0; v < 3; ++v) {
      int n = 0;
      unsigned long d = 0;
      char* s = nullptr;
      p.getInt(&n, first, 0, v);
      p.getDWORD(&d, first, 1, v);
      p.getString(&s, first, 0, v);
    }
  }
  return 0;
}

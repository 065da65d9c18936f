// Fuzzes the key/value line parser with both block modes, feeding the input
// in pieces the way the descriptor reader does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/hashtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  for (int mode = 0; mode < 2; ++mode) {
    Quarn::ReadWrite_HashTable_Newline rw;
    rw.endsAtBlankLine = mode;
    Quarn::HashTable table;
    // A 512-byte window like read(): kept bytes plus the next chunk.
    char buffer[512];
    int kept = 0;
    size_t at = 0;
    while (at < size) {
      size_t room = static_cast<size_t>(511 - kept);
      if (room == 0) break;
      size_t n = size - at < room ? size - at : room;
      if (n > 97) n = 97;  // odd chunk size to split lines anywhere
      std::memcpy(buffer + kept, data + at, n);
      at += n;
      kept += static_cast<int>(n);
      buffer[kept] = '\0';
      char* p = buffer;
      int len = kept;
      int r = rw.parse(table, p, len);
      if (p != buffer || len < 0 || len > kept) __builtin_trap();
      kept = len;
      if (r == 1) break;
    }
    std::string out;
    Quarn::ReadWrite_HashTable_Url().write(table, &out);
  }
  return 0;
}

// The text-table readers: UniGets splits arbitrary bytes into lines, and
// GetToken and its integer forms walk every line to its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rules/data/stream.h"
#include "rules/data/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  // The first byte picks the line buffer's size, so full buffers are hit.
  const int lineSize = 2 + data[0] % 64;
  Windows::XMemoryStream stream;
  stream.Write(data + 1, static_cast<int>(size - 1));
  stream.Seek(0, Windows::XSEEK_BEGIN);
  std::vector<char> line(static_cast<size_t>(lineSize));
  int lines = 0;
  while (UniGets(line.data(), lineSize, &stream)) {
    if (++lines > static_cast<int>(size) + 1) std::abort();  // every line consumes a byte
    const size_t len = std::strlen(line.data());
    if (len >= static_cast<size_t>(lineSize)) std::abort();
    std::vector<char> token(len + 1);
    const char* p = line.data();
    for (int guard = 0; p && *p && guard <= static_cast<int>(len); ++guard) {
      const char* next = GetToken(p, token.data());
      if (!next) break;
      if (std::strlen(token.data()) > len) std::abort();
      int v = 0;
      GetToken(p, &v);
      GetTokenHex(p, &v);
      // An empty token at a comma does not move on: step over it.
      p = next == p ? next + 1 : next;
    }
    vGetHash(line.data());
  }
  return 0;
}

// Fuzzes the HTTP response reader: header block, Content-length and body
// lines, delivered in reads of varying size like a socket would.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/net/netclient.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
  unsigned step;
};

long readInput(void* source, char* buffer, size_t size) {
  auto* in = static_cast<Input*>(source);
  if (in->at >= in->size) return 0;
  // Chunk sizes driven by the input itself, 1 to 64 bytes.
  size_t n = 1 + (in->data[in->at] + in->step++) % 64;
  if (n > size) n = size;
  if (n > in->size - in->at) n = in->size - in->at;
  std::memcpy(buffer, in->data + in->at, n);
  in->at += n;
  return static_cast<long>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  Input in{data, size, 0, 0};
  Quarn::HTTPResponseHeaders headers;
  Quarn::HTTPResponseContent content;
  Quarn::readHTTPResponse(&readInput, &in, &headers, &content);
  if (headers.fields.size() > size || content.fields.size() > size + 1) __builtin_trap();
  return 0;
}

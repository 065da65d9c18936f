// The "VB00" and "IB00" readers on arbitrary bytes, over the recording
// device: a read either fails leaving the cursor alone or moves it past
// exactly the chunk, and the chunk written back is the bytes read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "recording_engine.h"

namespace {

Windows::enDevice& device() {
  return fuzzing::RecordingEngineDevice();
}

template <class Buffer>
void check(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  unsigned char* start = bytes.data();
  unsigned char* cursor = start;
  Buffer buffer;
  if (buffer.CreateFromMemory(&cursor, static_cast<unsigned long>(size), 0) < 0) {
    if (cursor != start) std::abort();
    return;
  }
  const size_t used = static_cast<size_t>(cursor - start);
  if (used > size) std::abort();
  std::string out;
  buffer.saveChunk(out);
  if (out.size() != used || std::memcmp(out.data(), start, used) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  device();
  check<Windows::enVertexBuffer>(data, size);
  check<Windows::enIndexBuffer>(data, size);
  return 0;
}

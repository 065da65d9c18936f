// Fuzzes opening and reading a platform stream that may carry the "scry" tag.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/base/streams.h"

// Opens the input as a memory file, passes it to createDecompressor and reads the result into one
// block. A std::exception is an accepted outcome, so rejected input ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  // Declared before the stream, so the buffer behind fmemopen outlives it.
  std::vector<uint8_t> copy(data, data + size);
  auto* file = new Quarn::SFile;
  file->file = fmemopen(copy.data(), copy.size(), "rb");
  if (!file->file) {
    delete file;
    return 0;
  }
  try {
    std::unique_ptr<Quarn::SStream> s(Quarn::SStreamConverter::createDecompressor(file));
    void* block = nullptr;
    int length = 0;
    s->readToMemory(&block, &length, 1);
    std::free(block);
  } catch (const std::exception&) {
  }
  return 0;
}

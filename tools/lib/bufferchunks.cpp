// The chunk writers over memory-only vertex and index buffers.
#include "lib/bufferchunks.h"

#include <cstring>

#include "engine/device/buffers.h"

namespace Tools {

// Each writer creates a buffer of the right size, copies the caller's data into its memory copy
// and lets the buffer append its own chunk form to the output. Both return false before the output
// is touched.
bool VertexChunk(uint32_t type, const std::vector<float>& words, std::string* out) {
  if (type >= Windows::kVertexTypeCount) return false;
  const uint32_t stride = Windows::enVertexBuffer::UsageSpecifiers[type].stride;
  // With a stride of 12 bytes, 7 words make 28 bytes, which leaves 4 over and is refused.
  if ((words.size() * 4) % stride != 0) return false;
  Windows::enVertexBuffer vb;
  if (vb.Create(type, static_cast<uint32_t>(words.size() * 4 / stride)) < 0) return false;
  if (!words.empty()) std::memcpy(vb.mMemoryCopy, words.data(), words.size() * 4);
  vb.saveChunk(*out);
  return true;
}

bool IndexChunk(const std::vector<uint16_t>& indices, std::string* out) {
  Windows::enIndexBuffer ib;
  if (ib.Create(0, static_cast<uint32_t>(indices.size())) < 0) return false;
  if (!indices.empty()) std::memcpy(ib.mMemoryCopy, indices.data(), indices.size() * 2);
  ib.saveChunk(*out);
  return true;
}

}  // namespace Tools

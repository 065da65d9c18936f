// Writers of the "VB00" and "IB00" chunks of meshes and maps, through the
// buffers' own chunk writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

// A vertex chunk of the given type from 32-bit words (floats or packed
// colours), whole vertices only; false for an unknown type or a word count
// that is not a whole number of vertices.
bool VertexChunk(uint32_t type, const std::vector<float>& words, std::string* out);
bool IndexChunk(const std::vector<uint16_t>& indices, std::string* out);

}  // namespace Tools

// What the mesh readers share: a little-endian cursor over the bytes a chunk
// may use, and the nearest segment hit over a triangle list.
#pragma once

#include <cstdint>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "platform/win32/wintypes.h"

namespace Windows {
class enIniFileParser;
class enTextureSkin2;
}  // namespace Windows

namespace Windows::meshdetail {

// A new skin from the descriptor's "skin" section replaces *skin; nothing
// changes without a descriptor or when the section cannot be read.
HRESULT skinFromIni(enIniFileParser* descriptor, enTextureSkin2** skin);

// Every read checks the bytes left first and fails without moving.
struct Reader {
  unsigned char* at = nullptr;
  unsigned long left = 0;

  bool u32(uint32_t* v);
  bool f32(float* v);
  bool skip(uint64_t n);
  bool tagIs(const char tag[4]) const;
};

// The hit of first-second on the triangles (index triples past the points
// are skipped) nearest to first, through the installed test.
bool nearestHit(const std::vector<D3DXVECTOR3>& points, const uint16_t* indices, uint32_t count,
                const D3DXVECTOR3* first, const D3DXVECTOR3* second, D3DXVECTOR3* out);

}  // namespace Windows::meshdetail

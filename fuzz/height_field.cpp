// The height-field blob: CreateFromMemory on arbitrary bytes, then heights,
// normals and movement frames at and beyond the edges. A refused blob leaves
// an empty field that every query survives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scene/map/hmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* field = new Windows::enHMap;
  const Windows::HRESULT hr = field->CreateFromMemory(data, static_cast<unsigned long>(size));
  if (hr != Windows::S_OK && (field->width() != 0 || field->height() != 0)) std::abort();
  field->mCellSpacingX = 1.5f;
  field->mCellSpacingZ = 0.75f;
  const float at[] = {-1e30f, -0.5f, 0.0f, 0.3f, 0.999f, 1.0f, 1.5f, 1e30f};
  Windows::D3DXVECTOR3 side, up, forward, n;
  for (float u : at)
    for (float v : at) {
      volatile float h = (*field)(u, v);
      (void)h;
      field->getNormal(&n, u, v);
      field->GetBasis(&side, &up, &forward, u, v, v, u, Windows::EN_MOVE_LAND);
    }
  for (unsigned short i : {0, 5, 65535})
    for (unsigned short j : {0, 9, 65535}) field->getN(&n, i, j);
  field->Release();
  return 0;
}

// Quad strip buffers of the sprites.
#include "effects/common/quadstrip.h"

#include <algorithm>
#include <cstdint>

namespace Windows {

// Replaces a sprite's vertex and index buffers and fills in the fixed index order of its quad.
HRESULT makeQuadStrip(EN_VB_TYPE type, enVertexBuffer** vertices, enIndexBuffer** indices) {
  HRESULT hr = S_OK;
  SAFE_RELEASE(*vertices);
  *vertices = CreateResourceVB(type, 4, &hr);
  // A null buffer with a non-negative hr still has to be reported as a failure.
  if (!*vertices) return hr < 0 ? hr : E_FAIL;
  SAFE_RELEASE(*indices);
  *indices = CreateResourceIB(0, 4, &hr);
  if (!*indices) return hr < 0 ? hr : E_FAIL;
  unsigned char* bytes = nullptr;
  if ((*indices)->apiLock(&bytes) >= 0 && bytes) {
    // The strip forms triangles from vertices 0, 1, 3 and 1, 3, 2, which share the edge 1-3.
    const uint16_t strip[4] = {0, 1, 3, 2};
    std::copy(std::begin(strip), std::end(strip), reinterpret_cast<uint16_t*>(bytes));
    (*indices)->apiUnlock(1);
  }
  return S_OK;
}

}  // namespace Windows

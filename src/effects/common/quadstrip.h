// The buffers of a textured quad drawn as a two-triangle strip.
#pragma once

#include "engine/device/buffers.h"

namespace Windows {

// Makes (after releasing what *vertices and *indices held) a buffer of four
// vertices of the type and one of the indices 0, 1, 3, 2. Returns 0, or the
// failing creation's negative result (a buffer made before stays).
HRESULT makeQuadStrip(EN_VB_TYPE type, enVertexBuffer** vertices, enIndexBuffer** indices);

}  // namespace Windows

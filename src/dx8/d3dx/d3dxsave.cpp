// D3DX surface saving: a rectangle of a 32-bit surface written as a BMP file.
// The image writer's one implementation lives here (the tests' harness uses it).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3dx/d3dx8tex.h"
#include "platform/base/files.h"

namespace Windows {

HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface8* surface, const PALETTEENTRY*, const RECT* rect) {
  if (!path || !*path || !surface || format != D3DXIFF_BMP) return Quarn::kDxFail;
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return Quarn::kDxFail;
  const int64_t left = rect ? std::max<int64_t>(rect->left, 0) : 0;
  const int64_t top = rect ? std::max<int64_t>(rect->top, 0) : 0;
  const int64_t right = rect ? std::min<int64_t>(rect->right, desc.Width) : desc.Width;
  const int64_t bottom = rect ? std::min<int64_t>(rect->bottom, desc.Height) : desc.Height;
  if (right <= left || bottom <= top) return Quarn::kDxFail;
  const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);

  D3DLOCKED_RECT locked{};
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != 0 || !locked.pBits)
    return Quarn::kDxFail;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const auto* bits = static_cast<const uint8_t*>(locked.pBits);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bits + (top + y) * locked.Pitch) + left;
    uint8_t* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      out[3 * x] = static_cast<uint8_t>(row[x] >> 16);
      out[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(row[x]);
    }
  }
  surface->UnlockRect();

  std::string converted = path;
  const char* file = winToMacPathCW(converted);
  // The writer's row order is one setting for the whole process: these rows
  // run top first, whatever another writer asked for before.
  stbi_flip_vertically_on_write(0);
  if (!stbi_write_bmp(file, width, height, 3, rgb.data())) {
    std::remove(file);
    return Quarn::kDxFail;
  }
  return 0;
}

}  // namespace Windows

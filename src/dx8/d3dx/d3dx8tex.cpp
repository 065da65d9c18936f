// D3DX textures from file images, and surface-to-surface copies.
#include "dx8/d3dx/d3dx8tex.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/device.h"
#include "dx8/d3d/texture.h"
#include "platform/base/files.h"

namespace Windows {
namespace {

// Builds textures from file images and copies pixels between surfaces. The loaders form a chain:
// the file loader reads the whole file into memory and calls the in-memory loader, which the cube
// loader also calls, so texture creation and its clean-up happen in one place. The surface copy
// stands apart: it locks both surfaces, scales by nearest pixel and unlocks both again.
QN_FILE_LOGGER(sD3dx8TexLog);

}  // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture) {
  if (!texture) return Quarn::kDxFail;
  *texture = nullptr;
  // Declared outside both lambdas so that the failure handler can reach a texture whose loading
  // broke off halfway.
  Quarn::ID3DXStandardTextureImp* made = nullptr;
  return Quarn::dxBoundary(
      sD3dx8TexLog,
      [&]() -> HRESULT {
        made = new Quarn::ID3DXStandardTextureImp;
        Quarn::ID3DXTextureImp::SetupData setup;
        setup.Width = width;
        setup.Height = height;
        setup.MipLevels = static_cast<int32_t>(mipLevels);
        setup.Usage = usage;
        setup.Format = format;
        setup.Pool = pool;
        setup.Filter = filter;
        setup.MipFilter = static_cast<int32_t>(mipFilter);
        setup.ColorKey = colorKey;
        setup.srcInfo = srcInfo;
        setup.palette = palette;
        // A device of another class arrives here as null, because the cast is dynamic.
        made->SetupFromMemory(dynamic_cast<Quarn::IDirect3DDeviceImp*>(device),
                              static_cast<const uint8_t*>(data), size, setup);
        *texture = made;
        // The texture is already handed out at this point; if this call throws, the failure
        // handler releases it and sets *texture back to null.
        if (srcInfo) made->GetSourceImageInfo(srcInfo);
        return 0;
      },
      [&] {
        // Still null when the construction itself threw, and then there is nothing to release.
        if (made) made->Release();
        *texture = nullptr;
      });
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data,
                                                UINT dataSize, UINT size, UINT mipLevels,
                                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                IDirect3DCubeTexture8** cubeTexture) {
  if (!cubeTexture) return Quarn::kDxFail;
  IDirect3DTexture8* texture = nullptr;
  const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
      device, data, dataSize, size, size, mipLevels, usage, format, pool, filter, mipFilter,
      colorKey, srcInfo, palette, &texture);
  // The caller gets the 2D texture object under the cube-texture type.
  *cubeTexture = reinterpret_cast<IDirect3DCubeTexture8*>(texture);
  // After a failure the local texture pointer is null, so *cubeTexture has been set to null as
  // well.
  return result;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* path,
                                   IDirect3DTexture8** texture) {
  if (!texture) return Quarn::kDxFail;
  *texture = nullptr;
  if (!path) return Quarn::kDxFail;
  std::string converted = path;
  FILE* file = std::fopen(Windows::winToMacPathCW(converted), "rb");
  if (!file) return Quarn::kDxFail;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // Keeps the total within a signed 32-bit integer, so the cast to UINT below loses nothing. The
    // file must be closed by hand on this way out.
    if (bytes.size() + got > 0x7FFFFFFFu) {
      std::fclose(file);
      return Quarn::kDxFail;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  std::fclose(file);
  // Width and height 0 ask for no shrinking, and filter 0 leaves a picture whose sides are not
  // powers of two unstretched.
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()),
                                             0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL{}, 0, 0, 0,
                                             nullptr, nullptr, texture);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* destination, const PALETTEENTRY*,
                                   const RECT* destinationRect, IDirect3DSurface8* source,
                                   const PALETTEENTRY*, const RECT* sourceRect, DWORD, D3DCOLOR) {
  // A null rectangle does not stand for the whole surface here; it is refused before anything is
  // locked.
  if (!destinationRect || !sourceRect || !destination || !source) return Quarn::kDxFail;
  D3DSURFACE_DESC to{}, from{};
  destination->GetDesc(&to);
  source->GetDesc(&from);
  D3DLOCKED_RECT src{}, dst{};
  HRESULT result = source->LockRect(&src, nullptr, 0);
  if (result != 0) return result;
  result = destination->LockRect(&dst, nullptr, 0);
  if (result != 0) {
    // The source is already locked, so it has to be released before the destination's error is
    // returned.
    source->UnlockRect();
    return result;
  }
  // Widened before subtracting, so rectangles with extreme corners cannot overflow.
  const int64_t dstW = int64_t{destinationRect->right} - destinationRect->left;
  const int64_t dstH = int64_t{destinationRect->bottom} - destinationRect->top;
  const int64_t srcW = int64_t{sourceRect->right} - sourceRect->left;
  const int64_t srcH = int64_t{sourceRect->bottom} - sourceRect->top;
  // An empty or reversed rectangle copies nothing but still reaches the unlocks. The test also
  // keeps the divisions by dstW and dstH away from zero.
  if (src.pBits && dst.pBits && dstW > 0 && dstH > 0 && srcW > 0 && srcH > 0) {
    // Pitch counts bytes and the pointers step by 32-bit pixels: a pitch of 1024 is 256 pixels a
    // row.
    const int64_t srcPitch = src.Pitch / 4, dstPitch = dst.Pitch / 4;
    const auto* in = static_cast<const uint32_t*>(src.pBits);
    auto* out = static_cast<uint32_t*>(dst.pBits);
    // Clip both rectangles to their surfaces: only pixels inside both are
    // read and written.
    const int64_t yBegin = std::max<int64_t>(destinationRect->top, 0);
    const int64_t yEnd = std::min<int64_t>(destinationRect->bottom, to.Height);
    const int64_t xBegin = std::max<int64_t>(destinationRect->left, 0);
    const int64_t xEnd = std::min<int64_t>(destinationRect->right, to.Width);
    for (int64_t y = yBegin; y < yEnd; ++y) {
      // The scale uses the unclipped rectangles, so clipping does not shift the picture. With 4
      // source rows over 8 destination rows, y offsets 0 to 7 read source rows 0, 0, 1, 1, 2, 2,
      // 3, 3.
      const int64_t sy = sourceRect->top + (y - destinationRect->top) * srcH / dstH;
      if (sy < 0 || sy >= from.Height) continue;
      for (int64_t x = xBegin; x < xEnd; ++x) {
        const int64_t sx = sourceRect->left + (x - destinationRect->left) * srcW / dstW;
        // The destination pixel keeps its old value when its source lies outside the surface.
        if (sx < 0 || sx >= from.Width) continue;
        out[y * dstPitch + x] = in[sy * srcPitch + sx];
      }
    }
  }
  // Both surfaces are unlocked before either result is examined; if both fail, the source's error
  // is returned.
  const HRESULT first = source->UnlockRect();
  const HRESULT second = destination->UnlockRect();
  return first != 0 ? first : second;
}

}  // namespace Windows

// A recording stand-in for the D3DX readers of image files in memory: it
// learns the image's size from its header (DDS, or what stb_image reads),
// makes the texture with the device's CreateTexture and records the request.
#pragma once

#include <vector>

#include "dx8/core/d3dximageinfo.h"
#include "dx8/d3d/d3d8.h"

namespace testsupport {

struct ImageRead {
  Windows::UINT width = 0, height = 0, levels = 0;
  Windows::DWORD usage = 0;
  Windows::D3DFORMAT format = Windows::D3DFMT_UNKNOWN;
  Windows::D3DPOOL pool = Windows::D3DPOOL_DEFAULT;
  Windows::DWORD filter = 0, mipFilter = 0;
  Windows::D3DCOLOR colourKey = 0;
  bool cube = false;
};

// Every request since the last clear, in order.
extern std::vector<ImageRead> imageReads;

// The D3DX signatures. An image whose size cannot be read fails with -2020
// and makes nothing; a size of 0 takes the file's; levels 0xFFFFFFFE make
// one level; format 0 makes A8R8G8B8.
Windows::HRESULT readImage(Windows::IDirect3DDevice8* device, const void* data, Windows::UINT size,
                           Windows::UINT width, Windows::UINT height, Windows::UINT levels,
                           Windows::DWORD usage, Windows::D3DFORMAT format, Windows::D3DPOOL pool,
                           Windows::DWORD filter, Windows::DWORD mipFilter,
                           Windows::D3DCOLOR colourKey, Windows::D3DXIMAGE_INFO* info,
                           Windows::PALETTEENTRY* palette, Windows::IDirect3DTexture8** out);
Windows::HRESULT readCubeImage(Windows::IDirect3DDevice8* device, const void* data,
                               Windows::UINT dataSize, Windows::UINT size, Windows::UINT levels,
                               Windows::DWORD usage, Windows::D3DFORMAT format,
                               Windows::D3DPOOL pool, Windows::DWORD filter,
                               Windows::DWORD mipFilter, Windows::D3DCOLOR colourKey,
                               Windows::D3DXIMAGE_INFO* info, Windows::PALETTEENTRY* palette,
                               Windows::IDirect3DCubeTexture8** out);

}  // namespace testsupport
